/*
 * Checks the stereo ladder filter in several ways. Its measured small-signal response is compared
 * with a closed-form model. Its output is checked for bounds and recovery under full resonance,
 * full drive, non-finite input and overflowing input. Its cutoff limits are checked.
 * processSample, processBlock in the baseline and AVX2 builds, and the grouped processPair and
 * processTwoPairs calls must all agree to the bit. Every filter comes from makeFilter, and most
 * checks compare whole output vectors with exact equality, so a one-bit change in any path shows
 * up.
 */
#include "engine/dsp/CpuFeatures.h"
#include "engine/dsp/LadderFilter.h"
#include "tests/support/SignalMeasure.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <limits>
#include <utility>
#include <vector>

namespace
{
using wrenfield::LadderFilter;

constexpr float nan = std::numeric_limits<float>::quiet_NaN();
constexpr float inf = std::numeric_limits<float>::infinity();
constexpr double pi = 3.141592653589793238463;

struct Settings
{
    double sampleRate;
    float cutoffHz, resonance, driveDb;
};

// reset comes after the setters. A filter returned here acts from its first sample as though its
// settings had always held; the resonance-step test relies on this for its settled filter.
LadderFilter makeFilter (const Settings& s)
{
    LadderFilter filter;
    filter.prepare (s.sampleRate);
    filter.setCutoff (s.cutoffHz);
    filter.setResonance (s.resonance);
    filter.setDrive (s.driveDb);
    filter.reset();
    return filter;
}

struct StereoOut
{
    std::vector<float> left, right;
};

// processSample filters both channels in place, one sample each.
StereoOut runStereo (LadderFilter& filter, const std::vector<float>& left, const std::vector<float>& right)
{
    StereoOut out;
    for (size_t n = 0; n < left.size(); ++n)
    {
        float l = left[n], r = right[n];
        filter.processSample (l, r);
        out.left.push_back (l);
        out.right.push_back (r);
    }
    return out;
}

// Both channels get the same input; they share every setting, so they must agree to the bit.
std::vector<float> run (LadderFilter& filter, const std::vector<float>& input)
{
    auto out = runStereo (filter, input, input);
    EXPECT_EQ (out.left, out.right);
    return out.left;
}

// Small-signal model: four stages (1 - g)(10/13 + 3/13 z^-1) / (1 - g z^-1), feedback of the
// last stage delayed one sample, output gain 1.2 (1 + 1.5 r^2).
double modelGainDb (double probeHz, double cutoffHz, double sampleRate, double resonance)
{
    // At DC, zInverse is 1 and each stage is (1 - g) / (1 - g) = 1. The response is then 1.2 (1 +
    // 1.5 r^2) / (1 + 3.8 r); for r = 1 that is 3 / 4.8 = 0.625.
    const double g = std::exp (-2.0 * pi * cutoffHz / sampleRate);
    const auto zInverse = std::polar (1.0, -2.0 * pi * probeHz / sampleRate);
    const auto stage = (1.0 - g) * (10.0 / 13.0 + 3.0 / 13.0 * zInverse) / (1.0 - g * zInverse);
    const auto loop = std::pow (stage, 4);
    const auto response = 1.2 * (1.0 + 1.5 * resonance * resonance) * loop / (1.0 + 3.8 * resonance * zInverse * loop);
    return test::toDecibels (std::abs (response));
}

double measuredGainDb (const Settings& s, double probeHz)
{
    constexpr float amplitude = 1.0e-3f; // small enough that the feedback tanh is linear
    auto filter = makeFilter (s);
    // Two seconds of sine; the amplitude at the probe frequency is measured by the support helper
    // and divided by the input amplitude to give the gain.
    const auto out = run (filter, test::makeSine (probeHz, s.sampleRate, 2 * (int) s.sampleRate, amplitude));
    return test::toDecibels (test::amplitudeAt (out, probeHz, s.sampleRate, (int) s.sampleRate) / amplitude);
}

TEST (LadderFilterTest, SmallSignalDcGainFollowsTheResonanceLaw)
{
    for (const float resonance : { 0.0f, 0.5f, 1.0f })
    {
        SCOPED_TRACE (resonance);
        auto filter = makeFilter ({ 44100.0, 1000.0f, resonance, 0.0f });
        const auto out = run (filter, std::vector<float> (88200, 1.0e-3f));
        // For r = 0.5: 1.2 x 1.375 / 2.9 ≈ 0.569. Two seconds of constant input let the filter
        // settle before its last sample is read.
        const double expected = 1.2 * (1.0 + 1.5 * resonance * resonance) / (1.0 + 3.8 * resonance);
        EXPECT_NEAR (out.back() / 1.0e-3, expected, 1.0e-3 * expected);
    }
}

TEST (LadderFilterTest, ToneResponseMatchesTheSmallSignalModel)
{
    struct ToneCase
    {
        Settings settings;
        double probeHz;
    };
    // 805 Hz and 930 Hz sit near the resonant peaks for r = 0.5 and 0.8; the last two cases test
    // other sample rates and cutoffs.
    const ToneCase cases[] = {
        { { 44100.0, 1000.0f, 0.0f, 0.0f }, 100.0 },  { { 44100.0, 1000.0f, 0.0f, 0.0f }, 1000.0 },
        { { 44100.0, 1000.0f, 0.0f, 0.0f }, 2000.0 }, { { 44100.0, 1000.0f, 0.0f, 0.0f }, 4000.0 },
        { { 44100.0, 1000.0f, 0.5f, 0.0f }, 805.0 },  { { 44100.0, 1000.0f, 0.8f, 0.0f }, 930.0 },
        { { 48000.0, 5000.0f, 0.5f, 0.0f }, 2500.0 }, { { 96000.0, 200.0f, 0.3f, 0.0f }, 800.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.settings.cutoffHz << " Hz cutoff, resonance " << c.settings.resonance
                                         << ", probe " << c.probeHz << " Hz");
        EXPECT_NEAR (measuredGainDb (c.settings, c.probeHz),
                     modelGainDb (c.probeHz, c.settings.cutoffHz, c.settings.sampleRate, c.settings.resonance), 0.05);
    }
}

TEST (LadderFilterTest, FallsAtFourPolesAboveTheCutoff)
{
    const Settings flat { 44100.0, 1000.0f, 0.0f, 0.0f };
    // The passband gain of 1.2 is about 1.58 dB. 2 kHz is one octave above the cutoff and 4 kHz is
    // two octaves above it.
    const double passbandDb = test::toDecibels (1.2);
    EXPECT_LT (measuredGainDb (flat, 2000.0), passbandDb - 24.0);
    EXPECT_LT (measuredGainDb (flat, 4000.0), passbandDb - 45.0);
}

TEST (LadderFilterTest, ResonanceRaisesAPeakNearTheCutoff)
{
    const Settings resonant { 44100.0, 1000.0f, 0.8f, 0.0f };
    double peakDb = -1000.0, peakHz = 0.0;
    // The probes run from 700 Hz to 1200 Hz in 10 Hz steps. The DC gain for r = 0.8 is 1.2 x 1.96
    // / 4.04 ≈ 0.582, and the peak must rise at least 12 dB above it.
    for (double probeHz = 700.0; probeHz <= 1200.0; probeHz += 10.0)
    {
        const double gainDb = measuredGainDb (resonant, probeHz);
        if (gainDb > peakDb)
        {
            peakDb = gainDb;
            peakHz = probeHz;
        }
    }
    const double dcGainDb = test::toDecibels (1.2 * (1.0 + 1.5 * 0.64) / (1.0 + 3.8 * 0.8));
    EXPECT_NEAR (peakHz, 930.0, 20.0);
    EXPECT_GT (peakDb, dcGainDb + 12.0);
}

TEST (LadderFilterTest, OutputStaysFiniteAndBoundedAtFullResonanceAndDrive)
{
    // With |input| <= 1 the driven input stays within 1, the first stage's input within 1 + 3.8,
    // every stage averages its input, and the output gain is at most 1.2 x 2.5.
    constexpr float unitInputBound = (1.0f + 3.8f) * 3.0f;

    for (const double sampleRate : { 22050.0, 44100.0, 48000.0, 96000.0, 192000.0 })
    {
        const int length = (int) (sampleRate / 4);
        const std::vector<std::vector<float>> inputs { test::makeSweep (20.0, 0.45 * sampleRate, sampleRate, length),
                                                      test::makeNoise (length, 7) };
        // The upper cutoff is min(20 kHz, 0.45 fs). Cutoffs double from 20 Hz and then end on this
        // ceiling; at 22.05 kHz they run 20, 40, ..., 5120 and then 9922.5 Hz.
        const float ceiling = (float) std::min (20000.0, 0.45 * sampleRate);
        std::vector<float> cutoffs;
        for (float hz = 20.0f; hz < ceiling; hz *= 2.0f)
            cutoffs.push_back (hz);
        cutoffs.push_back (ceiling);

        for (const float cutoffHz : cutoffs)
        {
            for (size_t i = 0; i < inputs.size(); ++i)
            {
                SCOPED_TRACE (testing::Message() << sampleRate << " Hz, cutoff " << cutoffHz << ", input " << i);
                auto filter = makeFilter ({ sampleRate, cutoffHz, 1.0f, 18.0f });
                float peak = 0.0f;
                for (const float y : run (filter, inputs[i]))
                {
                    ASSERT_TRUE (std::isfinite (y));
                    peak = std::max (peak, std::abs (y));
                }
                EXPECT_LE (peak, unitInputBound);
                EXPECT_GT (peak, 0.0f);
            }
        }

        // A cutoff swept over the whole range every 100 ms, as an envelope and the LFO do.
        SCOPED_TRACE (testing::Message() << sampleRate << " Hz, swept cutoff");
        auto filter = makeFilter ({ sampleRate, 1000.0f, 1.0f, 18.0f });
        const auto noise = test::makeNoise (length, 11);
        for (int n = 0; n < length; ++n)
        {
            // position runs over [0, 2), so |position - 1| goes 1 to 0 to 1. The cutoff is 20 x
            // 1000^|position - 1|, falling from 20 kHz to 20 Hz and back every 200 ms. The right
            // channel gets the noise negated.
            const double position = std::fmod (n / (0.1 * sampleRate), 2.0);
            filter.setCutoff ((float) std::exp2 (std::log2 (20.0) + std::log2 (1000.0) * std::abs (position - 1.0)));
            float left = noise[(size_t) n], right = -noise[(size_t) n];
            filter.processSample (left, right);
            ASSERT_TRUE (std::isfinite (left) && std::isfinite (right));
            ASSERT_LE (std::max (std::abs (left), std::abs (right)), unitInputBound);
        }

        // Huge input: the drive's soft clip holds it below (d + 1) / d.
        auto hot = makeFilter ({ sampleRate, 500.0f, 1.0f, 18.0f });
        // 10^(18/20) ≈ 7.94, so d ≈ 2.43, (d + 1) / d ≈ 1.41 and the bound is about (1.41 + 3.8) x
        // 3 ≈ 15.6.
        const float driveAmount = (std::pow (10.0f, 18.0f / 20.0f) - 1.0f) * 0.35f;
        const float hotBound = ((driveAmount + 1.0f) / driveAmount + 3.8f) * 3.0f;
        for (const float y : run (hot, test::makeNoise (length, 3, 1.0e6f)))
            ASSERT_LE (std::abs (y), hotBound);
    }
}

TEST (LadderFilterTest, NonFiniteInputCountsAsSilence)
{
    const Settings settings { 44100.0, 2000.0f, 0.7f, 6.0f };
    auto input = test::makeNoise (2000, 5);
    auto silenced = input;
    // 100 and 700 are even, so they get NaN; 101 and 1500 are odd, so they get -inf. The silenced
    // copy has 0 at those places. An exact match means non-finite samples leave no trace in the
    // state.
    for (const size_t n : { 100u, 101u, 700u, 1500u })
    {
        input[n] = n % 2 == 0 ? nan : -inf;
        silenced[n] = 0.0f;
    }
    auto withNonFinite = makeFilter (settings);
    auto withZeros = makeFilter (settings);
    EXPECT_EQ (run (withNonFinite, input), run (withZeros, silenced));
}

TEST (LadderFilterTest, BlownUpChannelYieldsZeroThenStartsCleanWhileTheOtherRunsOn)
{
    // Without drive nothing limits the input, so the largest floats overflow the output gain.
    const Settings settings { 44100.0, 5000.0f, 0.0f, 0.0f };
    auto filter = makeFilter (settings);
    auto twin = makeFilter (settings);
    const auto rightInput = test::makeNoise (200, 9);

    int n = 0;
    // The largest float goes into the left channel until the output is exactly 0, which must
    // happen within 100 samples, and every sample before that must be finite. The right output
    // must equal that of a twin whose left channel gets silence, so the blow-up never reaches the
    // other channel.
    for (;; ++n)
    {
        ASSERT_LT (n, 100) << "the output never overflowed";
        float left = std::numeric_limits<float>::max(), right = rightInput[(size_t) n];
        float twinLeft = 0.0f, twinRight = right;
        filter.processSample (left, right);
        twin.processSample (twinLeft, twinRight);
        EXPECT_EQ (right, twinRight);
        if (left == 0.0f)
            break;
        ASSERT_TRUE (std::isfinite (left));
    }

    // On the next sample the blown-up left channel must act like a fresh filter given 0.5, while
    // the right channel carries on as the twin.
    auto fresh = makeFilter (settings);
    float left = 0.5f, right = rightInput[(size_t) n + 1];
    float freshLeft = 0.5f, freshRight = 0.0f;
    float twinLeft = 0.0f, twinRight = right;
    filter.processSample (left, right);
    fresh.processSample (freshLeft, freshRight);
    twin.processSample (twinLeft, twinRight);
    EXPECT_EQ (left, freshLeft);
    EXPECT_EQ (right, twinRight);
}

TEST (LadderFilterTest, ZeroDbDriveBypassesTheSaturationExactly)
{
    // Without feedback and without drive every step is linear, so scaling the input by a power of
    // two scales every output sample exactly; any saturation would break that.
    const auto input = test::makeNoise (4000, 21);
    auto scaled = input;
    for (auto& x : scaled)
        x *= 1024.0f;

    // The filters are taken by value, so each call works on copies. Two equal filters are needed
    // because one runs the input and the other the scaled input.
    const auto isExactlyHomogeneous = [&] (LadderFilter a, LadderFilter b)
    {
        auto out = run (a, input);
        for (auto& y : out)
            y *= 1024.0f;
        return out == run (b, scaled);
    };

    const Settings bypassed { 44100.0, 3000.0f, 0.0f, 0.0f };
    EXPECT_TRUE (isExactlyHomogeneous (makeFilter (bypassed), makeFilter (bypassed)));

    const Settings slightlyDriven { 44100.0, 3000.0f, 0.0f, 0.1f };
    // Even 0.1 dB of drive already breaks the exact scaling.
    EXPECT_FALSE (isExactlyHomogeneous (makeFilter (slightlyDriven), makeFilter (slightlyDriven)));

    // Coming down from full drive, the 20 ms ramp lands exactly on no drive at all.
    auto rampedA = makeFilter ({ 44100.0, 3000.0f, 0.0f, 18.0f });
    auto rampedB = rampedA;
    for (auto* filter : { &rampedA, &rampedB })
    {
        filter->setDrive (0.0f);
        // 882 samples of silence are the 20 ms ramp at 44.1 kHz. Exact scaling afterwards shows
        // the drive ended at exactly zero.
        run (*filter, std::vector<float> (882, 0.0f));
    }
    EXPECT_TRUE (isExactlyHomogeneous (rampedA, rampedB));
}

TEST (LadderFilterTest, CutoffIsHeldInsideTheAudibleRangeBelowNyquist)
{
    struct LimitCase
    {
        double sampleRate;
        float requestedHz, actingAsHz;
    };
    // The upper limit is min(20 kHz, 0.45 fs): 0.45 x 44100 = 19845 and 0.45 x 16000 = 7200, while
    // 48 kHz and 96 kHz reach 20 kHz. The lower limit is 20 Hz, and NaN and infinity act as 1800
    // Hz.
    const LimitCase cases[] = {
        { 44100.0, 20000.0f, 19845.0f }, { 44100.0, 5.0f, 20.0f },        { 44100.0, -300.0f, 20.0f },
        { 44100.0, nan, 1800.0f },       { 44100.0, inf, 1800.0f },       { 48000.0, 30000.0f, 20000.0f },
        { 16000.0, 12000.0f, 7200.0f },  { 96000.0, 25000.0f, 20000.0f },
    };

    const auto noise = test::makeNoise (3000, 13);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.sampleRate << " Hz, cutoff " << c.requestedHz);
        auto requested = makeFilter ({ c.sampleRate, c.requestedHz, 0.6f, 3.0f });
        auto actingAs = makeFilter ({ c.sampleRate, c.actingAsHz, 0.6f, 3.0f });
        EXPECT_EQ (run (requested, noise), run (actingAs, noise));
    }

    // A new sample rate limits the stored cutoff again.
    auto reprepared = makeFilter ({ 48000.0, 20000.0f, 0.6f, 3.0f });
    // prepare applies the new rate's limit to the cutoff set earlier: 20 kHz at 44.1 kHz acts as
    // 19845 Hz.
    reprepared.prepare (44100.0);
    auto limited = makeFilter ({ 44100.0, 19845.0f, 0.6f, 3.0f });
    EXPECT_EQ (run (reprepared, noise), run (limited, noise));
}

