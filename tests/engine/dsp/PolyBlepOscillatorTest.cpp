/*
 * Tests PolyBlepOscillator by rendering it one sample at a time and comparing the output with
 * exact expectations, with an unbandlimited waveform built in this file, or with spectral
 * measurements from the test helpers. Each render sets the frequency before every sample, so pitch
 * limits, silencing and crossfade timing apply from the very next sample. The cases cover
 * aliasing, peak levels, DC, pulse-width limits, frequency clamping against the rate, start-phase
 * wrapping, waveform crossfades and the mapping from choice values to waveform indices.
 */
#include "engine/dsp/PolyBlepOscillator.h"
#include "tests/support/Spectrum.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using namespace wrenfield;

// Because the frequency is set before every sample, a frequency change between two calls takes
// effect from the first sample of the next call.
std::vector<float> render (PolyBlepOscillator& osc, double hz, int numSamples)
{
    std::vector<float> out ((size_t) numSamples);
    for (auto& s : out)
    {
        osc.setFrequency (hz);
        s = osc.processSample();
    }
    return out;
}

std::vector<float> renderShape (int shape, double hz, double sampleRate, int numSamples, float width = 0.5f)
{
    PolyBlepOscillator osc;
    osc.prepare (sampleRate);
    osc.noteOn (0.0, shape, width);
    return render (osc, hz, numSamples);
}

// A phase accumulator stepping hz / sampleRate per sample, using the oscillator's levels. For
// width 0.3 the pulse's high side is (1 + 0.4) / 1.4 x 0.6 = 0.6 and its low side is (-1 + 0.4) /
// 1.4 x 0.6 = -0.257, which are the levels the peak test expects.
std::vector<float> renderNaive (int shape, double hz, double sampleRate, int numSamples, double width = 0.5)
{
    std::vector<float> out ((size_t) numSamples);
    double p = 0.0;
    const double dt = hz / sampleRate;
    for (auto& s : out)
    {
        double v = 0.0;
        switch (shape)
        {
            case waveforms::saw: v = 2.0 * p - 1.0; break;
            case waveforms::triangle: v = 1.0 - 4.0 * std::abs (p - 0.5); break;
            case waveforms::square: v = (p < 0.5 ? 1.0 : -1.0) * 0.6; break;
            case waveforms::sine: v = std::sin (juce::MathConstants<double>::twoPi * p) * 0.82; break;
            // Subtracting 2 x width - 1 removes the mean, because width x (2 - 2 width) + (1 -
            // width) x (-2 width) is 0 for any width.
            default: v = ((p < width ? 1.0 : -1.0) - (2.0 * width - 1.0)) / (2.0 * std::max (width, 1.0 - width)) * 0.6; break;
        }
        s = (float) v;
        p += dt;
        if (p >= 1.0)
            p -= 1.0;
    }
    return out;
}

// Strongest component between the harmonics, relative to the fundamental, 2^17 samples at 48 kHz.
// The fundamentals sit off-bin and away from divisors of the rate, so aliases land between the
// harmonics. Each bound is a few dB above what the oscillator measures; the naive waveform must be
// clearly worse, so a wrong residual sign or a missing half-cycle residual fails.
TEST (PolyBlepOscillatorTest, AliasingStaysWellBelowTheNaiveWaveform)
{
    // boundDb is an absolute ceiling relative to the fundamental. The second check also demands at
    // least 5 dB less than the naive waveform at the same shape, width and pitch.
    struct AliasCase { int shape; float width; double hz; double boundDb; };
    const AliasCase cases[] = {
        { waveforms::saw, 0.5f, 440.0, -44.0 },      { waveforms::saw, 0.5f, 1001.7, -37.0 },
        { waveforms::saw, 0.5f, 2002.9, -31.5 },     { waveforms::saw, 0.5f, 4003.3, -24.5 },
        { waveforms::square, 0.5f, 440.0, -44.0 },   { waveforms::square, 0.5f, 1001.7, -38.0 },
        { waveforms::square, 0.5f, 4003.3, -24.5 },  { waveforms::pulse, 0.3f, 440.0, -42.0 },
        { waveforms::pulse, 0.3f, 1001.7, -36.0 },   { waveforms::pulse, 0.3f, 4003.3, -29.0 },
        { waveforms::triangle, 0.5f, 440.0, -74.0 }, { waveforms::triangle, 0.5f, 1001.7, -61.0 },
        { waveforms::triangle, 0.5f, 4003.3, -36.0 },
    };

    constexpr double rate = 48000.0;
    constexpr int length = 1 << 17;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "waveform " << c.shape << " at " << c.hz << " Hz");
        const double measured = test::strongestNonHarmonicDb (renderShape (c.shape, c.hz, rate, length, c.width), rate, c.hz);
        const double naive = test::strongestNonHarmonicDb (renderNaive (c.shape, c.hz, rate, length, c.width), rate, c.hz);
        EXPECT_LT (measured, c.boundDb);
        EXPECT_LT (measured, naive - 5.0);
    }
}

