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

private:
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
    float g = 0.0f, l = 0.0f, m = 0.0f;
    float m2 = 0.0f, m3 = 0.0f, m4 = 0.0f; // powers of m: how this sample's input reaches each stage
    float feedback = 0.0f;
    LinearRamp<float> driveAmount { 0.0f };  // soft-clip amount, 0 at 0 dB
    LinearRamp<float> compensation { 1.0f }; // output gain factor 1 + 1.5 x resonance^2

    // Signal state, lane 0 left and lane 1 right, worked on together; lanes 2 and 3 stay 0.
    FloatLanes s0;                 // the first stage's input one sample ago
    FloatLanes s1, s2, s3, s4;     // the four stage outputs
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
    g = std::exp (cutoffHz * minusTwoPiOverRate);
    l = (1.0f - g) * 0.23076923f;
    m = (1.0f - g) * 0.7692308f;
    m2 = m * m;
    m3 = m2 * m;
    m4 = m2 * m2;
}

void LadderFilter::processSample (float& left, float& right) noexcept
{
    const float drive = driveAmount.getNextValue();
    const float outputGain = outputScale * compensation.getNextValue();
    const float m4Feedback = m4 * feedback;

    FloatLanes x (left, right, 0.0f, 0.0f);
    x = select (isFiniteMask (x), x, 0.0f);

    // Soft saturation with slope drive + 1 at zero; at 0 dB the amount is exactly 0 and the input
    // passes untouched.
    if (drive > 1.0e-6f)
        x = (drive + 1.0f) * x / (drive * absoluteOf (x) + 1.0f);

    // Each stage: y[n] = g y[n-1] + (1 - g) (3/13 x[n-1] + 10/13 x[n]), unity gain at DC.
    // Split into the part known from the previous sample and the part carried by this sample's
    // input u: only the latter waits on the feedback.
    const FloatLanes a1 = g * s1 + l * s0;
    const FloatLanes a2 = g * s2 + l * s1 + m * a1;
    const FloatLanes a3 = g * s3 + l * s2 + m * a2;
    const FloatLanes a4 = g * s4 + l * s3 + m * a3;

    const FloatLanes limited = fastTanhOf (s4);
    const FloatLanes u = x - limited * feedback;

    s0 = u;
    s1 = a1 + m * u;
    s2 = a2 + m2 * u;
    s3 = a3 + m3 * u;
    // The same as a4 + m^4 u, with the feedback's path to the last stage one step shorter.
    s4 = (a4 + m4 * x) - m4Feedback * limited;
    const FloatLanes y = s4 * outputGain;

    left = y[0];
    right = y[1];

    if (! (std::isfinite (left) && std::isfinite (right)))
        recoverFromBlowUp (left, right);
}
} // namespace wrenfield
