#include "engine/dsp/LadderFilter.h"

#include "engine/dsp/FastTanh.h"

#include <algorithm>
#include <cmath>

namespace wrenfield
{
namespace
{
constexpr float feedbackScale = 3.8f;
constexpr float outputScale = 1.2f;
constexpr float log2Of10 = 3.321928095f;

float driveAmountFor (float decibels) noexcept { return (std::exp2 (decibels * (log2Of10 / 20.0f)) - 1.0f) * 0.35f; }

float compensationFor (float amount) noexcept { return 1.0f + 1.5f * amount * amount; }

float limitCutoff (float hz, float ceilingHz) noexcept
{
    if (! std::isfinite (hz))
        return 1800.0f;
    return hz < 20.0f ? 20.0f : std::min (hz, ceilingHz);
}
} // namespace

LadderFilter::LadderFilter() noexcept
{
    minusTwoPiOverRate = -6.2831855f / static_cast<float> (sampleRate);
    updateCutoffCoefficients();
    feedback = resonance * feedbackScale;
}

void LadderFilter::prepare (double newSampleRate) noexcept
{
    sampleRate = std::isfinite (newSampleRate) && newSampleRate > 0.0 ? newSampleRate : 44100.0;
    cutoffCeilingHz = std::max (20.0f, std::min (20000.0f, 0.45f * static_cast<float> (sampleRate)));
    minusTwoPiOverRate = -6.2831855f / static_cast<float> (sampleRate);

    cutoffHz = limitCutoff (cutoffHz, cutoffCeilingHz);
    updateCutoffCoefficients();

    resonance = std::isfinite (resonance) ? std::clamp (resonance, 0.0f, 1.0f) : defaultResonance;
    feedback = resonance * feedbackScale;
    compensation.prepare (sampleRate, rampSeconds);
    compensation.snapTo (compensationFor (resonance));

    driveAmount.prepare (sampleRate, rampSeconds);
    driveAmount.snapTo (driveAmountFor (driveDb));

    s0 = s1 = s2 = s3 = s4 = {};
}

void LadderFilter::reset() noexcept
{
    s0 = s1 = s2 = s3 = s4 = {};
    driveAmount.snapToTarget();
    compensation.snapToTarget();
}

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

void LadderFilter::setDrive (float decibels) noexcept
{
    driveDb = std::isfinite (decibels) ? std::clamp (decibels, 0.0f, 18.0f) : defaultDriveDb;
    driveAmount.setTarget (driveAmountFor (driveDb));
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

    Lanes x { left, right };
    for (auto& v : x)
        v = std::isfinite (v) ? v : 0.0f;

    // Soft saturation with slope drive + 1 at zero; at 0 dB the amount is exactly 0 and the input
    // passes untouched.
    if (drive > 1.0e-6f)
        for (auto& v : x)
            v = (drive + 1.0f) * v / (drive * std::abs (v) + 1.0f);

    Lanes y;
    for (size_t ch = 0; ch < 2; ++ch)
    {
        // Each stage: y[n] = g y[n-1] + (1 - g) (3/13 x[n-1] + 10/13 x[n]), unity gain at DC.
        // Split into the part known from the previous sample and the part carried by this
        // sample's input u: only the latter waits on the feedback.
        const float a1 = g * s1[ch] + l * s0[ch];
        const float a2 = g * s2[ch] + l * s1[ch] + m * a1;
        const float a3 = g * s3[ch] + l * s2[ch] + m * a2;
        const float a4 = g * s4[ch] + l * s3[ch] + m * a3;

        const float limited = fastTanh (s4[ch]);
        const float u = x[ch] - limited * feedback;

        s0[ch] = u;
        s1[ch] = a1 + m * u;
        s2[ch] = a2 + m2 * u;
        s3[ch] = a3 + m3 * u;
        // The same as a4 + m^4 u, with the feedback's path to the last stage one step shorter.
        s4[ch] = (a4 + m4 * x[ch]) - m4Feedback * limited;
        y[ch] = s4[ch] * outputGain;
    }

    left = y[0];
    right = y[1];

    if (! (std::isfinite (left) && std::isfinite (right)))
        recoverFromBlowUp (left, right);
}

void LadderFilter::recoverFromBlowUp (float& left, float& right) noexcept
{
    // Only a blown-up channel loses its state; the ramps are shared, so both channels see them land.
    for (size_t ch = 0; ch < 2; ++ch)
    {
        float& sample = ch == 0 ? left : right;
        if (! std::isfinite (sample))
        {
            s0[ch] = s1[ch] = s2[ch] = s3[ch] = s4[ch] = 0.0f;
            sample = 0.0f;
        }
    }
    driveAmount.snapToTarget();
    compensation.snapToTarget();
}
} // namespace wrenfield