TEST (PolyBlepOscillatorTest, SineIsCleanAtEveryPitch)
{
    for (const double hz : { 440.0, 1001.7, 4003.3, 15013.1 })
    {
        SCOPED_TRACE (hz);
        // Only an absolute bound is used here. It must hold even at 15013.1 Hz, nearly a third of
        // the rate.
        EXPECT_LT (test::strongestNonHarmonicDb (renderShape (waveforms::sine, hz, 48000.0, 1 << 17), 48000.0, hz), -88.0);
    }
}

// Peaks once the triangle's integrator has settled; the leak bends its ramps a little.
TEST (PolyBlepOscillatorTest, WaveformsReachTheirPeakLevels)
{
    struct PeakCase { int shape; float width; double hz; double top, bottom, tolerance; };
    const PeakCase cases[] = {
        { waveforms::saw, 0.5f, 220.0, 1.0, -1.0, 0.01 },
        { waveforms::square, 0.5f, 220.0, 0.6, -0.6, 0.01 },
        { waveforms::sine, 0.5f, 220.0, 0.82, -0.82, 0.001 },
        { waveforms::pulse, 0.3f, 220.0, 0.6, -0.257, 0.01 },
        { waveforms::pulse, 0.7f, 220.0, 0.257, -0.6, 0.01 },
        { waveforms::triangle, 0.5f, 220.0, 0.98, -0.98, 0.01 },
        { waveforms::triangle, 0.5f, 5000.0, 0.92, -0.92, 0.01 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "waveform " << c.shape << " at " << c.hz << " Hz");
        const auto out = renderShape (c.shape, c.hz, 44100.0, 44100, c.width);
        // The output lasts one second at 44.1 kHz, and only its second half is measured. The pulse
        // rows mirror each other: width 0.7 swaps the two levels of width 0.3.
        const auto settled = std::vector<float> (out.begin() + 22050, out.end());
        EXPECT_NEAR (*std::max_element (settled.begin(), settled.end()), c.top, c.tolerance);
        EXPECT_NEAR (*std::min_element (settled.begin(), settled.end()), c.bottom, c.tolerance);
    }
}

TEST (PolyBlepOscillatorTest, PulseCarriesNoDcAndEqualsTheSquareAtHalfWidth)
{
    for (const float width : { 0.05f, 0.3f, 0.5f, 0.8f })
    {
        SCOPED_TRACE (width);
        // 441 Hz at 44.1 kHz: exactly 100 samples per cycle, so the mean covers whole cycles.
        const auto out = renderShape (waveforms::pulse, 441.0, 44100.0, 44100, width);
        double sum = 0.0;
        for (const auto s : out)
            sum += s;
        // The mean covers 441 whole cycles. With the naive levels, width 0.05 gives 5 samples at
        // 0.6 and 95 samples near -0.0316, and these sum to 0.
        EXPECT_NEAR (sum / (double) out.size(), 0.0, 1.0e-4);
    }

    // This is exact equality: at width 0.5 the pulse must give bit-identical samples to the
    // square.
    EXPECT_EQ (renderShape (waveforms::pulse, 1001.7, 48000.0, 4800, 0.5f),
               renderShape (waveforms::square, 1001.7, 48000.0, 4800));
}