TEST (LadderFilterTest, ChannelsKeepTheirOwnState)
{
    auto filter = makeFilter ({ 44100.0, 1500.0f, 0.9f, 12.0f });
    const auto noise = test::makeNoise (1000, 17);
    const std::vector<float> silence (1000, 0.0f);

    // Silence on one channel must stay exact silence. After reset, noise on the right must
    // reproduce the earlier left output, so both channels run the same arithmetic and reset clears
    // both.
    const auto leftOnly = runStereo (filter, noise, silence);
    EXPECT_EQ (leftOnly.right, silence);

    filter.reset();
    const auto rightOnly = runStereo (filter, silence, noise);
    EXPECT_EQ (rightOnly.left, silence);
    EXPECT_EQ (rightOnly.right, leftOnly.left);
}

TEST (LadderFilterTest, ResonanceStepActsAtOnceWhileTheOutputGainFollowsOver20Ms)
{
    // The output gain scales only the output, not the state: with the feedback already at its new
    // value both filters run through the same states, and their outputs differ by the ramp alone.
    auto stepped = makeFilter ({ 44100.0, 1200.0f, 0.0f, 3.0f });
    auto settled = makeFilter ({ 44100.0, 1200.0f, 1.0f, 3.0f });
    stepped.setResonance (1.0f);

    const auto noise = test::makeNoise (1500, 19);
    const auto fromStep = run (stepped, noise);
    const auto fromSettled = run (settled, noise);
    for (size_t n = 0; n < noise.size(); ++n)
    {
        // Resonance 0 gives an output factor of 1 and resonance 1 gives 2.5, with the common 1.2
        // aside. The ramp is linear over 882 samples, so sample n uses 1 + 1.5 (n + 1) / 882; at n
        // = 440 that is 1.75, so the stepped output is 0.7 of the settled one.
        const double gain = n < 882 ? 1.0 + 1.5 * (n + 1.0) / 882.0 : 2.5;
        ASSERT_NEAR (fromStep[n], fromSettled[n] * gain / 2.5, 2.0e-4 * std::abs (fromSettled[n]) + 1.0e-9) << n;
    }
}

