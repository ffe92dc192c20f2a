#include "engine/fx/ReverbUnit.h"
#include "engine/fx/EqualPowerMix.h"
#include "tests/engine/fx/FxTestSupport.h"
#include "tests/support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
using wrenfield::ParameterSnapshot;
using wrenfield::ReverbUnit;

constexpr int chunk = 64;
constexpr int impulseAt = 1000;   // after the 20 ms input ramp, inside the 30 ms pre-delay glide

ParameterSnapshot reverbOn (float mix, float preDelaySeconds, float size = 0.55f, float damping = 0.55f)
{
    auto snapshot = test::defaultSnapshot();
    snapshot.reverbBypass = 0.0f;
    snapshot.reverbMix = mix;
    snapshot.reverbPreDelay = preDelaySeconds;
    snapshot.reverbSize = size;
    snapshot.reverbDamping = damping;
    return snapshot;
}

juce::AudioBuffer<float> render (ReverbUnit& unit, const juce::AudioBuffer<float>& input,
                                 const ParameterSnapshot& snapshot)
{
    return test::renderUnit (unit, input, chunk, [&] (int) { unit.setParameters (snapshot); });
}

// The framework reverb alone, fully wet at full width, on the same (undelayed) input.
juce::AudioBuffer<float> referenceWet (const juce::AudioBuffer<float>& input, double sampleRate, float size,
                                       float damping)
{
    juce::Reverb reference;
    juce::Reverb::Parameters parameters;
    parameters.roomSize = size;
    parameters.damping = damping;
    parameters.wetLevel = 1.0f / 3.0f;
    parameters.dryLevel = 0.0f;
    parameters.width = 1.0f;
    reference.setParameters (parameters);
    reference.setSampleRate (sampleRate);
    juce::AudioBuffer<float> wet (input);
    reference.processStereo (wet.getWritePointer (0), wet.getWritePointer (1), wet.getNumSamples());
    return wet;
}

// The impulse's own sample is dry gain x 1 (the reverb answers one sample later at the earliest);
// everything after is wet gain x the reverb on the undelayed input.
TEST (ReverbUnitTest, MixGainsAroundTheUndelayedReverb)
{
    struct Case { float mix; float dry; float wet; };
    const Case cases[] = { { 0.5f, 0.91192f, 0.41036f }, { 1.0f, 0.0f, 0.7875f } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.mix);
        ReverbUnit unit;
        unit.prepare (44100.0, chunk);
        const auto input = test::impulse (16384, impulseAt);
        const auto output = render (unit, input, reverbOn (c.mix, 0.0f));
        const auto wet = referenceWet (input, 44100.0, 0.55f, 0.55f);

        ASSERT_GT (wet.getMagnitude (impulseAt, 16384 - impulseAt), 1.0e-3f);
        EXPECT_NEAR (output.getSample (0, impulseAt), c.dry, 1.0e-4f);
        for (int channel = 0; channel < 2; ++channel)
            for (int i = impulseAt + 1; i < 16384; ++i)
                ASSERT_NEAR (output.getSample (channel, i), c.wet * wet.getSample (channel, i), 1.0e-6f)
                    << channel << " " << i;
    }
}

// Fully wet, a pre-delay of P samples is the undelayed output shifted by P, from the very start
// (the pre-delay does not glide in from its reset value); 0.2 s acts as 0.12 s.
TEST (ReverbUnitTest, PreDelayShiftsTheWetSignal)
{
    constexpr double sampleRate = 48000.0;
    constexpr int length = 24000;
    struct Case { float seconds; int shift; float tolerance; };
    const Case cases[] = { { 0.03125f, 1500, 0.0f }, { 0.0625f, 3000, 0.0f }, { 0.2f, 5760, 1.0e-3f } };

    ReverbUnit undelayed;
    undelayed.prepare (sampleRate, chunk);
    const auto input = test::impulse (length, impulseAt);
    const auto reference = render (undelayed, input, reverbOn (1.0f, 0.0f));
    const float peak = reference.getMagnitude (0, length);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.seconds);
        ReverbUnit unit;
        unit.prepare (sampleRate, chunk);
        const auto output = render (unit, input, reverbOn (1.0f, c.seconds));
        for (int channel = 0; channel < 2; ++channel)
        {
            for (int i = 0; i < impulseAt + c.shift; ++i)
                ASSERT_EQ (output.getSample (channel, i), 0.0f) << i;
            for (int i = impulseAt; i + c.shift < length; ++i)
                ASSERT_NEAR (output.getSample (channel, i + c.shift), reference.getSample (channel, i),
                             c.tolerance * peak)
                    << channel << " " << i;
        }
    }
}