// At 5 kHz and 44.1 kHz one increment is 0.113, so the narrowest width the pulse allows is 0.113.
TEST (PolyBlepOscillatorTest, PulseWidthStaysAnIncrementAwayFromTheEnds)
{
    const double hz = 5000.0, rate = 44100.0;
    // The width passed is hz / rate = 0.1134 itself. Widths of 0.05 and 0.01 must clamp to it,
    // while 0.2 lies inside the range and must sound different.
    const auto narrowest = renderShape (waveforms::pulse, hz, rate, 2000, (float) (hz / rate));
    EXPECT_EQ (renderShape (waveforms::pulse, hz, rate, 2000, 0.05f), narrowest);
    EXPECT_EQ (renderShape (waveforms::pulse, hz, rate, 2000, 0.01f), narrowest);
    EXPECT_NE (renderShape (waveforms::pulse, hz, rate, 2000, 0.2f), narrowest);
    // Both 0.99 and 0.95 lie above 1 - 0.1134 = 0.8866, so both clamp to the same upper width.
    EXPECT_EQ (renderShape (waveforms::pulse, hz, rate, 2000, 0.99f), renderShape (waveforms::pulse, hz, rate, 2000, 0.95f));
}

// A frequency of 0 (or a meaningless one) silences the oscillator without moving its phase, so
// the tone resumes exactly where it stopped.
TEST (PolyBlepOscillatorTest, SilentFrequenciesFreezeThePhase)
{
    // The interrupted render must equal the first 200 and the last 200 of these 400 samples, so
    // the 150 silent samples may not move the phase at all.
    const auto uninterrupted = renderShape (waveforms::triangle, 440.0, 48000.0, 400);

    for (const double silent : { 0.0, -440.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity() })
    {
        SCOPED_TRACE (silent);
        PolyBlepOscillator osc;
        osc.prepare (48000.0);
        osc.noteOn (0.0, waveforms::triangle, 0.5f);
        const auto before = render (osc, 440.0, 200);
        EXPECT_EQ (render (osc, silent, 150), std::vector<float> (150, 0.0f));
        const auto after = render (osc, 440.0, 200);

        EXPECT_EQ (before, std::vector<float> (uninterrupted.begin(), uninterrupted.begin() + 200));
        EXPECT_EQ (after, std::vector<float> (uninterrupted.begin() + 200, uninterrupted.end()));
    }
}

TEST (PolyBlepOscillatorTest, FrequencyIsHeldBelowHalfTheRate)
{
    // The ceiling is 0.49 x 48000 = 23520 Hz. A request for 30000 Hz must clamp to it exactly,
    // while 23040 Hz lies below it and must sound different.
    const auto atLimit = renderShape (waveforms::saw, 0.49 * 48000.0, 48000.0, 1000);
    EXPECT_EQ (renderShape (waveforms::saw, 30000.0, 48000.0, 1000), atLimit);
    EXPECT_NE (renderShape (waveforms::saw, 0.48 * 48000.0, 48000.0, 1000), atLimit);

    // A new rate limits the frequency already set; a meaningless rate counts as 44.1 kHz.
    PolyBlepOscillator osc;
    osc.prepare (96000.0);
    osc.noteOn (0.0, waveforms::saw, 0.5f);
    osc.setFrequency (30000.0);
    // Under 96 kHz the ceiling of 47040 Hz let 30000 Hz through. A NaN rate becomes 44100, and the
    // frequency already held must now clamp to 21609 Hz without setFrequency being called again.
    osc.prepare (std::numeric_limits<double>::quiet_NaN());
    std::vector<float> out;
    for (int s = 0; s < 1000; ++s)
        out.push_back (osc.processSample());
    EXPECT_EQ (out, renderShape (waveforms::saw, 0.49 * 44100.0, 44100.0, 1000));
}

TEST (PolyBlepOscillatorTest, StartPhaseIsWrappedIntoOneCycle)
{
    const auto startAt = [] (double phase)
    {
        PolyBlepOscillator osc;
        osc.prepare (48000.0);
        osc.noteOn (phase, waveforms::sine, 0.5f);
        return render (osc, 1000.0, 100);
    };

    // Phases a whole cycle apart must give identical samples: -0.25 wraps to 0.75, 3.5 wraps to
    // 0.5, and NaN counts as 0.
    EXPECT_EQ (startAt (-0.25), startAt (0.75));
    EXPECT_EQ (startAt (3.5), startAt (0.5));
    EXPECT_EQ (startAt (std::numeric_limits<double>::quiet_NaN()), startAt (0.0));
    // In double precision -1e-20 + 1 is exactly 1.0, so subtracting the floor alone would leave
    // the phase at 1.0, yet the oscillator must land on 0.
    EXPECT_EQ (startAt (-1.0e-20), startAt (0.0)); // rounds to a whole cycle
}