TEST (LadderFilterTest, ResetClearsTheTailButKeepsTheSettings)
{
    const Settings settings { 44100.0, 800.0f, 0.95f, 9.0f };
    auto filter = makeFilter (settings);
    run (filter, test::makeNoise (500, 1));
    filter.reset();
    auto fresh = makeFilter (settings);
    const auto impulse = []
    {
        std::vector<float> x (2000, 0.0f);
        x[0] = 1.0f;
        return x;
    }();
    // At resonance 0.95 any state that survived reset would show in the impulse response, so the
    // two must match to the bit.
    EXPECT_EQ (run (filter, impulse), run (fresh, impulse));
}
} // namespace

namespace
{
// The voice filters a chunk at a time, with an AVX2 build of the block where the processor has it.
// Sample by sample, by block in the baseline build and by block in the AVX2 build must give the
// same samples, through a cutoff that moves every sample (out of range and NaN now and then),
// resonance steps, drive glides, non-finite input and a blow-up.
TEST (LadderFilterTest, BlocksInBothBuildsGiveTheSameSamplesAsSingleSamples)
{
    constexpr int length = 6000;
    std::vector<float> cutoff (length), resonance (length), left = test::makeNoise (length, 3),
                                                           right = test::makeNoise (length, 4, 0.5f);
    for (int n = 0; n < length; ++n)
    {
        // The cutoff spans 40 Hz to 40 x 512 = 20480 Hz, which lies above the 20 kHz limit at 48
        // kHz, over a sine period of about 2094 samples.
        cutoff[(size_t) n] = 40.0f * std::exp2 (9.0f * (0.5f + 0.5f * std::sin (0.003f * (float) n)));
        // Resonance holds 0.3 up to sample 2000, then rises 0.0014 per sample to reach 1.0 at
        // 2500, where it stays.
        resonance[(size_t) n] = n < 2000 ? 0.3f : (n < 2500 ? 0.3f + 0.0014f * (float) (n - 2000) : 1.0f);
    }
    cutoff[100] = nan;
    cutoff[101] = 5.0f;
    cutoff[102] = 1.0e6f;
    resonance[300] = nan;
    left[700] = inf;
    right[701] = nan;
    // The largest floats overflow the output gain: the left channel blows up, the right runs on.
    std::fill (left.begin() + 4000, left.begin() + 4600, std::numeric_limits<float>::max());

    // The drive changes before samples 1000 and 3000. The block loop splits chunks so that these
    // samples start a chunk, so both paths call setDrive before the same sample.
    const auto drive = [] (LadderFilter& filter, int n)
    {
        if (n == 1000)
            filter.setDrive (18.0f);
        if (n == 3000)
            filter.setDrive (0.0f);
    };

    auto bySample = makeFilter ({ 48000.0, 1000.0f, 0.3f, 6.0f });
    StereoOut expected;
    for (int n = 0; n < length; ++n)
    {
        drive (bySample, n);
        bySample.setCutoff (cutoff[(size_t) n]);
        bySample.setResonance (resonance[(size_t) n]);
        float l = left[(size_t) n], r = right[(size_t) n];
        bySample.processSample (l, r);
        expected.left.push_back (l);
        expected.right.push_back (r);
    }

    for (const bool avx2 : { true, false })
    {
        auto byBlock = makeFilter ({ 48000.0, 1000.0f, 0.3f, 6.0f });
        byBlock.setVectorKernelAllowed (avx2);
        // The vector kernel runs only when it is allowed and the processor has AVX2; without AVX2
        // both passes run the baseline build.
        ASSERT_EQ (byBlock.isUsingVectorKernel(), avx2 && wrenfield::cpuSupportsAvx2());

        auto l = left, r = right;
        // Chunk sizes run 1, 18, 35, ..., 154, then 4 + 17 = 21 and so on. Each chunk is cut short
        // at the end of the signal and at the drive changes.
        for (int n = 0, chunk = 1; n < length; chunk = chunk % 150 + 17)
        {
            drive (byBlock, n);
            int size = std::min (chunk, length - n);
            for (const int at : { 1000, 3000 })
                if (at > n && at < n + size)
                    size = at - n;
            byBlock.processBlock (cutoff.data() + n, resonance.data() + n, l.data() + n, r.data() + n, size);
            n += size;
        }
        EXPECT_EQ (l, expected.left) << "AVX2 build " << avx2;
        EXPECT_EQ (r, expected.right) << "AVX2 build " << avx2;
    }
    // This confirms that the blow-up actually produced a zero, so the recovery path was exercised.
    EXPECT_TRUE (std::any_of (expected.left.begin() + 4000, expected.left.begin() + 4600,
                              [] (float y) { return y == 0.0f; }));
}
} // namespace

