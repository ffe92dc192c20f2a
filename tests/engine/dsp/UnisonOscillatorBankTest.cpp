/*
 * Tests UnisonOscillatorBank, which plays up to four detuned, panned copies of two oscillators for
 * one voice. It is checked against ReferenceBank, which restates the same behaviour with separate
 * PolyBlepOscillator objects and ramps. Performance scripts one note's events and per-sample
 * inputs. renderBySample and renderByBlock drive any bank through it, and the stereo output must
 * be bit-identical whether the bank runs its vector kernel or its scalar loop. Further tests read
 * each copy's pitch, pan and start phase from the spectrum, and check input clamping, glides,
 * reset, and that the bank's calls here do not allocate.
 */
#include "engine/dsp/PolyBlepOscillator.h"
#include "engine/dsp/UnisonOscillatorBank.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/Spectrum.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace
{
using namespace wrenfield;

constexpr double twoPi = juce::MathConstants<double>::twoPi;

// The bank as eight independent oscillators, one copy at a time, the way the maths reads. The bank
// computes the copies of each oscillator together and must give the very same samples.
class ReferenceBank
{
public:
    // Together with the note, voiceIndex only decides the pan polarity.
    explicit ReferenceBank (int index) : voiceIndex (index) {}

    void prepare (double rate)
    {
        for (int i = 0; i < 4; ++i)
        {
            osc1[i].prepare (rate);
            osc2[i].prepare (rate);
            // Detune and pan glides last floor(rate x 20 ms) samples: 882 at 44.1 kHz, 960 at 48
            // kHz and 1920 at 96 kHz.
            const int length = (int) std::floor (rate * 0.02);
            ratio[i].setRampLength (length);
            left[i].setRampLength (length);
            right[i].setRampLength (length);
        }
        reset();
    }

    // Leaves one copy with its ratio and gains snapped to 1, oscillator 1 at phase 0 and
    // oscillator 2 at phase 0.25. A bank that was only prepared sounds this way.
    void reset()
    {
        detune = 0.0f;
        spread = 0.0f;
        copies = 1;
        copyGain = 1.0f;
        for (int i = 0; i < 4; ++i)
        {
            osc1[i].reset (0.0);
            osc2[i].reset (0.25);
            ratio[i].snapTo (1.0);
            left[i].snapTo (1.0f);
            right[i].snapTo (1.0f);
        }
    }

    void noteOn (int note, int voices, float cents, float newSpread, const OscillatorShapes& shapes)
    {
        copies = std::clamp (voices, 1, 4);
        // Copies clamp to 1..4. An odd note + voiceIndex, such as note 61 on voice 0, mirrors the
        // pan table.
        polarity = (note + voiceIndex) % 2 != 0 ? -1.0f : 1.0f;
        detune = cents;
        spread = newSpread;
        // copies^-0.9 gives 1, 0.5359, 0.3720 and 0.2872 for one to four copies.
        copyGain = std::pow ((float) copies, -0.9f);
        // Start offsets per copy count, indexed by row copies - 1. Oscillator 2 adds 0.25, and
        // both are wrapped by subtracting the floor. With two copies, copy 0 starts oscillator 1
        // at 31/32 and oscillator 2 at 7/32.
        static const double phases[4][4] = { { 0.0 }, { -1.0 / 32, 1.0 / 32 }, { -1.0 / 12, 0.0, 1.0 / 12 },
                                             { -1.0 / 8, -1.0 / 24, 1.0 / 24, 1.0 / 8 } };
        for (int i = 0; i < 4; ++i)
        {
            // Copies beyond the count are restarted too, at offset 0, so all four oscillators hold
            // the new note's shapes.
            const double offset = i < copies ? phases[copies - 1][i] : 0.0;
            osc1[i].noteOn (offset - std::floor (offset), shapes.osc1Waveform, shapes.osc1PulseWidth);
            osc2[i].noteOn (offset + 0.25 - std::floor (offset + 0.25), shapes.osc2Waveform, shapes.osc2PulseWidth);
        }
        // A note start snaps ratios and gains to their targets, while setDetune and setSpread
        // glide to them.
        updateRatios (true);
        updateGains (true);
    }

    void setDetune (float cents)
    {
        // An unchanged value is ignored, so repeating a setting does not restart a glide.
        if (cents != detune)
        {
            detune = cents;
            updateRatios (false);
        }
    }

    void setSpread (float value)
    {
        if (value != spread)
        {
            spread = value;
            updateGains (false);
        }
    }

    void setOscillatorShapes (const OscillatorShapes& shapes)
    {
        // Only the sounding copies receive the new shapes and widths.
        for (int i = 0; i < copies; ++i)
        {
            osc1[i].setWaveform (shapes.osc1Waveform);
            osc1[i].setPulseWidth (shapes.osc1PulseWidth);
            osc2[i].setWaveform (shapes.osc2Waveform);
            osc2[i].setPulseWidth (shapes.osc2PulseWidth);
        }
    }

    StereoSample renderSample (double f1, double f2, float gain, float enable)
    {
        StereoSample out;
        for (int i = 0; i < copies; ++i)
        {
            // Each copy's ratio ramp advances one step per sample, and the step is applied to both
            // oscillators' frequencies.
            const double k = ratio[i].getNextValue();
            osc1[i].setFrequency (k * f1);
            osc2[i].setFrequency (k * f2);
            const float s2 = osc2[i].processSample();
            const float s1 = osc1[i].processSample();
            // The tests compare this output with the bank's by exact float equality, so the
            // grouping of these products and the order in which copies are summed decide whether
            // they pass.
            const float mono = (s2 * gain * enable + s1) * copyGain;
            out.left += left[i].getNextValue() * mono;
            out.right += right[i].getNextValue() * mono;
        }
        return out;
    }

private:
    void updateRatios (bool snap)
    {
        // Offsets are in units of the detune setting, indexed by row copies - 1. At 30 cents,
        // three copies sit at -30, 0 and +30 cents, and four at ±30 and ±18. The ratio is
        // 2^(offset x cents / 1200); for +30 cents that is about 1.0175.
        static const float offsets[4][4] = { { 0.0f }, { -0.5f, 0.5f }, { -1.0f, 0.0f, 1.0f }, { -1.0f, -0.6f, 0.6f, 1.0f } };
        for (int i = 0; i < copies; ++i)
        {
            const double r = std::pow (2.0, (double) offsets[copies - 1][i] * (double) detune / 1200.0);
            snap ? ratio[i].snapTo (r) : ratio[i].setTarget (r);
        }
    }

    void updateGains (bool snap)
    {
        static const float pans[4][4] = { { 0.0f }, { -1.0f, 1.0f }, { -1.0f, 0.0f, 1.0f }, { -1.0f, -1.0f / 3.0f, 1.0f / 3.0f, 1.0f } };
        for (int i = 0; i < copies; ++i)
        {
            // Pan is the table entry x spread x polarity, clamped to -1..1. The gains are sqrt(1 -
            // pan) and sqrt(1 + pan): 1 each at the centre, and 0 and about 1.414 at full pan.
            const float pan = std::clamp (pans[copies - 1][i] * spread * polarity, -1.0f, 1.0f);
            const float l = std::sqrt (std::max (0.0f, 1.0f - pan)), r = std::sqrt (std::max (0.0f, 1.0f + pan));
            snap ? left[i].snapTo (l) : left[i].setTarget (l);
            snap ? right[i].snapTo (r) : right[i].setTarget (r);
        }
    }

    PolyBlepOscillator osc1[4], osc2[4];
    // Ratios glide multiplicatively and pan gains glide linearly. Each array holds four copies,
    // but only the first copies of them are used.
    MultiplicativeRamp<double> ratio[4];
    LinearRamp<float> left[4], right[4];
    int voiceIndex, copies = 1;
    float polarity = 1.0f, detune = 0.0f, spread = 0.0f, copyGain = 1.0f;
};

// A note that exercises every path: gliding pitches, waveform and width changes (one in the middle
// of a crossfade, one while oscillator 1 is silent, one while only its sharp copies overflow to
// silence), detune and spread glides, out-of-range and non-finite frequencies, a reset and a
// second note.
struct Performance
{
    static constexpr int length = 16000;
    // These are the samples at which apply acts. renderByBlock ends each block before the next
    // one, because apply runs only at block starts, so a case added to apply without its sample
    // here would be skipped in block renders.
    static constexpr int eventSamples[] = { 0, 3000, 3100, 5000, 7000, 9400, 11000, 12500, 13000, 13500 };
    int copies;
    int note;
    bool sharedWaveform = false; // oscillator 2 always takes oscillator 1's waveform

    // The pitch rises 0.01 Hz per sample from 220 Hz, with three gaps: 0 Hz from 6900 to 7400, 1
    // MHz from 9000 to 9300, and 0.999 x the largest double from 9300 to 9700. In the last gap a
    // copy ratio above 1 makes k x f1 infinite, while flat copies stay finite.
    double osc1Hz (int s) const
    {
        if (s >= 6900 && s < 7400)
            return 0.0;
        if (s >= 9000 && s < 9300)
            return 1.0e6;
        if (s >= 9300 && s < 9700)
            return 0.999 * std::numeric_limits<double>::max();
        return 220.0 + 0.01 * s;
    }

    // Oscillator 2 runs at 1.5 x oscillator 1, except for NaN from 9000 to 9100.
    double osc2Hz (int s) const { return s >= 9000 && s < 9100 ? std::numeric_limits<double>::quiet_NaN() : osc1Hz (s) * 1.5; }
    float osc2Gain (int s) const { return 0.7f - 0.00002f * (float) s; }
    // Enable is 1 before sample 2000, falls by 0.005 per sample to reach 0 at 2200, stays 0, and
    // is 1 again after 12000. The gain falls linearly from 0.7 towards 0.38.
    float osc2Enable (int s) const { return s < 2000 ? 1.0f : std::max (0.0f, 1.0f - 0.005f * (float) (s - 2000)) + (s > 12000 ? 1.0f : 0.0f); }

    template <typename Bank>
    void apply (Bank& bank, int s) const
    {
        const auto shapes = [this] (OscillatorShapes chosen)
        {
            if (sharedWaveform)
                chosen.osc2Waveform = chosen.osc1Waveform;
            return chosen;
        };
        // The change at 3100 comes 100 samples after the one at 3000, inside the 5 ms crossfade at
        // every rate used (at least 220 samples). The note at 13500 follows the reset at 13000 and
        // uses 5 - copies copies, swapping 1 with 4 and 2 with 3.
        switch (s)
        {
            case 0: bank.noteOn (note, copies, 12.0f, 0.7f, shapes ({ waveforms::saw, 0.5f, waveforms::square, 0.3f })); break;
            case 3000: bank.setOscillatorShapes (shapes ({ waveforms::triangle, 0.5f, waveforms::pulse, 0.2f })); break;
            case 3100: bank.setOscillatorShapes (shapes ({ waveforms::sine, 0.4f, waveforms::pulse, 0.8f })); break;
            case 5000: bank.setDetune (30.0f); bank.setSpread (1.0f); break;
            case 7000: bank.setOscillatorShapes (shapes ({ waveforms::pulse, 0.1f, waveforms::saw, 0.8f })); break;
            case 9400: bank.setOscillatorShapes (shapes ({ waveforms::triangle, 0.1f, waveforms::saw, 0.8f })); break;
            case 11000: bank.setOscillatorShapes (shapes ({ waveforms::square, 0.1f, waveforms::triangle, 0.8f })); bank.setSpread (0.2f); break;
            case 12500: bank.setDetune (3.0f); break;
            case 13000: bank.reset(); break;
            case 13500: bank.noteOn (note + 1, 5 - copies, 20.0f, 1.0f, shapes ({ waveforms::pulse, 0.05f, waveforms::sine, 0.5f })); break;
            default: break;
        }
    }
};

struct Rendered
{
    std::vector<float> left, right;
};

template <typename Bank>
Rendered renderBySample (Bank& bank, const Performance& performance)
{
    Rendered out;
    for (int s = 0; s < Performance::length; ++s)
    {
        performance.apply (bank, s);
        const auto frame = bank.renderSample (performance.osc1Hz (s), performance.osc2Hz (s), performance.osc2Gain (s),
                                              performance.osc2Enable (s));
        out.left.push_back (frame.left);
        out.right.push_back (frame.right);
    }
    return out;
}

Rendered renderByBlock (UnisonOscillatorBank& bank, const Performance& performance, const std::vector<int>& blockSizes)
{
    // Each sample's inputs are precomputed, so a block reads exactly the values renderBySample
    // would pass. Block sizes cycle through blockSizes.
    std::vector<double> f1, f2;
    std::vector<float> gain, enable;
    for (int s = 0; s < Performance::length; ++s)
    {
        f1.push_back (performance.osc1Hz (s));
        f2.push_back (performance.osc2Hz (s));
        gain.push_back (performance.osc2Gain (s));
        enable.push_back (performance.osc2Enable (s));
    }

    Rendered out { std::vector<float> (Performance::length), std::vector<float> (Performance::length) };
    int s = 0;
    for (size_t block = 0; s < Performance::length; ++block)
    {
        // Events land between samples, so a block also ends at the next one.
        performance.apply (bank, s);
        int n = std::min (blockSizes[block % blockSizes.size()], Performance::length - s);
        for (const int event : Performance::eventSamples)
            if (event > s && event < s + n)
                n = event - s;

        bank.renderBlock (f1.data() + s, f2.data() + s, gain.data() + s, enable.data() + s, out.left.data() + s,
                          out.right.data() + s, n);
        s += n;
    }
    return out;
}

TEST (UnisonOscillatorBankTest, CopiesComputedTogetherMatchIndependentOscillators)
{
    for (const double rate : { 44100.0, 96000.0 })
        for (int copies = 1; copies <= 4; ++copies)
            for (const int voiceIndex : { 0, 3 })
            {
                SCOPED_TRACE (testing::Message() << "rate " << rate << ", copies " << copies << ", voice " << voiceIndex);
                // Note 60 with voices 0 and 3 gives both pan polarities.
                const Performance performance { copies, 60 };

                UnisonOscillatorBank bank (voiceIndex);
                ReferenceBank reference (voiceIndex);
                bank.prepare (rate);
                reference.prepare (rate);

                const auto actual = renderBySample (bank, performance);
                const auto expected = renderBySample (reference, performance);
                ASSERT_EQ (actual.left, expected.left);
                ASSERT_EQ (actual.right, expected.right);
            }
}

TEST (UnisonOscillatorBankTest, BlocksGiveTheSameSamplesAsSingleSamples)
{
    for (int copies = 1; copies <= 4; ++copies)
    {
        SCOPED_TRACE (copies);
        const Performance performance { copies, 61 };

        UnisonOscillatorBank bySample (2);
        bySample.prepare (48000.0);
        const auto expected = renderBySample (bySample, performance);

        // The patterns are a fixed 64, a mixed cycle that includes single samples, and 4096, where
        // only the event cuts split the note.
        for (const auto& blockSizes : std::vector<std::vector<int>> { { 64 }, { 1, 7, 64, 100, 3 }, { 4096 } })
        {
            UnisonOscillatorBank byBlock (2);
            byBlock.prepare (48000.0);
            const auto actual = renderByBlock (byBlock, performance, blockSizes);
            ASSERT_EQ (actual.left, expected.left);
            ASSERT_EQ (actual.right, expected.right);
        }
    }
}

// Processors with AVX2 run the copies through a vector kernel, others through the scalar loop.
// Both run here, sample by sample and in blocks, and must give the reference's very samples.
TEST (UnisonOscillatorBankTest, VectorKernelAndScalarLoopGiveTheSameSamples)
{
    UnisonOscillatorBank probe (0);
    // By default the vector kernel is in use exactly when the processor has AVX2. Disallowing it
    // and then preparing turns it off.
    EXPECT_EQ (probe.isUsingVectorKernel(), cpuSupportsAvx2());
    probe.setVectorKernelAllowed (false);
    probe.prepare (48000.0);
    EXPECT_FALSE (probe.isUsingVectorKernel());

    // With one waveform for both oscillators and at most two copies, the two run side by side.
    for (const bool vector : { true, false })
        for (int copies = 1; copies <= 4; ++copies)
            for (const double rate : { 44100.0, 96000.0 })
                for (const bool shared : { false, true })
                {
                    SCOPED_TRACE (testing::Message() << "vector " << vector << ", copies " << copies << ", rate " << rate
                                                     << ", shared waveform " << shared);
                    const Performance performance { copies, 62, shared };

                    ReferenceBank reference (1);
                    reference.prepare (rate);
                    const auto expected = renderBySample (reference, performance);

                    UnisonOscillatorBank bySample (1), byBlock (1);
                    // The setting is made before prepare. The check after prepare expects the
                    // vector kernel only where it is both allowed and supported.
                    for (auto* bank : { &bySample, &byBlock })
                    {
                        bank->setVectorKernelAllowed (vector);
                        bank->prepare (rate);
                        ASSERT_EQ (bank->isUsingVectorKernel(), vector && cpuSupportsAvx2());
                    }

                    const auto actual = renderBySample (bySample, performance);
                    ASSERT_EQ (actual.left, expected.left);
                    ASSERT_EQ (actual.right, expected.right);

                    const auto blocks = renderByBlock (byBlock, performance, { 64, 5, 33, 1, 200 });
                    ASSERT_EQ (blocks.left, expected.left);
                    ASSERT_EQ (blocks.right, expected.right);
                }

    // Pulses at the ends of their width range while the pitch climbs past the limit, where the
    // edges are held apart by the increment, and negative frequencies.
    for (const bool vector : { true, false })
    {
        ReferenceBank reference (2);
        UnisonOscillatorBank bank (2);
        bank.setVectorKernelAllowed (vector);
        reference.prepare (44100.0);
        bank.prepare (44100.0);
        for (const auto& shapes : { OscillatorShapes { waveforms::pulse, 0.95f, waveforms::pulse, 0.05f },
                                    OscillatorShapes { waveforms::triangle, 0.5f, waveforms::sine, 0.5f } })
        {
            reference.noteOn (60, 4, 25.0f, 1.0f, shapes);
            bank.noteOn (60, 4, 25.0f, 1.0f, shapes);
            for (int s = 0; s < 6000; ++s)
            {
                // The pitch doubles every 1000 samples, from 1000 Hz to 64 kHz, and passes 0.49 x
                // 44100 = 21609 Hz near sample 4433. Oscillator 2 runs at -f1 for the first 100 of
                // every 700 samples.
                const double f1 = 1000.0 * std::exp2 (s / 1000.0);
                const double f2 = s % 700 < 100 ? -f1 : f1 * 0.7;
                const auto expected = reference.renderSample (f1, f2, 0.8f, 1.0f);
                const auto actual = bank.renderSample (f1, f2, 0.8f, 1.0f);
                ASSERT_EQ (actual.left, expected.left) << "vector " << vector << ", sample " << s;
                ASSERT_EQ (actual.right, expected.right) << "vector " << vector << ", sample " << s;
            }
        }
    }
}

// Everything a bank renders with fixed inputs: oscillator 2 off unless asked for.
Rendered renderSteady (UnisonOscillatorBank& bank, int numSamples, double osc1Hz, double osc2Hz = 0.0,
                       float osc2Gain = 0.0f, float osc2Enable = 0.0f)
{
    Rendered out;
    for (int s = 0; s < numSamples; ++s)
    {
        const auto frame = bank.renderSample (osc1Hz, osc2Hz, osc2Gain, osc2Enable);
        out.left.push_back (frame.left);
        out.right.push_back (frame.right);
    }
    return out;
}

// std::remainder folds the difference into -pi..pi, so phases a whole turn apart compare as equal.
double wrappedDifference (double a, double b) { return std::remainder (a - b, twoPi); }

// Each copy sounds at its own detuned pitch, so with sines far enough apart its level in each
// channel and its start phase can be read off at its exact frequency.
TEST (UnisonOscillatorBankTest, CopiesFollowTheDetunePanAndStartPhaseTables)
{
    struct CopyRow { double detuneCents, pan, startPhase; };
    struct TableCase { int copies; float copyGain; std::vector<CopyRow> rows; };
    // copyGain is copies^-0.9, the cents are the offset table times 30, and the phases come from
    // the start-offset table.
    const TableCase cases[] = {
        { 1, 1.0f, { { 0.0, 0.0, 0.0 } } },
        { 2, 0.5358867f, { { -15.0, -1.0, -1.0 / 32 }, { 15.0, 1.0, 1.0 / 32 } } },
        { 3, 0.3720411f, { { -30.0, -1.0, -1.0 / 12 }, { 0.0, 0.0, 0.0 }, { 30.0, 1.0, 1.0 / 12 } } },
        { 4, 0.2871746f, { { -30.0, -1.0, -1.0 / 8 }, { -18.0, -1.0 / 3, -1.0 / 24 }, { 18.0, 1.0 / 3, 1.0 / 24 }, { 30.0, 1.0, 1.0 / 8 } } },
    };

    constexpr double rate = 48000.0, hz = 4000.0;
    constexpr int length = 1 << 16;
    const OscillatorShapes sines { waveforms::sine, 0.5f, waveforms::sine, 0.5f };

    for (const auto& c : cases)
        for (const int voiceIndex : { 0, 1 })
            for (const bool osc2 : { false, true })
            {
                SCOPED_TRACE (testing::Message() << c.copies << " copies, voice " << voiceIndex << (osc2 ? ", oscillator 2" : ""));
                UnisonOscillatorBank bank (voiceIndex);
                bank.prepare (rate);
                bank.noteOn (64, c.copies, 30.0f, 1.0f, sines);
                // Oscillator 1 at 0 Hz is silent, which leaves oscillator 2 alone.
                const auto out = osc2 ? renderSteady (bank, length, 0.0, hz, 1.0f, 1.0f) : renderSteady (bank, length, hz);

                const double polarity = voiceIndex % 2 == 0 ? 1.0 : -1.0; // note 64 is even
                for (const auto& row : c.rows)
                {
                    // The copies lie tens of Hz apart; 15 cents at 4000 Hz is about 4034.8 Hz,
                    // roughly 35 Hz away.
                    const double copyHz = hz * std::pow (2.0, row.detuneCents / 1200.0);
                    // 0.82 is the sine's peak level, the same value the oscillator's peak test
                    // expects.
                    const double level = 0.82 * c.copyGain;
                    EXPECT_NEAR (test::toneAmplitude (out.left, rate, copyHz), level * std::sqrt (1.0 - row.pan * polarity), 1.0e-4) << copyHz;
                    EXPECT_NEAR (test::toneAmplitude (out.right, rate, copyHz), level * std::sqrt (1.0 + row.pan * polarity), 1.0e-4) << copyHz;

                    // A sine starting at phase p has cosine phase 2 pi p - pi / 2 at sample 0.
                    const auto& channel = row.pan * polarity <= 0.0 ? out.left : out.right;
                    const double startPhase = row.startPhase + (osc2 ? 0.25 : 0.0);
                    const double measured = std::arg (test::tonePhasor (channel, rate, copyHz));
                    EXPECT_NEAR (wrappedDifference (measured, twoPi * startPhase - twoPi / 4.0), 0.0, 1.0e-3) << copyHz;
                }
            }
}

// Two copies at full spread and 30 cents: each side holds one copy, 15 cents flat on the left and
// sharp on the right, mirrored for an odd note + voice index.
TEST (UnisonOscillatorBankTest, TwoCopiesSplitLeftAndRightByPitch)
{
    const double flat = 440.0 * std::pow (2.0, -15.0 / 1200.0), sharp = 440.0 * std::pow (2.0, 15.0 / 1200.0);
    struct SideCase { int note, voiceIndex; double leftHz, rightHz; };
    // 60 + 0 and 61 + 1 are even, which puts the flat copy on the left; 61 + 0 and 60 + 5 are odd
    // and swap the sides.
    const SideCase cases[] = { { 60, 0, flat, sharp }, { 61, 1, flat, sharp }, { 61, 0, sharp, flat }, { 60, 5, sharp, flat } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "note " << c.note << ", voice " << c.voiceIndex);
        UnisonOscillatorBank bank (c.voiceIndex);
        bank.prepare (48000.0);
        bank.noteOn (c.note, 2, 30.0f, 1.0f, {});
        const auto out = renderSteady (bank, 48000, 440.0);
        EXPECT_NEAR (test::zeroCrossingFrequency (out.left, 48000.0), c.leftHz, 0.01);
        EXPECT_NEAR (test::zeroCrossingFrequency (out.right, 48000.0), c.rightHz, 0.01);
    }
}

