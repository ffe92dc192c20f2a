#pragma once

// The voice's resonant low-pass for both stereo channels: four one-pole stages with an added zero,
// tanh-limited feedback from the last stage, a soft-clipping input drive and an output gain that
// grows with the resonance. Both channels always share cutoff, resonance and drive, so they share
// one coefficient and one pair of ramps and are filtered together in the lanes of one vector; two
// voices' filters can fill all four lanes.

#include "engine/dsp/FastTanh.h"
#include "engine/dsp/FloatLanes.h"
#include "engine/dsp/Ramp.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

namespace wrenfield
{
class LadderFilter
{
public:
    LadderFilter() noexcept;

    // All functions: audio thread only (prepare also from the voice's sample-rate change).
    void prepare (double newSampleRate) noexcept;
    void reset() noexcept; // clears both channels; settings survive

    inline void setCutoff (float hz) noexcept;        // 20 Hz .. min(20 kHz, 0.45 x rate), at once
    inline void setResonance (float amount) noexcept; // 0..1; the output gain follows over 20 ms
    void setDrive (float decibels) noexcept;          // 0..18 dB, ramped over 20 ms

    // Filters one sample of each channel in place. A non-finite input counts as silence; a
    // channel whose result is not finite is cleared and yields 0.
    inline void processSample (float& left, float& right) noexcept;

    // The same as, for each sample i: setCutoff (cutoffHz[i]), setResonance (resonance[i]),
    // processSample (left[i], right[i]). The coefficients are worked out ahead of the filtering,
    // so the filter's state stays in registers while it runs.
    void processBlock (const float* cutoffHz, const float* resonance, float* left, float* right,
                       int numSamples) noexcept;

    // One filter's share of processPair: what processBlock takes.
    struct Block
    {
        const float* cutoffHz;
        const float* resonance;
        float* left;
        float* right;
        int numSamples;
    };

    // Audio thread. The same as a.processBlock (blockA) and b.processBlock (blockB), with the two
    // filters side by side: a's channels in two lanes of each vector and b's in the other two, so
    // one pass does the work of both.
    static void processPair (LadderFilter& a, const Block& blockA, LadderFilter& b, const Block& blockB) noexcept;

    // Audio thread. processPair (a, b) and then processPair (c, d), with the two pairs' samples
    // interleaved: each sample waits on the one before through the feedback, and the other pair's
    // work fills that wait.
    static void processTwoPairs (LadderFilter& a, const Block& blockA, LadderFilter& b, const Block& blockB,
                                 LadderFilter& c, const Block& blockC, LadderFilter& d,
                                 const Block& blockD) noexcept;

    // Any thread before playback. processBlock runs an AVX2 build where the processor has it (the
    // default); turning it off runs the baseline build, which gives the same samples.
    void setVectorKernelAllowed (bool allowed) noexcept;
    bool isUsingVectorKernel() const noexcept { return useAvx2Build; }

private:
    // Signal state, lane 0 left and lane 1 right, worked on together; lanes 2 and 3 stay 0.
    struct State
    {
        FloatLanes s0 { 0.0f };                                       // the first stage's input one sample ago
        FloatLanes s1 { 0.0f }, s2 { 0.0f }, s3 { 0.0f }, s4 { 0.0f }; // the four stage outputs
    };

    // One sample of every lane; y = the output before its finite check. g is the stages' pole
    // (exp (-2 pi cutoff / rate)) for each lane; the drive, feedback and output gain are one float
    // for all lanes, or one value per lane.
    template <typename Setting>
    static inline FloatLanes step (State& state, FloatLanes x, FloatLanes g, Setting drive, Setting feedback,
                                   Setting outputGain) noexcept;

    // The block work, inlined into the baseline and the AVX2 build alike.
    __attribute__ ((always_inline)) inline void processBlockWith (const float* cutoffHz, const float* resonance,
                                                                  float* left, float* right, int numSamples) noexcept;
    template <bool settled>
    __attribute__ ((always_inline)) inline void filterRun (State& st, const float* poles,
                                                           const float* resonanceValues, float* left, float* right,
                                                           int numSamples) noexcept;
    void processBlockAvx2 (const float* cutoffHz, const float* resonance, float* left, float* right,
                           int numSamples) noexcept;
    __attribute__ ((always_inline)) static inline void processPairWith (LadderFilter& a, const Block& blockA,
                                                                        LadderFilter& b, const Block& blockB) noexcept;
    template <bool settled>
    __attribute__ ((always_inline)) static inline void pairRun (LadderFilter& a, LadderFilter& b, State& st,
                                                                const float* polesA, const float* polesB,
                                                                const Block& blockA, const Block& blockB, int start,
                                                                int numSamples) noexcept;
    static void processPairAvx2 (LadderFilter& a, const Block& blockA, LadderFilter& b, const Block& blockB) noexcept;

    // One settled run of a pair: its state, settings and the poles of its samples.
    struct PairRun
    {
        LadderFilter& a;
        LadderFilter& b;
        const Block& blockA;
        const Block& blockB;
        const float* polesA;
        const float* polesB;
        State st;
    };
    __attribute__ ((always_inline)) static inline void
        processTwoPairsWith (LadderFilter& a, const Block& blockA, LadderFilter& b, const Block& blockB,
                             LadderFilter& c, const Block& blockC, LadderFilter& d, const Block& blockD) noexcept;
    __attribute__ ((always_inline)) static inline void twoSettledRuns (PairRun& first, PairRun& second, int start,
                                                                       int numSamples) noexcept;
    __attribute__ ((always_inline)) static inline void settledPairStep (PairRun& run, FloatLanes drive,
                                                                        FloatLanes feedback, FloatLanes gain, int k,
                                                                        int i) noexcept;
    static void processTwoPairsAvx2 (LadderFilter& a, const Block& blockA, LadderFilter& b, const Block& blockB,
                                     LadderFilter& c, const Block& blockC, LadderFilter& d,
                                     const Block& blockD) noexcept;