TEST (ReverbUnitTest, SizeActsWithinItsLimits)
{
    struct Case { float size; float actsAs; };
    const Case cases[] = { { 0.05f, 0.1f }, { 1.0f, 0.92f } };
    const auto input = test::noise (8192);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.size);
        ReverbUnit asked, limit;
        asked.prepare (44100.0, chunk);
        limit.prepare (44100.0, chunk);
        EXPECT_TRUE (test::bitIdentical (render (asked, input, reverbOn (0.5f, 0.01f, c.size)),
                                         render (limit, input, reverbOn (0.5f, 0.01f, c.actsAs))));
    }
}

// Bypassed, the tail keeps sounding at the wet level; the unit goes idle at the end of the 8th chunk
// in a row whose reverb output stays below 1e-5 with the input closed.
TEST (ReverbUnitTest, BypassLetsTheTailRingOutThenGoesIdle)
{
    constexpr double sampleRate = 44100.0;
    constexpr int length = 3 * 44100;
    constexpr int bypassAt = 2048;
    constexpr float size = 0.3f;
    constexpr float damping = 0.4f;

    ReverbUnit unit;
    unit.prepare (sampleRate, chunk);
    auto snapshot = reverbOn (1.0f, 0.0f, size, damping);
    const auto input = test::impulse (length, impulseAt);
    juce::AudioBuffer<float> output (input);
    int idleAfterChunk = -1;
    for (int start = 0; start < length && idleAfterChunk < 0; start += chunk)
    {
        snapshot.reverbBypass = start >= bypassAt ? 1.0f : 0.0f;
        unit.setParameters (snapshot);
        unit.process (output, start, chunk);
        if (unit.isIdle())
            idleAfterChunk = start / chunk;
    }
    ASSERT_GE (idleAfterChunk, 0);

    const auto wet = referenceWet (input, sampleRate, size, damping);
    EXPECT_GT (output.getMagnitude (bypassAt + 4096, 4096), 1.0e-3f) << "the tail rings on";
    for (int i = bypassAt; i < bypassAt + 8192; ++i)
        ASSERT_NEAR (output.getSample (0, i), 0.7875f * wet.getSample (0, i), 1.0e-6f) << i;

    const int inputClosedAt = bypassAt + 881;
    int quietInARow = 0;
    int expectedIdleChunk = -1;
    for (int c = bypassAt / chunk; c * chunk < length && expectedIdleChunk < 0; ++c)
    {
        const bool quiet = (c + 1) * chunk - 1 >= inputClosedAt
                        && wet.getMagnitude (0, c * chunk, chunk) < 1.0e-5f
                        && wet.getMagnitude (1, c * chunk, chunk) < 1.0e-5f;
        quietInARow = quiet ? quietInARow + 1 : 0;
        if (quietInARow == 8)
            expectedIdleChunk = c;
    }
    EXPECT_EQ (idleAfterChunk, expectedIdleChunk);
}

TEST (ReverbUnitTest, ResetClearsTheTail)
{
    const auto snapshot = reverbOn (0.4f, 0.05f, 0.9f);
    const auto probe = test::noise (4096, 0.5f, 77);

    ReverbUnit fresh;
    fresh.prepare (44100.0, chunk);
    const auto expected = render (fresh, probe, snapshot);

    ReverbUnit unit;
    unit.prepare (44100.0, chunk);
    render (unit, test::noise (8192), snapshot);
    unit.reset();
    EXPECT_TRUE (unit.isIdle());
    EXPECT_TRUE (test::bitIdentical (render (unit, probe, snapshot), expected));
}