TEST (UnisonOscillatorBankTest, OneCopyIgnoresDetuneAndSpread)
{
    UnisonOscillatorBank bank (0);
    bank.prepare (44100.0);
    // With one copy the offset is 0, the ratio stays 1 whatever the detune, pan is 0 whatever the
    // spread, copyGain is 1, and oscillator 2 is off. Both channels must therefore equal a lone
    // oscillator 1 started at phase 0.
    bank.noteOn (60, 1, 30.0f, 1.0f, { waveforms::pulse, 0.3f, waveforms::saw, 0.5f });
    const auto out = renderSteady (bank, 2000, 330.0);

    PolyBlepOscillator lone;
    lone.prepare (44100.0);
    lone.noteOn (0.0, waveforms::pulse, 0.3f);
    std::vector<float> expected;
    for (int s = 0; s < 2000; ++s)
    {
        lone.setFrequency (330.0);
        expected.push_back (lone.processSample());
    }

    EXPECT_EQ (out.left, expected);
    EXPECT_EQ (out.right, expected);
}

// Oscillator 2 enters at gain x enable, each held to 0..1, a meaningless value counting as 0.
TEST (UnisonOscillatorBankTest, OscillatorTwoFollowsItsGainAndEnable)
{
    const auto render = [] (float gain, float enable)
    {
        UnisonOscillatorBank bank (0);
        bank.prepare (48000.0);
        bank.noteOn (60, 3, 10.0f, 0.5f, { waveforms::saw, 0.5f, waveforms::square, 0.5f });
        // Oscillator 1 at 0 Hz is silent, so the left channel holds oscillator 2 alone.
        return renderSteady (bank, 1000, 0.0, 500.0, gain, enable).left;
    };

    const auto full = render (1.0f, 1.0f);
    ASSERT_GT (*std::max_element (full.begin(), full.end()), 0.5f);

    constexpr float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    struct GainCase { float gain, enable; double scale; };
    // Gain 2 clamps to 1 and enable -1 clamps to 0. A NaN gain and an infinite enable both count
    // as 0, so infinity does not clamp to 1.
    const GainCase cases[] = { { 0.5f, 1.0f, 0.5 }, { 1.0f, 0.25f, 0.25 }, { 2.0f, 1.0f, 1.0 }, { 1.0f, -1.0f, 0.0 },
                               { nan, 1.0f, 0.0 }, { 1.0f, inf, 0.0 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.gain << " x " << c.enable);
        const auto out = render (c.gain, c.enable);
        for (size_t s = 0; s < out.size(); ++s)
            ASSERT_NEAR (out[s], c.scale * full[s], 1.0e-6) << "sample " << s;
    }
}