    // Sets the run's first resonance; true when the drive, feedback and output gain then hold for
    // the whole run.
    bool holdsSettingsFor (const float* resonanceValues, int numSamples) noexcept;

    // Two filters' states in one vector each (a in lanes 0 and 1, b in 2 and 3), and back.
    __attribute__ ((always_inline)) static inline State joinStates (const State& a, const State& b) noexcept;
    __attribute__ ((always_inline)) static inline State lowerLanes (const State& st, const State& own) noexcept;
    __attribute__ ((always_inline)) static inline State upperLanes (const State& st, const State& own) noexcept;

    static float limitCutoff (float hz, float ceilingHz) noexcept
    {
        if (! std::isfinite (hz))
            return defaultCutoffHz;
        return hz < 20.0f ? 20.0f : std::min (hz, ceilingHz);
    }

    static float compensationFor (float amount) noexcept { return 1.0f + 1.5f * amount * amount; }

    void recoverFromBlowUp (float& left, float& right) noexcept;

    static constexpr float feedbackScale = 3.8f;
    static constexpr float outputScale = 1.2f;

    static constexpr float defaultCutoffHz = 1800.0f;
    static constexpr float defaultResonance = 0.18f;
    static constexpr float defaultDriveDb = 3.0f;
    static constexpr double rampSeconds = 0.02; // double: 0.02f x 44100 floors to 881

    // Settings, kept across reset() and prepare().
    double sampleRate = 44100.0;
    float cutoffCeilingHz = 19845.0f;
    float cutoffHz = defaultCutoffHz;
    float resonance = defaultResonance;
    float driveDb = defaultDriveDb;

    // Derived in the setters.
    float minusTwoPiOverRate = 0.0f;
    float pole = 0.0f; // g = exp (-2 pi cutoff / rate), shared by the four stages
    float feedback = 0.0f;
    LinearRamp<float> driveAmount { 0.0f };  // soft-clip amount, 0 at 0 dB
    LinearRamp<float> compensation { 1.0f }; // output gain factor 1 + 1.5 x resonance^2

    State state;
    bool useAvx2Build = false;
};

void LadderFilter::setCutoff (float hz) noexcept
{
    const float limited = limitCutoff (hz, cutoffCeilingHz);
    if (limited == cutoffHz)
        return;

    cutoffHz = limited;
    pole = std::exp (cutoffHz * minusTwoPiOverRate);
}

void LadderFilter::setResonance (float amount) noexcept
{
    resonance = std::isfinite (amount) ? std::clamp (amount, 0.0f, 1.0f) : defaultResonance;
    feedback = resonance * feedbackScale;
    compensation.setTarget (compensationFor (resonance));
}

template <typename Setting>
FloatLanes LadderFilter::step (State& st, FloatLanes x, FloatLanes g, Setting drive, Setting feedback,
                               Setting outputGain) noexcept
{
    // How this sample's input reaches each stage: the weights 3/13 and 10/13 of (1 - g), and the
    // powers of the latter.
    const FloatLanes l = (1.0f - g) * 0.23076923f;
    const FloatLanes m = (1.0f - g) * 0.7692308f;
    const FloatLanes m2 = m * m;
    const FloatLanes m3 = m2 * m;
    const FloatLanes m4 = m2 * m2;

    const FloatLanes m4Feedback = m4 * feedback;
    x = select (isFiniteMask (x), x, 0.0f);

    // Soft saturation with slope drive + 1 at zero; at 0 dB the amount is exactly 0 and the input
    // passes untouched.
    if constexpr (std::is_same_v<Setting, float>)
    {
        if (drive > 1.0e-6f)
            x = (drive + 1.0f) * x / (drive * absoluteOf (x) + 1.0f);
    }
    else
    {
        x = select (aboveMask (drive, 1.0e-6f), (drive + 1.0f) * x / (drive * absoluteOf (x) + 1.0f), x);
    }

    // Each stage: y[n] = g y[n-1] + (1 - g) (3/13 x[n-1] + 10/13 x[n]), unity gain at DC.
    // Split into the part known from the previous sample and the part carried by this sample's
    // input u: only the latter waits on the feedback.
    const FloatLanes a1 = g * st.s1 + l * st.s0;
    const FloatLanes a2 = g * st.s2 + l * st.s1 + m * a1;
    const FloatLanes a3 = g * st.s3 + l * st.s2 + m * a2;
    const FloatLanes a4 = g * st.s4 + l * st.s3 + m * a3;

    const FloatLanes limited = fastTanhOf (st.s4);
    const FloatLanes u = x - limited * feedback;

    st.s0 = u;
    st.s1 = a1 + m * u;
    st.s2 = a2 + m2 * u;
    st.s3 = a3 + m3 * u;
    // The same as a4 + m^4 u, with the feedback's path to the last stage one step shorter.
    st.s4 = (a4 + m4 * x) - m4Feedback * limited;
    return st.s4 * outputGain;
}

void LadderFilter::processSample (float& left, float& right) noexcept
{
    const float drive = driveAmount.getNextValue();
    const float outputGain = outputScale * compensation.getNextValue();
    const FloatLanes y = step (state, FloatLanes (left, right, 0.0f, 0.0f), pole, drive, feedback, outputGain);

    left = y[0];
    right = y[1];

    if (! (std::isfinite (left) && std::isfinite (right)))
        recoverFromBlowUp (left, right);
}
} // namespace wrenfield
