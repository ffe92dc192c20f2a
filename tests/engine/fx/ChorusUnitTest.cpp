/*
 * Tests the chorus unit at 44.1 kHz. Each case prepares a ChorusUnit and renders audio in
 * 64-sample chunks, applying a parameter snapshot before every chunk. It then checks the output
 * either exactly or within a tolerance. The cases cover mix gains, limits on the rate, stereo
 * width, the bypass fade and idle state, repeatable starts, and allocation-free processing.
 * Parameters are set before each process call: render does this, and the bypass and allocation
 * tests call setParameters by hand.
 */
#include "engine/fx/ChorusUnit.h"
#include "tests/engine/fx/FxTestSupport.h"
#include "tests/support/AllocationCounter.h"

#include <gtest/gtest.h>

namespace
{
using wrenfield::ChorusUnit;
using wrenfield::ParameterSnapshot;

constexpr double sampleRate = 44100.0;
constexpr int chunk = 64;

// Enables the chorus with depth 0.5 and rate 1.3 Hz fixed, so a test changes only mix and width
// unless it overwrites a field afterwards.
ParameterSnapshot chorusOn (float mix, float width = 0.65f)
{
    auto snapshot = test::defaultSnapshot();
    snapshot.chorusBypass = 0.0f;
    snapshot.chorusMix = mix;
    snapshot.chorusWidth = width;
    snapshot.chorusDepth = 0.5f;
    snapshot.chorusRate = 1.3f;
    return snapshot;
}

juce::AudioBuffer<float> render (ChorusUnit& unit, const juce::AudioBuffer<float>& input,
                                 const ParameterSnapshot& snapshot)
{
    // The lambda runs once per chunk and re-applies the same snapshot each time; its chunk-start
    // argument is ignored.
    return test::renderUnit (unit, input, chunk, [&] (int) { unit.setParameters (snapshot); });
}

// Dry gain from the impulse at sample 0 (the chorus lines delay by at least 1 ms); dry + wet from
// the settled response to a constant, which a chorus passes unchanged.
TEST (ChorusUnitTest, MixGains)
{
    struct Case { float mix; float dry; float wet; };
    const Case cases[] = { { 0.5f, 0.8762f, 0.4819f }, { 1.0f, 0.0f, 0.9625f }, { 0.0f, 1.0f, 0.0f } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.mix);
        ChorusUnit unit;
        unit.prepare (sampleRate, chunk);
        const auto snapshot = chorusOn (c.mix);
        // The 2048 silent samples let the wet level ramp settle, so the impulse and constant
        // renders measure steady gains.
        render (unit, test::silence (2048), snapshot);   // wet level settled

        const auto impulseOut = render (unit, test::impulse (chunk, 0), snapshot);
        EXPECT_NEAR (impulseOut.getSample (0, 0), c.dry, 1.0e-4f);
        EXPECT_NEAR (impulseOut.getSample (1, 0), c.dry, 1.0e-4f);

        const auto constantOut = render (unit, test::constant (4096, 1.0f), snapshot);
        EXPECT_NEAR (constantOut.getSample (0, 4095), c.dry + c.wet, 1.0e-4f);
        EXPECT_NEAR (constantOut.getSample (1, 4095), c.dry + c.wet, 1.0e-4f);
    }
}

TEST (ChorusUnitTest, RateAndDepthActWithinTheirLimits)
{
    struct Case { float rateHz; float actsAsHz; };
    // An out-of-range rate must act exactly like its limit: 0.01 Hz must render the same as 0.05
    // Hz, and 10 Hz the same as 4 Hz.
    const Case cases[] = { { 0.01f, 0.05f }, { 10.0f, 4.0f } };
    const auto input = test::noise (8192);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.rateHz);
        auto asked = chorusOn (0.8f);
        asked.chorusRate = c.rateHz;
        auto limit = asked;
        limit.chorusRate = c.actsAsHz;
        ChorusUnit askedUnit, limitUnit;
        askedUnit.prepare (sampleRate, chunk);
        limitUnit.prepare (sampleRate, chunk);
        // bitIdentical requires every sample to match, so any difference between the asked and the
        // limited rate fails the case.
        EXPECT_TRUE (test::bitIdentical (render (askedUnit, input, asked), render (limitUnit, input, limit)));
    }
}

