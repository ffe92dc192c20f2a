#include "engine/fx/DelayUnit.h"
#include "tests/engine/fx/FxTestSupport.h"
#include "tests/support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
using wrenfield::DelayUnit;
using wrenfield::ParameterSnapshot;

constexpr double sampleRate = 44100.0;
constexpr int chunk = 64;
constexpr int impulseAt = 1000;   // after the 882-sample input ramp, inside the 40 ms time glide

ParameterSnapshot delayOn (float seconds, float feedback, float toneHz, float mix)
{
    auto snapshot = test::defaultSnapshot();
    snapshot.delayBypass = 0.0f;
    snapshot.delaySync = 0.0f;
    snapshot.delayTime = seconds;
    snapshot.delayFeedback = feedback;
    snapshot.delayTone = toneHz;
    snapshot.delayMix = mix;
    return snapshot;
}

juce::AudioBuffer<float> render (DelayUnit& unit, const juce::AudioBuffer<float>& input,
                                 const ParameterSnapshot& snapshot)
{
    return test::renderUnit (unit, input, chunk, [&] (int) { unit.setParameters (snapshot, 120.0); });
}

float toneCoefficient (float hz) { return 1.0f - std::exp (-2.0f * juce::MathConstants<float>::pi * hz / 44100.0f); }

struct Echo
{
    double area = 0.0;
    double centre = 0.0;   // samples after the impulse
};

// Echo n (1-based) of an impulse at sample `at`, taken from the left channel.
Echo measureEcho (const juce::AudioBuffer<float>& output, int n, int delaySamples, int at = impulseAt)
{
    const int begin = at + n * delaySamples - delaySamples / 4;
    const int end = std::min (begin + delaySamples, output.getNumSamples());
    Echo echo;
    double moment = 0.0;
    for (int i = begin; i < end; ++i)
    {
        echo.area += output.getSample (0, i);
        moment += (double) output.getSample (0, i) * (i - at);
    }
    echo.centre = moment / echo.area;
    return echo;
}

TEST (DelayUnitTest, DelayTimes)
{
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case { const char* name; float sync; float time; float division; double bpm; double seconds; };
    const Case cases[] = {
        { "free", 0.0f, 0.5f, 0.0f, 120.0, 0.5 },
        { "free below range", 0.0f, 0.005f, 0.0f, 120.0, 0.01 },
        { "free above range", 0.0f, 7.0f, 0.0f, 120.0, 3.0 },
        { "1/8 D at 120", 1.0f, 2.0f, 1.0f, 120.0, 0.375 },
        { "1/4 at 15 counts as 20", 1.0f, 2.0f, 0.0f, 15.0, 3.0 },
        { "1/16 T at 400", 1.0f, 2.0f, 6.0f, 400.0, 0.025 },
        { "1/4 at NaN tempo", 1.0f, 2.0f, 0.0f, std::numeric_limits<double>::quiet_NaN(), 0.5 },
        { "NaN division counts as 1/8 D", 1.0f, 2.0f, nan, 120.0, 0.375 },
        { "division 2.5 rounds to 1/8 T", 1.0f, 2.0f, 2.5f, 120.0, 0.5 / 3.0 },
        { "division 9 is 1/16 T", 1.0f, 2.0f, 9.0f, 120.0, 0.5 / 6.0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_NEAR (wrenfield::computeDelaySeconds (c.sync, c.time, c.division, c.bpm), c.seconds, 1.0e-9);
    }
}

TEST (DelayUnitTest, MixGains)
{
    struct Case { float mix; float dry; float wet; };
    const Case cases[] = { { 0.5f, 0.85749f, 0.51450f }, { 1.0f, 0.0f, 1.0f } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.mix);
        DelayUnit unit;
        unit.prepare (sampleRate, chunk);
        const auto output = render (unit, test::impulse (8192, impulseAt), delayOn (0.05f, 0.0f, 6000.0f, c.mix));
        EXPECT_NEAR (output.getSample (0, impulseAt), c.dry, 1.0e-4f);
        EXPECT_NEAR (output.getSample (1, impulseAt), c.dry, 1.0e-4f);
        EXPECT_NEAR (measureEcho (output, 1, 2205).area, c.wet, 1.0e-4);
    }
}