TEST (ReverbUnitTest, NonFiniteInputYieldsZeroAndTheReverbKeepsWorking)
{
    ReverbUnit unit;
    unit.prepare (44100.0, chunk);
    auto input = test::noise (16384);
    input.setSample (0, 3000, std::numeric_limits<float>::quiet_NaN());
    input.setSample (1, 3001, -std::numeric_limits<float>::infinity());
    const auto output = render (unit, input, reverbOn (0.5f, 0.01f));
    EXPECT_EQ (output.getSample (0, 3000), 0.0f);
    EXPECT_EQ (output.getSample (1, 3001), 0.0f);
    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < output.getNumSamples(); ++i)
            ASSERT_TRUE (std::isfinite (output.getSample (channel, i))) << channel << " " << i;
    EXPECT_GT (output.getMagnitude (16000, 384), 0.01f);
}

// With the input silent, the framework reverb never reaches zero: its rounding keeps a residue
// circulating. The unit sends the same samples as the framework reverb (fully wet, undelayed, mixed
// as before) in every chunk that carries input or a core output above 1e-5, and exact zeros in
// every other chunk, for as long as the input stays silent.
TEST (ReverbUnitTest, SilentTailEndsInExactZerosAndIsUnchangedAboveTheThreshold)
{
    struct Case { double sampleRate; int chunkSize; float mix; float size; float damping; double seconds; };
    const Case cases[] = { { 44100.0, 64, 0.18f, 0.55f, 0.55f, 9.0 }, { 44100.0, 64, 1.0f, 0.92f, 0.0f, 17.0 },
                           { 96000.0, 512, 0.18f, 0.55f, 0.55f, 9.0 }, { 96000.0, 512, 1.0f, 0.92f, 0.0f, 17.0 } };
    constexpr float threshold = 1.0e-5f;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.sampleRate << " Hz, mix " << c.mix << ", size " << c.size);
        const int length = (int) (c.seconds * c.sampleRate);
        const int burstAt = (int) (0.05 * c.sampleRate);
        const int burstLength = (int) (0.05 * c.sampleRate);
        auto input = test::silence (length);
        const auto burst = test::noise (burstLength, 0.5f, 99);
        for (int channel = 0; channel < 2; ++channel)
            input.copyFrom (channel, burstAt, burst, channel, 0, burstLength);

        ReverbUnit unit;
        unit.prepare (c.sampleRate, c.chunkSize);
        const auto snapshot = reverbOn (c.mix, 0.0f, c.size, c.damping);
        const auto output = test::renderUnit (unit, input, c.chunkSize, [&] (int) { unit.setParameters (snapshot); });
        const auto wet = referenceWet (input, c.sampleRate, c.size, c.damping);
        const auto gains = wrenfield::equalPowerMixGains (c.mix, 0.45f);

        // The fault this guards against: the framework alone is still ringing at the end.
        ASSERT_GT (wet.getMagnitude (length - c.chunkSize, c.chunkSize), 0.0f);
        ASSERT_LT (wet.getMagnitude (length - (int) c.sampleRate, (int) c.sampleRate), threshold);

        int lastAudibleChunkEnd = 0;
        for (int start = 0; start < length; start += c.chunkSize)
        {
            const int count = std::min (c.chunkSize, length - start);
            const bool quiet = input.getMagnitude (start, count) == 0.0f && wet.getMagnitude (start, count) < threshold;
            if (! quiet)
                lastAudibleChunkEnd = start + count;

            for (int channel = 0; channel < 2; ++channel)
                for (int i = start; i < start + count; ++i)
                {
                    const float expected = quiet ? 0.0f
                                                 : gains.dry * input.getSample (channel, i)
                                                       + gains.wet * wet.getSample (channel, i);
                    ASSERT_EQ (output.getSample (channel, i), expected) << channel << " " << i;
                }
        }
        // The tail crosses the threshold more than once; after its last crossing the zeros last
        // through the core's own flush and beyond.
        EXPECT_GT (lastAudibleChunkEnd, burstAt + burstLength + (int) c.sampleRate);
        EXPECT_LT (lastAudibleChunkEnd, length - (int) (4.0 * c.sampleRate));
    }
}