TEST (UnisonOscillatorBankTest, NoteStartCleansItsInputs)
{
    const auto render = [] (int note, int copies, float cents, float spread)
    {
        UnisonOscillatorBank bank (0);
        bank.prepare (48000.0);
        bank.noteOn (note, copies, cents, spread, {});
        return renderSteady (bank, 500, 440.0);
    };

    struct CleanCase { int note, copies; float cents, spread; int cleanNote, cleanCopies; float cleanCents, cleanSpread; };
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    // Each case must sound like its cleaned settings: copies clamp to 1..4, cents to 0..30, spread
    // to 0..1, NaN cents and spread become 0, and notes clamp to 0..127. For note -3 the sides
    // depend on the clamp, because -3 + 0 is odd while the clamped 0 is even.
    const CleanCase cases[] = { { 60, 9, 10.0f, 0.5f, 60, 4, 10.0f, 0.5f }, { 60, 0, 10.0f, 0.5f, 60, 1, 10.0f, 0.5f },
                                { 60, 3, 99.0f, 7.0f, 60, 3, 30.0f, 1.0f }, { 60, 3, nan, nan, 60, 3, 0.0f, 0.0f },
                                { 60, 2, -5.0f, -1.0f, 60, 2, 0.0f, 0.0f }, { 131, 2, 20.0f, 1.0f, 127, 2, 20.0f, 1.0f },
                                { -3, 2, 20.0f, 1.0f, 0, 2, 20.0f, 1.0f } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.note << " " << c.copies << " " << c.cents << " " << c.spread);
        const auto out = render (c.note, c.copies, c.cents, c.spread);
        const auto clean = render (c.cleanNote, c.cleanCopies, c.cleanCents, c.cleanSpread);
        EXPECT_EQ (out.left, clean.left);
        EXPECT_EQ (out.right, clean.right);
    }
}