// Echo n sits n x (d + (1 - tc) / tc) samples after the impulse (the tone filter's delay adds to each
// pass) and carries wet x fb^(n-1) of its area; out-of-range feedback and tone act as their limits.
TEST (DelayUnitTest, EchoPositionsAndAreas)
{
    struct Case { float feedback; float toneHz; float usedFeedback; float usedToneHz; };
    const Case cases[] = { { 0.5f, 2000.0f, 0.5f, 2000.0f },
                           { 0.9f, 100.0f, 0.75f, 800.0f },
                           { 0.3f, 6000.0f, 0.3f, 6000.0f } };
    constexpr int delaySamples = 2205;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "feedback " << c.feedback << " tone " << c.toneHz);
        DelayUnit unit;
        unit.prepare (sampleRate, chunk);
        const auto output = render (unit, test::impulse (impulseAt + 5 * delaySamples, impulseAt),
                                    delayOn (0.05f, c.feedback, c.toneHz, 1.0f));
        const double tc = toneCoefficient (c.usedToneHz);
        for (int n = 1; n <= 4; ++n)
        {
            SCOPED_TRACE (n);
            const auto echo = measureEcho (output, n, delaySamples);
            EXPECT_NEAR (echo.area, std::pow (c.usedFeedback, n - 1), 1.0e-4);
            EXPECT_NEAR (echo.centre, n * (delaySamples + (1.0 - tc) / tc), 0.01);
        }
    }
}

// A start never glides from the reset or the last time: after prepare, after a reset and after going
// idle, the first echo of a short delay comes at the time set. (A 40 ms glide down from 0.375 s would
// sweep the read position over the fresh input at several times speed.)
TEST (DelayUnitTest, EveryStartTakesTheDelayTimeAtOnce)
{
    enum class Start { prepared, reset, idle };
    constexpr int earlyImpulse = 300;   // the input is still opening; the echo is as early
    constexpr int delaySamples = 441;
    const double tc = toneCoefficient (6000.0f);
    for (const auto start : { Start::prepared, Start::reset, Start::idle })
    {
        SCOPED_TRACE ((int) start);
        DelayUnit unit;
        unit.prepare (sampleRate, chunk);
        if (start != Start::prepared)
        {
            auto before = delayOn (0.5f, 0.0f, 6000.0f, 0.5f);
            render (unit, test::noise (4096), before);
            if (start == Start::reset)
            {
                unit.reset();
            }
            else
            {
                before.delayBypass = 1.0f;
                render (unit, test::silence (2 * 44100), before);
                ASSERT_TRUE (unit.isIdle());
            }
        }

        const auto output = render (unit, test::impulse (4096, earlyImpulse), delayOn (0.01f, 0.0f, 6000.0f, 1.0f));
        const auto echo = measureEcho (output, 1, delaySamples, earlyImpulse);
        EXPECT_GT (echo.area, 0.3);
        EXPECT_NEAR (echo.centre, delaySamples + (1.0 - tc) / tc, 0.01);
    }
}

// A new time while echoes sound moves the read position over 40 ms: the echo bends in pitch but
// never jumps, and it settles on the new time.
TEST (DelayUnitTest, TimeChangeGlidesWithoutClicks)
{
    constexpr int length = 44100;
    constexpr int changeAt = 16384;
    constexpr float newTime = 0.20114f;   // an odd number of half periods later: a jump would be a step
    const auto sineAt = [] (double i)
    { return 0.5f * (float) std::sin (juce::MathConstants<double>::twoPi * 440.0 * i / 44100.0); };
    juce::AudioBuffer<float> sine (2, length);
    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < length; ++i)
            sine.setSample (channel, i, sineAt (i));

    DelayUnit unit;
    unit.prepare (sampleRate, chunk);
    const auto output = test::renderUnit (unit, sine, chunk, [&] (int start)
    {
        unit.setParameters (delayOn (start < changeAt ? 0.1f : newTime, 0.0f, 18000.0f, 1.0f), 120.0);
    });

    // The echoed sine steps by at most 0.031 per sample, and by about 0.05 while the glide plays it
    // backwards at 1.5 times speed; a jump of the read position steps by up to 1.
    float largestStep = 0.0f;
    for (int i = changeAt; i < length; ++i)
        largestStep = std::max (largestStep, std::abs (output.getSample (0, i) - output.getSample (0, i - 1)));
    EXPECT_LT (largestStep, 0.08f);

    // 40 ms after the change the echo is the input of the new time ago.
    for (int i = changeAt + 1764 + 32; i < length; i += 97)
        ASSERT_NEAR (output.getSample (0, i), sineAt (i - (double) newTime * 44100.0), 0.02f) << i;
}

