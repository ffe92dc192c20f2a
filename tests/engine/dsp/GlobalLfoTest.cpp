/*
 * Tests the global LFO through its public calls. Each instance is built with prepare and then
 * setParameters, stepped with getNextSample or fillBlock, and read back through getPhase and
 * getRestartMode, while the static evaluateWaveform gives the raw shapes. Rates are measured by
 * timing the saw's wraps in the smoothed output. Glides are checked through the phase step of each
 * sample. Held or cleaned inputs are checked against the value they should act as.
 */
#include "engine/dsp/GlobalLfo.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <vector>

namespace
{
using wrenfield::GlobalLfo;
using wrenfield::LfoParameters;

constexpr float nan = std::numeric_limits<float>::quiet_NaN();

// Waveform indices as the LFO reads them from its float setting; evaluateWaveform also takes them
// as plain ints.
enum Waveform
{
    sine = 0,
    triangle = 1,
    saw = 2,
    square = 3
};

LfoParameters freeRunning (float rateHz, int waveform = saw)
{
    LfoParameters p;
    p.rate = rateHz;
    p.waveform = (float) waveform;
    return p;
}

// sync = 1 locks the rate to tempo; the division index picks the note length: 0 is 4/1, 2 is 1/1,
// 3 is 1/2, 4 is 1/4, 5 is 1/8 and 6 is 1/16.
LfoParameters synced (int division, double tempoBpm, int waveform = saw)
{
    LfoParameters p;
    p.sync = 1.0f;
    p.syncDivision = (float) division;
    p.tempoBpm = tempoBpm;
    p.waveform = (float) waveform;
    return p;
}

// Right after prepare the rate sits at 0.25 Hz, so setParameters here starts a 20 ms glide to the
// requested rate rather than a jump.
GlobalLfo makeLfo (double sampleRate, const LfoParameters& p)
{
    GlobalLfo lfo;
    lfo.prepare (sampleRate);
    lfo.setParameters (p);
    return lfo;
}

// Period of a saw LFO in samples: the smoothed output falls only right after each wrap (and while
// it first settles from where prepare left it).
double measurePeriodSamples (GlobalLfo& lfo, int cycles, long maximumSamples)
{
    // A wrap is counted where a rise turns into a fall; wasRising starts false, so a fall before
    // any rise is ignored. The loop stops at cycles + 1 wraps, giving cycles intervals. Example:
    // wraps at 100, 22150 and 44200 give (44200 - 100) / 2 = 22050 samples, which is 2 Hz at 44.1
    // kHz.
    std::vector<long> wraps;
    float previous = lfo.getNextSample();
    bool wasRising = false;
    for (long n = 1; n < maximumSamples && (int) wraps.size() <= cycles; ++n)
    {
        const float value = lfo.getNextSample();
        const bool rising = value >= previous;
        if (wasRising && ! rising)
            wraps.push_back (n);
        wasRising = rising;
        previous = value;
    }
    if (wraps.size() < 2)
        return 0.0;
    return (double) (wraps.back() - wraps.front()) / (double) (wraps.size() - 1);
}

TEST (GlobalLfoTest, FreeAndSyncedRatesMeasuredByPeriod)
{
    struct RateCase
    {
        const char* name;
        LfoParameters parameters;
        double expectedHz;
        int cycles;
    };
    LfoParameters badTempo = synced (4, std::numeric_limits<double>::quiet_NaN());
    LfoParameters badDivision = synced (0, 120.0);
    badDivision.syncDivision = nan;
    // Each expected rate comes from the note length at the held tempo: 1/4 at 120 BPM is 0.5 s, so
    // 2 Hz. Tempo is held to 20 to 400 BPM and free rates to 0.02 to 12 Hz; NaN acts as 120 BPM,
    // 1/4 or 0.25 Hz.
    const RateCase cases[] = {
        { "1/4 at 120 BPM", synced (4, 120.0), 2.0, 20 },
        { "1/16 at 400 BPM", synced (6, 400.0), 80.0 / 3.0, 40 },
        { "4/1 at 20 BPM", synced (0, 20.0), 20.0 / 960.0, 2 },
        { "1/1 at 90 BPM", synced (2, 90.0), 0.375, 4 },
        { "1/8 at 1000 BPM, held at 400", synced (5, 1000.0), 400.0 / 30.0, 20 },
        { "1/2 at 5 BPM, held at 20", synced (3, 5.0), 20.0 / 120.0, 2 },
        { "1/4 at a NaN tempo: 120 BPM", badTempo, 2.0, 20 },
        { "NaN division: 1/4", badDivision, 2.0, 20 },
        { "free 0.5 Hz", freeRunning (0.5f), 0.5, 4 },
        { "free 20 Hz, held at 12", freeRunning (20.0f), 12.0, 40 },
        { "free 0.001 Hz, held at 0.02", freeRunning (0.001f), 0.02, 2 },
        { "free NaN: 0.25 Hz", freeRunning (nan), 0.25, 2 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto lfo = makeLfo (44100.0, c.parameters);
        // The sample limit allows cycles + 2 periods, leaving room for the initial glide; the rate
        // must match to 0.1 %.
        const double period = measurePeriodSamples (lfo, c.cycles, (long) (44100.0 * (c.cycles + 2) / c.expectedHz));
        EXPECT_NEAR (44100.0 / period, c.expectedHz, 1.0e-3 * c.expectedHz);
    }
}

TEST (GlobalLfoTest, ShapesOverOneCycle)
{
    struct ShapeCase
    {
        int waveform;
        double phase;
        float expected;
    };
    // Phase wraps into [0, 1): 1.25 gives the saw at 0.25, -1 + 2 x 0.25 = -0.5. NaN and 1e300
    // give the value at phase 0, and indices outside 0 to 3 give 0.
    const ShapeCase cases[] = {
        { sine, 0.0, 0.0f },     { sine, 0.25, 1.0f },     { sine, 0.75, -1.0f },   { triangle, 0.0, -1.0f },
        { triangle, 0.5, 1.0f }, { triangle, 0.75, 0.0f }, { saw, 0.0, -1.0f },     { saw, 0.75, 0.5f },
        { square, 0.0, 1.0f },   { square, 0.49, 1.0f },   { square, 0.5, -1.0f },  { saw, 1.25, -0.5f },
        { saw, -0.25, 0.5f },    { sine, nan, 0.0f },      { saw, 1.0e300, -1.0f }, { 4, 0.3, 0.0f },
        { -1, 0.3, 0.0f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "waveform " << c.waveform << " at " << c.phase);
        EXPECT_NEAR (GlobalLfo::evaluateWaveform (c.waveform, c.phase), c.expected, 1.0e-6f);
    }
}

TEST (GlobalLfoTest, SquareMovesThroughA2MsGlideNeverInOneStep)
{
    auto lfo = makeLfo (44100.0, freeRunning (2.0f, square));
    lfo.reset();
    EXPECT_EQ (lfo.getNextSample(), 1.0f);

    // Up to the half cycle the output holds +1; from there the one-pole glide with its 2 ms time
    // constant takes it to -1.
    float value = 1.0f;
    for (int n = 0; n < 44100 && value == 1.0f; ++n)
        value = lfo.getNextSample();
    // With the 2 ms time constant (88.2 samples), each sample closes fraction c of the gap to -1,
    // so after k samples the value is -1 + 2 (1 - c)^k. The first step is the largest, 2c.
    const double coefficient = 1.0 - std::exp (-1.0 / 88.2);
    float previous = 1.0f;
    int zeroCrossing = -1;
    for (int k = 1; k <= 400; ++k)
    {
        ASSERT_NEAR (value, -1.0 + 2.0 * std::pow (1.0 - coefficient, k), 1.0e-5) << k;
        ASSERT_LE (previous - value, 2.0 * coefficient + 1.0e-6) << k;
        if (zeroCrossing < 0 && value < 0.0f)
            zeroCrossing = k;
        previous = value;
        value = lfo.getNextSample();
    }
    EXPECT_EQ (zeroCrossing, 62); // ln 2 x 88.2 samples
}

TEST (GlobalLfoTest, RateChangesGlideByAConstantRatioOver20Ms)
{
    struct GlideCase
    {
        const char* name;
        double sampleRate;
        float fromHz, toHz;
        int glideSamples;
    };
    const GlideCase cases[] = {
        { "up at 44.1 kHz", 44100.0, 0.5f, 8.0f, 882 },
        { "down at 48 kHz", 48000.0, 12.0f, 0.02f, 960 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto lfo = makeLfo (c.sampleRate, freeRunning (c.fromHz));
        // Two glide lengths of warm-up let the post-prepare glide finish, so the new glide starts
        // from fromHz.
        for (int n = 0; n < 2 * c.glideSamples; ++n)
            lfo.getNextSample();
        lfo.setParameters (freeRunning (c.toHz));

        // The phase step of each sample is the rate of that sample over the sample rate.
        const double ratio = std::pow ((double) c.toHz / c.fromHz, 1.0 / c.glideSamples);
        double previousPhase = lfo.getPhase();
        double expectedRate = c.fromHz;
        for (int n = 1; n <= c.glideSamples + 100; ++n)
        {
            lfo.getNextSample();
            double step = lfo.getPhase() - previousPhase;
            if (step < 0.0)
                step += 1.0;
            previousPhase = lfo.getPhase();
            expectedRate = n <= c.glideSamples ? expectedRate * ratio : (double) c.toHz;
            ASSERT_NEAR (step * c.sampleRate, expectedRate, 1.0e-6 * expectedRate) << n;
        }
    }

    // After a prepare the rate starts at 0.25 Hz and glides to the setting.
    auto lfo = makeLfo (44100.0, freeRunning (4.0f));
    double previousPhase = lfo.getPhase();
    lfo.getNextSample();
    // 4 / 0.25 = 16, so the first step is already one ratio above 0.25 Hz.
    EXPECT_NEAR ((lfo.getPhase() - previousPhase) * 44100.0, 0.25 * std::pow (16.0, 1.0 / 882.0), 1.0e-9);
}

TEST (GlobalLfoTest, ChunkedFillMatchesSampleBySampleStepping)
{
    auto chunked = makeLfo (44100.0, freeRunning (7.0f, sine));
    auto stepped = chunked;

    std::vector<float> fromChunks;
    std::array<float, GlobalLfo::blockSize> block {};
    // 64 + 64 + 22 = 150 samples, the same count as the single steps below, which must match to
    // the bit, phase included.
    for (const int chunk : { 64, 64, 22 })
    {
        block.fill (99.0f);
        chunked.fillBlock (block.data(), chunk);
        fromChunks.insert (fromChunks.end(), block.begin(), block.begin() + chunk);
        if (chunk < GlobalLfo::blockSize)
        {
            EXPECT_EQ (block[(size_t) chunk], 99.0f); // nothing written past the chunk
        }
    }

    std::vector<float> fromSteps;
    for (int n = 0; n < 150; ++n)
        fromSteps.push_back (stepped.getNextSample());
    EXPECT_EQ (fromChunks, fromSteps);
    EXPECT_EQ (chunked.getPhase(), stepped.getPhase());
}

TEST (GlobalLfoTest, RetriggerRestartsEveryShapeAtItsFirstValue)
{
    const std::pair<int, float> cases[] = { { sine, 0.0f }, { triangle, -1.0f }, { saw, -1.0f }, { square, 1.0f } };
    for (const auto& [waveform, first] : cases)
    {
        SCOPED_TRACE (waveform);
        auto lfo = makeLfo (44100.0, freeRunning (3.0f, waveform));
        for (int n = 0; n < 10000; ++n)
            lfo.getNextSample();
        lfo.reset();
        EXPECT_EQ (lfo.getPhase(), 0.0);
        EXPECT_EQ (lfo.getNextSample(), first);
        // Sine, triangle and saw must rise from their first value at once; square holds +1 and
        // only needs to stay positive.
        EXPECT_GT (lfo.getNextSample(), waveform == square ? 0.0f : first);
    }
}

TEST (GlobalLfoTest, SampleRateIsHeldToAUsableRange)
{
    struct RateCase
    {
        double requested, acting;
    };
    // NaN acts as 44.1 kHz, zero and negative rates as 1 Hz, and anything above 768 kHz as 768
    // kHz. The first phase step, 0.25 Hz over the acting rate, reveals which rate is used.
    const RateCase cases[] = { { std::numeric_limits<double>::quiet_NaN(), 44100.0 },
                               { 0.0, 1.0 },
                               { -5.0, 1.0 },
                               { 1.0e9, 768000.0 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.requested);
        GlobalLfo lfo;
        lfo.prepare (c.requested);
        lfo.getNextSample();
        EXPECT_NEAR (lfo.getPhase(), 0.25 / c.acting, 1.0e-12);
    }
}

TEST (GlobalLfoTest, SettingsAreCleanedAsTheyArrive)
{
    LfoParameters p;
    p.waveform = 2.5f;   // rounds away from zero: square
    p.restartMode = nan; // retrigger
    auto lfo = makeLfo (44100.0, p);
    lfo.reset();
    EXPECT_EQ (lfo.getNextSample(), 1.0f);
    EXPECT_EQ (lfo.getRestartMode(), 1);

    p.waveform = 17.0f;   // held at square
    p.restartMode = 0.3f; // free running
    // A later setParameters cleans the values the same way as the first one did.
    lfo.setParameters (p);
    EXPECT_EQ (lfo.getRestartMode(), 0);
    lfo.reset();
    EXPECT_EQ (lfo.getNextSample(), 1.0f);
}
} // namespace