// A burst long after the last input meets the reverb as a reset leaves it: nothing of the old tail
// is carried over and nothing of the new one is lost.
TEST (ReverbUnitTest, BurstAfterASilentTailSoundsAsAfterReset)
{
    struct Case { double sampleRate; int chunkSize; float mix; float size; float damping; double silenceSeconds; };
    const Case cases[] = { { 44100.0, 64, 0.18f, 0.55f, 0.55f, 8.0 }, { 96000.0, 512, 1.0f, 0.92f, 0.0f, 16.0 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.sampleRate);
        const auto snapshot = reverbOn (c.mix, 0.018f, c.size, c.damping);
        const int settle = (int) (0.1 * c.sampleRate);
        const int burstLength = (int) (0.05 * c.sampleRate);
        const int tailLength = (int) (2.0 * c.sampleRate);
        // Silence ends on a chunk boundary: below the threshold the unit decides per chunk, so
        // the second burst must sit in its chunk as the first one does.
        const int silenceLength = ((int) (c.silenceSeconds * c.sampleRate) / c.chunkSize + 1) * c.chunkSize
                                - burstLength % c.chunkSize;
        const auto burst = test::noise (burstLength, 0.5f, 5);

        auto afterReset = test::silence (settle + burstLength + tailLength);
        for (int channel = 0; channel < 2; ++channel)
            afterReset.copyFrom (channel, settle, burst, channel, 0, burstLength);

        auto afterSilence = test::silence (settle + burstLength + silenceLength + burstLength + tailLength);
        const auto earlier = test::noise (burstLength, 0.9f, 6);
        const int secondBurstAt = settle + burstLength + silenceLength;
        for (int channel = 0; channel < 2; ++channel)
        {
            afterSilence.copyFrom (channel, settle, earlier, channel, 0, burstLength);
            afterSilence.copyFrom (channel, secondBurstAt, burst, channel, 0, burstLength);
        }

        const auto renderWith = [&] (const juce::AudioBuffer<float>& input)
        {
            ReverbUnit unit;
            unit.prepare (c.sampleRate, c.chunkSize);
            return test::renderUnit (unit, input, c.chunkSize, [&] (int) { unit.setParameters (snapshot); });
        };
        const auto fresh = renderWith (afterReset);
        const auto late = renderWith (afterSilence);

        ASSERT_EQ (late.getMagnitude (secondBurstAt - c.chunkSize, c.chunkSize), 0.0f);
        ASSERT_GT (fresh.getMagnitude (settle + burstLength, tailLength), 1.0e-3f);
        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < burstLength + tailLength; ++i)
                ASSERT_EQ (late.getSample (channel, secondBurstAt + i), fresh.getSample (channel, settle + i))
                    << channel << " " << i;
    }
}

TEST (ReverbUnitTest, ProcessAllocatesNothing)
{
    ReverbUnit unit;
    unit.prepare (48000.0, 256);
    auto buffer = test::noise (256);
    auto snapshot = reverbOn (0.5f, 0.03f);
    const test::ScopedAllocationCounter counter;
    for (int block = 0; block < 40; ++block)
    {
        snapshot.reverbBypass = block < 30 ? 0.0f : 1.0f;
        snapshot.reverbSize = 0.1f + 0.02f * (float) block;
        unit.setParameters (snapshot);
        unit.process (buffer, 0, 256);
    }
    EXPECT_EQ (counter.getCount(), 0u);
}
} // namespace