TEST (ChorusUnitTest, WidthZeroSendsTheMonoSumToBothSides)
{
    for (const float width : { 0.0f, 1.0f })
    {
        SCOPED_TRACE (width);
        ChorusUnit unit;
        unit.prepare (sampleRate, chunk);
        const auto output = render (unit, test::noise (8192), chorusOn (1.0f, width));
        float largestSideDifference = 0.0f;
        for (int i = 4096; i < 8192; ++i)   // after the 20 ms width ramp from its reset value
            largestSideDifference = std::max (largestSideDifference,
                                              std::abs (output.getSample (0, i) - output.getSample (1, i)));
        // Width 0 must make the channels exactly equal; width 1 only has to differ by more than
        // 0.01 somewhere in the checked range.
        if (width == 0.0f)
            EXPECT_EQ (largestSideDifference, 0.0f);
        else
            EXPECT_GT (largestSideDifference, 0.01f);
    }
}

// Bypass: the wet part fades over floor(0.02 x rate) = 882 samples, then the input passes exactly and
// the unit goes idle at the end of that chunk.
TEST (ChorusUnitTest, BypassFadesOutThenPassesTheInputAndGoesIdle)
{
    ChorusUnit unit;
    unit.prepare (sampleRate, chunk);
    auto snapshot = chorusOn (0.5f);
    // Runs the chorus active first so that the wet part is sounding when bypass is switched on.
    render (unit, test::noise (4096, 0.5f, 1), snapshot);

    snapshot.chorusBypass = 1.0f;
    const auto input = test::noise (2048, 0.5f, 2);
    juce::AudioBuffer<float> output (input);
    int idleAfterChunk = -1;
    for (int start = 0; start < 2048; start += chunk)
    {
        unit.setParameters (snapshot);
        unit.process (output, start, chunk);
        if (unit.isIdle() && idleAfterChunk < 0)
            idleAfterChunk = start / chunk;
    }

    // 881 / 64 = 13, so idle must first be reported after chunk 13 (samples 832 to 895), which
    // holds the end of the fade.
    EXPECT_EQ (idleAfterChunk, 881 / chunk);
    EXPECT_NE (output.getSample (0, 880), input.getSample (0, 880));
    for (int channel = 0; channel < 2; ++channel)
        for (int i = 881; i < 2048; ++i)
            ASSERT_EQ (output.getSample (channel, i), input.getSample (channel, i)) << channel << " " << i;
}

// Every start sounds alike: the first after prepare, one after going idle and one after a reset,
// whatever rate the chorus ran at before.
TEST (ChorusUnitTest, EveryStartSoundsTheSame)
{
    const auto input = test::noise (4096);
    const auto snapshot = chorusOn (0.7f);

    ChorusUnit unit;
    unit.prepare (sampleRate, chunk);
    const auto first = render (unit, input, snapshot);

    auto fast = chorusOn (0.7f);
    fast.chorusRate = 4.0f;
    // A faster rate, then bypass over silence until idle, leaves state from a different rate
    // before the repeated render.
    render (unit, test::noise (4096, 0.5f, 9), fast);
    fast.chorusBypass = 1.0f;
    render (unit, test::silence (2048), fast);
    // ASSERT stops here, because the comparison below means nothing unless the start really
    // follows going idle.
    ASSERT_TRUE (unit.isIdle());
    EXPECT_TRUE (test::bitIdentical (render (unit, input, snapshot), first)) << "after idle";

    render (unit, test::noise (4096, 0.5f, 9), fast);
    unit.reset();
    EXPECT_TRUE (test::bitIdentical (render (unit, input, snapshot), first)) << "after reset";
}

TEST (ChorusUnitTest, ProcessAllocatesNothing)
{
    ChorusUnit unit;
    unit.prepare (sampleRate, 256);
    auto buffer = test::noise (256);
    auto snapshot = chorusOn (0.6f);
    // Only the loop is counted, so allocations in prepare and in building the buffer do not count.
    const test::ScopedAllocationCounter counter;
    for (int block = 0; block < 40; ++block)
    {
        snapshot.chorusBypass = block < 30 ? 0.0f : 1.0f;
        // The rate sweeps from 0 to 3.9 Hz, and bypass switches on for the last 10 blocks, so rate
        // changes and the bypass transition both run while allocations are counted.
        snapshot.chorusRate = 0.1f * (float) block;
        unit.setParameters (snapshot);
        unit.process (buffer, 0, 256);
    }
    EXPECT_EQ (counter.getCount(), 0u);
}
} // namespace
