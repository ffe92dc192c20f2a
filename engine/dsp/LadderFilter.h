#pragma once

// The voice's resonant low-pass for both stereo channels: four one-pole stages with an added zero,
// tanh-limited feedback from the last stage, a soft-clipping input drive and an output gain that
// grows with the resonance. Both channels always share cutoff, resonance and drive, so they share
// one coefficient and one pair of ramps and are filtered in one call.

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

    // The per-sample calls are inline, so the voice's loop holds the whole filter.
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

    // Any thread before playback. processBlock runs an AVX2 build where the processor has it (the
    // default); turning it off runs the baseline build, which gives the same samples.
    void setVectorKernelAllowed (bool allowed) noexcept;
    bool isUsingVectorKernel() const noexcept { return useAvx2Build; }

private:
    // What the cutoff sets: the pole and the input's weights into the stages.
    struct Coefficients
    {
        float g = 0.0f, l = 0.0f, m = 0.0f;
        float m2 = 0.0f, m3 = 0.0f, m4 = 0.0f; // powers of m: how this sample's input reaches each stage
    };

    // The same, one value in every lane, as the per-sample step takes them.
    struct LaneCoefficients
    {
        FloatLanes g, l, m, m2, m3, m4;

        LaneCoefficients() = default;
        LaneCoefficients (const Coefficients& c) noexcept :
            g (c.g), l (c.l), m (c.m), m2 (c.m2), m3 (c.m3), m4 (c.m4)
        {
        }

        // a's values in lanes 0 and 1, b's in lanes 2 and 3.
        LaneCoefficients (const Coefficients& a, const Coefficients& b) noexcept :
            g (a.g, a.g, b.g, b.g), l (a.l, a.l, b.l, b.l), m (a.m, a.m, b.m, b.m), m2 (a.m2, a.m2, b.m2, b.m2),
            m3 (a.m3, a.m3, b.m3, b.m3), m4 (a.m4, a.m4, b.m4, b.m4)
        {
        }
    };

    // Signal state, lane 0 left and lane 1 right, worked on together; lanes 2 and 3 stay 0.
    struct State
    {
        FloatLanes s0 { 0.0f };                                       // the first stage's input one sample ago
        FloatLanes s1 { 0.0f }, s2 { 0.0f }, s3 { 0.0f }, s4 { 0.0f }; // the four stage outputs
    };

    // One sample of every lane; y = the output before its finite check. The drive, feedback and
    // output gain are one float for all lanes, or one value per lane.
    template <typename Setting>
    static inline FloatLanes step (State& state, FloatLanes x, const LaneCoefficients& c, Setting drive,
                                   Setting feedback, Setting outputGain) noexcept;
    // The block's work, inlined into both builds.
    __attribute__ ((always_inline)) inline void processBlockWith (const float* cutoffHz, const float* resonance,
                                                                  float* left, float* right, int numSamples) noexcept;
    template <bool settled>
    __attribute__ ((always_inline)) inline void filterRun (State& st, const LaneCoefficients* perSample,
                                                           const float* resonanceValues, float* left, float* right,
                                                           int numSamples) noexcept;
    void processBlockAvx2 (const float* cutoffHz, const float* resonance, float* left, float* right,
                           int numSamples) noexcept;
    __attribute__ ((always_inline)) static inline void processPairWith (LadderFilter& a, const Block& blockA,
                                                                        LadderFilter& b, const Block& blockB) noexcept;
    template <bool settled>
    __attribute__ ((always_inline)) static inline void pairRun (LadderFilter& a, LadderFilter& b, State& st,
                                                                const LaneCoefficients* perSample,
                                                                const Block& blockA, const Block& blockB, int start,
                                                                int numSamples) noexcept;
    static void processPairAvx2 (LadderFilter& a, const Block& blockA, LadderFilter& b, const Block& blockB) noexcept;
    bool holdsSettingsFor (const float* resonanceValues, int numSamples) noexcept;
    __attribute__ ((always_inline)) static inline State joinStates (const State& a, const State& b) noexcept;
    __attribute__ ((always_inline)) static inline State lowerLanes (const State& st) noexcept;
    __attribute__ ((always_inline)) static inline State upperLanes (const State& st) noexcept;

    static float limitCutoff (float hz, float ceilingHz) noexcept
    {
        if (! std::isfinite (hz))
            return defaultCutoffHz;
        return hz < 20.0f ? 20.0f : std::min (hz, ceilingHz);
    }

    static float compensationFor (float amount) noexcept { return 1.0f + 1.5f * amount * amount; }

    inline void updateCutoffCoefficients() noexcept;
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
    Coefficients coefficients;
    float feedback = 0.0f;
    LinearRamp<float> driveAmount { 0.0f };  // soft-clip amount, 0 at 0 dB
    LinearRamp<float> compensation { 1.0f }; // output gain factor 1 + 1.5 x resonance^2

    State state;
    bool useAvx2Build;
};

void LadderFilter::setCutoff (float hz) noexcept
{
    const float limited = limitCutoff (hz, cutoffCeilingHz);
    if (limited == cutoffHz)
        return;

    cutoffHz = limited;
    updateCutoffCoefficients();
}

void LadderFilter::setResonance (float amount) noexcept
{
    resonance = std::isfinite (amount) ? std::clamp (amount, 0.0f, 1.0f) : defaultResonance;
    feedback = resonance * feedbackScale;
    compensation.setTarget (compensationFor (resonance));
}

void LadderFilter::updateCutoffCoefficients() noexcept
{
    auto& c = coefficients;
    c.g = std::exp (cutoffHz * minusTwoPiOverRate);
    c.l = (1.0f - c.g) * 0.23076923f;
    c.m = (1.0f - c.g) * 0.7692308f;
    c.m2 = c.m * c.m;
    c.m3 = c.m2 * c.m;
    c.m4 = c.m2 * c.m2;
}

template <typename Setting>
FloatLanes LadderFilter::step (State& st, FloatLanes x, const LaneCoefficients& c, Setting drive, Setting feedback,
                               Setting outputGain) noexcept
{
    const FloatLanes m4Feedback = c.m4 * feedback;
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
    const FloatLanes a1 = c.g * st.s1 + c.l * st.s0;
    const FloatLanes a2 = c.g * st.s2 + c.l * st.s1 + c.m * a1;
    const FloatLanes a3 = c.g * st.s3 + c.l * st.s2 + c.m * a2;
    const FloatLanes a4 = c.g * st.s4 + c.l * st.s3 + c.m * a3;

    const FloatLanes limited = fastTanhOf (st.s4);
    const FloatLanes u = x - limited * feedback;

    st.s0 = u;
    st.s1 = a1 + c.m * u;
    st.s2 = a2 + c.m2 * u;
    st.s3 = a3 + c.m3 * u;
    // The same as a4 + m^4 u, with the feedback's path to the last stage one step shorter.
    st.s4 = (a4 + c.m4 * x) - m4Feedback * limited;
    return st.s4 * outputGain;
}

void LadderFilter::processSample (float& left, float& right) noexcept
{
    const float drive = driveAmount.getNextValue();
    const float outputGain = outputScale * compensation.getNextValue();
    const FloatLanes y = step (state, FloatLanes (left, right, 0.0f, 0.0f), LaneCoefficients (coefficients), drive,
                               feedback, outputGain);

    left = y[0];
    right = y[1];

    if (! (std::isfinite (left) && std::isfinite (right)))
        recoverFromBlowUp (left, right);
}
} // namespace wrenfield