namespace
{
// Two voices' filters run side by side, each in two lanes of one vector, and two such pairs
// interleaved. Each must give what it gives alone, in both builds: with different cutoffs,
// resonances and drives (some driven, some not), blow-ups while the settings hold and while they
// glide, and runs of different lengths.
TEST (LadderFilterTest, FiltersSideBySideGiveWhatEachGivesAlone)
{
    constexpr int length = 3000;
    constexpr int count = 4;
    struct Voice
    {
        std::vector<float> cutoff, resonance, left, right;
    };
    Voice voices[count];
    for (int v = 0; v < count; ++v)
    {
        auto& voice = voices[v];
        voice.left = test::makeNoise (length, 10u + (unsigned) v);
        voice.right = test::makeNoise (length, 20u + (unsigned) v, 0.7f);
        for (int n = 0; n < length; ++n)
        {
            const float sweep = std::sin (0.01f * (float) (n + 500 * v));
            // Voice v sweeps its cutoff from 300(v + 1) / 8 to 300(v + 1) x 8 Hz: 37.5 to 2400 Hz
            // for voice 0 and 150 to 9600 Hz for voice 3. Each voice starts 500 samples further
            // along the sine.
            voice.cutoff.push_back (300.0f * (float) (v + 1) * std::exp2 (3.0f * sweep));
            // Resonance holds at 0.4 + 0.2v up to sample 1200 + 300v, then follows 0.95 - 0.0001
            // n; at sample 1200 that is 0.83.
            voice.resonance.push_back (n < 1200 + 300 * v ? 0.4f + 0.2f * (float) v : 0.95f - 0.0001f * (float) n);
        }
    }
    // Voice 1's left channel blows up during the drive glide that starts at 1280 and lasts 882
    // samples. Voice 3's right channel blows up before any drive change.
    std::fill (voices[1].left.begin() + 2000, voices[1].left.begin() + 2600, std::numeric_limits<float>::max());
    std::fill (voices[3].right.begin() + 960, voices[3].right.begin() + 1160, std::numeric_limits<float>::max());

    const auto makeFilters = [] (bool avx2)
    {
        // The drives are 12, 0, 6 and 0 dB. At 1280, changeDrives sets even voices to 0 dB and odd
        // voices to 9 dB, so some voices glide down and some glide up.
        std::array<LadderFilter, count> filters { makeFilter ({ 44100.0, 500.0f, 0.4f, 12.0f }),
                                                  makeFilter ({ 44100.0, 900.0f, 0.9f, 0.0f }),
                                                  makeFilter ({ 44100.0, 1500.0f, 0.2f, 6.0f }),
                                                  makeFilter ({ 44100.0, 700.0f, 1.0f, 0.0f }) };
        for (auto& f : filters)
            f.setVectorKernelAllowed (avx2);
        return filters;
    };
    const auto changeDrives = [] (std::array<LadderFilter, count>& filters)
    {
        for (int v = 0; v < count; ++v)
            filters[(size_t) v].setDrive (v % 2 == 0 ? 0.0f : 9.0f);
    };

    // Alone, each in blocks of its own.
    auto alone = makeFilters (false);
    // The reference runs each voice alone through the baseline build in 64-sample blocks. 1280 is
    // 20 x 64, so every path changes the drive at a block start.
    Voice expected[count] = { voices[0], voices[1], voices[2], voices[3] };
    for (int v = 0; v < count; ++v)
        for (int n = 0; n < length; n += 64)
        {
            if (n == 1280)
                alone[(size_t) v].setDrive (v % 2 == 0 ? 0.0f : 9.0f);
            auto& e = expected[v];
            alone[(size_t) v].processBlock (e.cutoff.data() + n, e.resonance.data() + n, e.left.data() + n,
                                            e.right.data() + n, std::min (64, length - n));
        }
    // Both blow-ups must yield a zero within 200 samples of their start, so recovery is exercised
    // inside the grouped calls too.
    for (const auto& [v, from] : { std::pair { 1, 2000 }, std::pair { 3, 960 } })
    {
        const auto& blownUp = v == 1 ? expected[v].left : expected[v].right;
        const auto isZero = [] (float y) { return y == 0.0f; };
        EXPECT_TRUE (std::any_of (blownUp.begin() + from, blownUp.begin() + from + 200, isZero)) << "filter " << v;
    }

    for (const bool avx2 : { true, false })
        for (const bool twoPairs : { false, true })
        {
            auto filters = makeFilters (avx2);
            Voice actual[count] = { voices[0], voices[1], voices[2], voices[3] };
            for (int n = 0, step = 0; n < length; ++step)
            {
                if (n == 1280)
                    changeDrives (filters);

                // Now and then one stops short, as a voice whose note ends mid-chunk; the others go
                // on to the end of the chunk and the short one catches up alone.
                const int size = std::min (64, length - n);
                // On every fifth step one voice, rotating through step % 4, takes only size / 3
                // samples (21 of 64) in the grouped call. Its remaining 43 samples follow alone
                // through processBlock, so grouped calls must handle unequal counts.
                const int shortOne = step % 5 == 3 ? step % count : -1;
                LadderFilter::Block blocks[count];
                for (int v = 0; v < count; ++v)
                {
                    auto& a = actual[v];
                    blocks[v] = { a.cutoff.data() + n, a.resonance.data() + n, a.left.data() + n, a.right.data() + n,
                                  shortOne == v ? size / 3 : size };
                }
                // processTwoPairs runs all four filters in one interleaved call; otherwise each
                // pair runs through its own processPair.
                if (twoPairs)
                {
                    LadderFilter::processTwoPairs (filters[0], blocks[0], filters[1], blocks[1], filters[2], blocks[2],
                                                   filters[3], blocks[3]);
                }
                else
                {
                    LadderFilter::processPair (filters[0], blocks[0], filters[1], blocks[1]);
                    LadderFilter::processPair (filters[2], blocks[2], filters[3], blocks[3]);
                }
                if (shortOne >= 0)
                {
                    const auto v = (size_t) shortOne;
                    const int done = size / 3;
                    auto& a = actual[shortOne];
                    filters[v].processBlock (a.cutoff.data() + n + done, a.resonance.data() + n + done,
                                             a.left.data() + n + done, a.right.data() + n + done, size - done);
                }
                n += size;
            }

            for (int v = 0; v < count; ++v)
            {
                SCOPED_TRACE (testing::Message()
                              << "filter " << v << ", AVX2 build " << avx2 << ", two pairs " << twoPairs);
                // Both builds and both groupings must equal the alone, baseline-build reference to
                // the bit.
                EXPECT_EQ (actual[v].left, expected[v].left);
                EXPECT_EQ (actual[v].right, expected[v].right);
            }
        }
}
} // namespace