// Bypassed, the echoes already in the line keep sounding and feeding back; the unit goes idle at the
// end of the 8th chunk in a row that is silent (below 1e-5), with the input closed and at least
// ceil(d) samples after the last audible one.
TEST (DelayUnitTest, BypassLetsTheEchoesRingOutThenGoesIdle)
{
    constexpr int delaySamples = 882;
    const int tailAfterLastAudible = (int) std::ceil ((double) 0.02f * sampleRate);
    constexpr int bypassAt = 2048;
    DelayUnit unit;
    unit.prepare (sampleRate, chunk);
    auto snapshot = delayOn (0.02f, 0.5f, 6000.0f, 1.0f);

    const auto input = test::impulse (44100, impulseAt);
    juce::AudioBuffer<float> output (input);
    int idleAfterChunk = -1;
    for (int start = 0; start < output.getNumSamples() && idleAfterChunk < 0; start += chunk)
    {
        snapshot.delayBypass = start >= bypassAt ? 1.0f : 0.0f;
        unit.setParameters (snapshot, 120.0);
        unit.process (output, start, chunk);
        if (unit.isIdle())
            idleAfterChunk = start / chunk;
    }
    ASSERT_GE (idleAfterChunk, 0);

    EXPECT_NEAR (measureEcho (output, 2, delaySamples).area, 0.5, 1.0e-4) << "first echo after the bypass";
    EXPECT_NEAR (measureEcho (output, 3, delaySamples).area, 0.25, 1.0e-4);

    int lastAudible = 0;
    for (int i = 0; i < output.getNumSamples(); ++i)
        if (std::abs (output.getSample (0, i)) >= 1.0e-5f)
            lastAudible = i;
    const int inputClosedAt = bypassAt + 881;
    int firstQuietChunk = lastAudible / chunk + 1;
    while ((firstQuietChunk + 1) * chunk - 1 < std::max (lastAudible + tailAfterLastAudible, inputClosedAt))
        ++firstQuietChunk;
    EXPECT_EQ (idleAfterChunk, firstQuietChunk + 7);
}

TEST (DelayUnitTest, ResetClearsTheEchoes)
{
    const auto snapshot = delayOn (0.03f, 0.7f, 9000.0f, 0.6f);
    const auto probe = test::noise (4096, 0.5f, 77);

    DelayUnit fresh;
    fresh.prepare (sampleRate, chunk);
    const auto expected = render (fresh, probe, snapshot);

    DelayUnit unit;
    unit.prepare (sampleRate, chunk);
    render (unit, test::noise (8192), snapshot);
    unit.reset();
    EXPECT_TRUE (unit.isIdle());
    EXPECT_TRUE (test::bitIdentical (render (unit, probe, snapshot), expected));
}

TEST (DelayUnitTest, NonFiniteInputYieldsZeroAndLeavesTheLineClean)
{
    DelayUnit unit;
    unit.prepare (sampleRate, chunk);
    auto input = test::noise (16384);
    input.setSample (0, 3000, std::numeric_limits<float>::quiet_NaN());
    input.setSample (1, 3001, std::numeric_limits<float>::infinity());
    const auto output = render (unit, input, delayOn (0.01f, 0.75f, 6000.0f, 0.5f));
    EXPECT_EQ (output.getSample (0, 3000), 0.0f);
    EXPECT_EQ (output.getSample (1, 3001), 0.0f);
    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < output.getNumSamples(); ++i)
            ASSERT_TRUE (std::isfinite (output.getSample (channel, i))) << channel << " " << i;
    EXPECT_GT (output.getMagnitude (16000, 384), 0.01f);
}

TEST (DelayUnitTest, ProcessAllocatesNothing)
{
    DelayUnit unit;
    unit.prepare (sampleRate, 256);
    auto buffer = test::noise (256);
    auto snapshot = delayOn (0.2f, 0.6f, 3000.0f, 0.5f);
    const test::ScopedAllocationCounter counter;
    for (int block = 0; block < 40; ++block)
    {
        snapshot.delayBypass = block < 30 ? 0.0f : 1.0f;
        snapshot.delayTime = 0.1f + 0.01f * (float) block;
        unit.setParameters (snapshot, 120.0);
        unit.process (buffer, 0, 256);
    }
    EXPECT_EQ (counter.getCount(), 0u);
}
} // namespace