// A new spread glides the pan gains over floor (rate x 20 ms) samples and then plays exactly like
// a note started with that spread.
TEST (UnisonOscillatorBankTest, SpreadGlidesOverTwentyMilliseconds)
{
    for (const double rate : { 44100.0, 48000.0 })
    {
        SCOPED_TRACE (rate);
        UnisonOscillatorBank gliding (0), settled (0);
        for (auto* bank : { &gliding, &settled })
            bank->prepare (rate);
        gliding.noteOn (60, 4, 12.0f, 0.0f, {});
        settled.noteOn (60, 4, 12.0f, 1.0f, {});

        // floor(rate x 0.02) gives 882 samples at 44.1 kHz and 960 at 48 kHz.
        const int switchAt = 100, glide = (int) std::floor (rate * 0.02);
        auto a = renderSteady (gliding, switchAt, 440.0);
        gliding.setSpread (1.0f);
        // This repeat does not change the spread, so it must not restart the glide, which would
        // push its end past glideEnd.
        gliding.setSpread (1.0f);
        const auto rest = renderSteady (gliding, 2000, 440.0);
        a.left.insert (a.left.end(), rest.left.begin(), rest.left.end());
        const auto b = renderSteady (settled, switchAt + 2000, 440.0);

        // Sample switchAt takes the glide's first step, so sample switchAt + glide - 1 takes its
        // last step and is the first to equal the settled bank. The sample before it must still
        // differ. Only the left channel is compared.
        const auto glideEnd = (size_t) (switchAt + glide - 1);
        EXPECT_NE (a.left[glideEnd - 1], b.left[glideEnd - 1]);
        EXPECT_EQ (std::vector<float> (a.left.begin() + (long) glideEnd, a.left.end()),
                   std::vector<float> (b.left.begin() + (long) glideEnd, b.left.end()));
    }
}