// A waveform change mixes the old and the new shape with linear weights over 5 ms, then plays the
// new shape alone, sample for sample as if it had always played it.
TEST (PolyBlepOscillatorTest, WaveformChangeCrossfadesOverFiveMilliseconds)
{
    struct FadeCase { int from, to; double hz, rate; int switchAt; };
    const FadeCase cases[] = {
        { waveforms::sine, waveforms::triangle, 100.0, 48000.0, 120 }, // at the sine's crest
        { waveforms::saw, waveforms::square, 440.0, 44100.0, 333 },
        { waveforms::square, waveforms::pulse, 1001.7, 96000.0, 1000 },
        { waveforms::pulse, waveforms::sine, 250.0, 48000.0, 10 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.from << " to " << c.to << " at " << c.rate);
        const int length = 4000;
        // Both shapes are rendered from phase 0 at the same pitch, so the new shape must continue
        // from the phase the old one had reached.
        const auto from = renderShape (c.from, c.hz, c.rate, length, 0.3f);
        const auto to = renderShape (c.to, c.hz, c.rate, length, 0.3f);

        PolyBlepOscillator osc;
        osc.prepare (c.rate);
        osc.noteOn (0.0, c.from, 0.3f);
        auto out = render (osc, c.hz, c.switchAt);
        osc.setWaveform (c.to);
        const auto rest = render (osc, c.hz, length - c.switchAt);
        out.insert (out.end(), rest.begin(), rest.end());

        // The fade lasts 5 ms in whole samples: 240 at 48 kHz, 220 at 44.1 kHz (220.5 floored) and
        // 480 at 96 kHz.
        const int fadeLength = (int) std::floor (c.rate * 0.005);
        for (int n = 0; n < length - c.switchAt; ++n)
        {
            const auto s = (size_t) (c.switchAt + n);
            // The first sample after the switch already has weight 1 / fadeLength. Sample
            // fadeLength - 1 would have weight 1, so from there on the output must equal the new
            // shape exactly. At 48 kHz, for example, samples 239 onward are the triangle alone.
            if (n < fadeLength - 1)
            {
                const double w = (n + 1) / (double) fadeLength;
                ASSERT_NEAR (out[s], w * to[s] + (1.0 - w) * from[s], 1.0e-5) << "sample " << n << " of the fade";
            }
            else
            {
                ASSERT_EQ (out[s], to[s]) << "sample " << n << " after the switch";
            }
        }

        // steadyStep is the largest sample-to-sample step of either shape playing alone. The
        // switch window, up to one sample past the fade, must not jump by more than that.
        const double steadyStep = std::max (test::largestStep (from, 1, (size_t) length), test::largestStep (to, 1, (size_t) length));
        EXPECT_LE (test::largestStep (out, (size_t) c.switchAt, (size_t) (c.switchAt + fadeLength + 1)), steadyStep);
    }
}

TEST (PolyBlepOscillatorTest, SettingTheSameWaveformAgainChangesNothing)
{
    PolyBlepOscillator osc;
    osc.prepare (48000.0);
    osc.noteOn (0.0, waveforms::sine, 0.5f);
    auto out = render (osc, 300.0, 100);
    osc.setWaveform (waveforms::sine);
    const auto rest = render (osc, 300.0, 900);
    out.insert (out.end(), rest.begin(), rest.end());
    // Setting the current shape again must neither start a crossfade nor touch the phase.
    EXPECT_EQ (out, renderShape (waveforms::sine, 300.0, 48000.0, 1000));
}

TEST (PolyBlepOscillatorTest, ChoiceValuesMapToWaveforms)
{
    struct IndexCase { float value; int expected; };
    // Values round to the nearest index and clamp to 0..4: 1.49 gives 1, 2.5 gives 3 and 9 gives
    // 4. NaN and infinity both give 0, so infinity does not clamp to the top.
    const IndexCase cases[] = { { 0.0f, 0 }, { 1.49f, 1 }, { 2.5f, 3 }, { 3.6f, 4 }, { 9.0f, 4 }, { -0.4f, 0 },
                                { -3.0f, 0 }, { std::numeric_limits<float>::quiet_NaN(), 0 },
                                { std::numeric_limits<float>::infinity(), 0 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.value);
        EXPECT_EQ (toWaveformIndex (c.value), c.expected);
    }
}
} // namespace
