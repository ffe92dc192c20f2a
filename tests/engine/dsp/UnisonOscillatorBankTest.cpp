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
    explicit ReferenceBank (int index) : voiceIndex (index) {}

    void prepare (double rate)
    {
        for (int i = 0; i < 4; ++i)
        {
            osc1[i].prepare (rate);
            osc2[i].prepare (rate);
            const int length = (int) std::floor (rate * 0.02);
            ratio[i].setRampLength (length);
            left[i].setRampLength (length);
            right[i].setRampLength (length);
        }
        reset();
    }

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
        polarity = (note + voiceIndex) % 2 != 0 ? -1.0f : 1.0f;
        detune = cents;
        spread = newSpread;
        copyGain = std::pow ((float) copies, -0.9f);
        static const double phases[4][4] = { { 0.0 }, { -1.0 / 32, 1.0 / 32 }, { -1.0 / 12, 0.0, 1.0 / 12 },
                                             { -1.0 / 8, -1.0 / 24, 1.0 / 24, 1.0 / 8 } };
        for (int i = 0; i < 4; ++i)
        {
            const double offset = i < copies ? phases[copies - 1][i] : 0.0;
            osc1[i].noteOn (offset - std::floor (offset), shapes.osc1Waveform, shapes.osc1PulseWidth);
            osc2[i].noteOn (offset + 0.25 - std::floor (offset + 0.25), shapes.osc2Waveform, shapes.osc2PulseWidth);
        }
        updateRatios (true);
        updateGains (true);
    }

    void setDetune (float cents)
    {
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
            const double k = ratio[i].getNextValue();
            osc1[i].setFrequency (k * f1);
            osc2[i].setFrequency (k * f2);
            const float s2 = osc2[i].processSample();
            const float s1 = osc1[i].processSample();
            const float mono = (s2 * gain * enable + s1) * copyGain;
            out.left += left[i].getNextValue() * mono;
            out.right += right[i].getNextValue() * mono;
        }
        return out;
    }

private:
    void updateRatios (bool snap)
    {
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
            const float pan = std::clamp (pans[copies - 1][i] * spread * polarity, -1.0f, 1.0f);
            const float l = std::sqrt (std::max (0.0f, 1.0f - pan)), r = std::sqrt (std::max (0.0f, 1.0f + pan));
            snap ? left[i].snapTo (l) : left[i].setTarget (l);
            snap ? right[i].snapTo (r) : right[i].setTarget (r);
        }
    }

    PolyBlepOscillator osc1[4], osc2[4];
    MultiplicativeRamp<double> ratio[4];
    LinearRamp<float> left[4], right[4];
    int voiceIndex, copies = 1;
    float polarity = 1.0f, detune = 0.0f, spread = 0.0f, copyGain = 1.0f;
};

// A note that exercises every path: gliding pitches, waveform and width changes (one in the middle
// of a crossfade, one while oscillator 1 is silent), detune and spread glides, an out-of-range and
// a non-finite frequency, a reset and a second note.
struct Performance
{
    static constexpr int length = 16000;
    static constexpr int eventSamples[] = { 0, 3000, 3100, 5000, 7000, 11000, 12500, 13000, 13500 };
    int copies;
    int note;

    double osc1Hz (int s) const
    {
        if (s >= 6900 && s < 7400)
            return 0.0;
        if (s >= 9000 && s < 9300)
            return 1.0e6;
        return 220.0 + 0.01 * s;
    }

    double osc2Hz (int s) const { return s >= 9000 && s < 9100 ? std::numeric_limits<double>::quiet_NaN() : osc1Hz (s) * 1.5; }
    float osc2Gain (int s) const { return 0.7f - 0.00002f * (float) s; }
    float osc2Enable (int s) const { return s < 2000 ? 1.0f : std::max (0.0f, 1.0f - 0.005f * (float) (s - 2000)) + (s > 12000 ? 1.0f : 0.0f); }

    template <typename Bank>
    void apply (Bank& bank, int s) const
    {
        switch (s)
        {
            case 0: bank.noteOn (note, copies, 12.0f, 0.7f, { waveforms::saw, 0.5f, waveforms::square, 0.3f }); break;
            case 3000: bank.setOscillatorShapes ({ waveforms::triangle, 0.5f, waveforms::pulse, 0.2f }); break;
            case 3100: bank.setOscillatorShapes ({ waveforms::sine, 0.4f, waveforms::pulse, 0.8f }); break;
            case 5000: bank.setDetune (30.0f); bank.setSpread (1.0f); break;
            case 7000: bank.setOscillatorShapes ({ waveforms::pulse, 0.1f, waveforms::saw, 0.8f }); break;
            case 11000: bank.setOscillatorShapes ({ waveforms::square, 0.1f, waveforms::triangle, 0.8f }); bank.setSpread (0.2f); break;
            case 12500: bank.setDetune (3.0f); break;
            case 13000: bank.reset(); break;
            case 13500: bank.noteOn (note + 1, 5 - copies, 20.0f, 1.0f, { waveforms::pulse, 0.05f, waveforms::sine, 0.5f }); break;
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
} // namespace