TEST (UnisonOscillatorBankTest, ResetLeavesOneCentredCopyAtTheStartPhases)
{
    UnisonOscillatorBank played (1), fresh (1);
    played.prepare (48000.0);
    fresh.prepare (48000.0);
    played.noteOn (70, 4, 25.0f, 1.0f, {});
    played.setDetune (5.0f);
    renderSteady (played, 700, 300.0, 450.0, 1.0f, 1.0f);
    played.reset();

    // After reset, a bank that played a four-copy detuned note must match one that was only
    // prepared. With one centred copy left, left and right are equal.
    const auto a = renderSteady (played, 1000, 300.0, 450.0, 0.5f, 1.0f);
    const auto b = renderSteady (fresh, 1000, 300.0, 450.0, 0.5f, 1.0f);
    EXPECT_EQ (a.left, b.left);
    EXPECT_EQ (a.right, b.right);
    EXPECT_EQ (a.left, a.right);
}

TEST (UnisonOscillatorBankTest, AudioThreadCallsDoNotAllocate)
{
    UnisonOscillatorBank bank (0);
    bank.prepare (48000.0);
    std::vector<double> f1 (512, 220.0), f2 (512, 330.0);
    std::vector<float> gain (512, 0.5f), enable (512, 1.0f), left (512), right (512);

    // Allocations are counted from here to the end of the scope, after the buffers above already
    // exist. Every call that follows, including a prepare at a new rate, must allocate nothing.
    const test::ScopedAllocationCounter allocations;
    bank.noteOn (60, 4, 10.0f, 0.5f, { waveforms::pulse, 0.3f, waveforms::triangle, 0.5f });
    bank.setDetune (20.0f);
    bank.setSpread (1.0f);
    bank.setOscillatorShapes ({ waveforms::sine, 0.4f, waveforms::square, 0.5f });
    for (int s = 0; s < 512; ++s)
        bank.renderSample (220.0, 330.0, 0.5f, 1.0f);
    bank.renderBlock (f1.data(), f2.data(), gain.data(), enable.data(), left.data(), right.data(), 512);
    bank.reset();
    bank.prepare (96000.0);
    EXPECT_EQ (allocations.getCount(), 0u);
}
} // namespace
