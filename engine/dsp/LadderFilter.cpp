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

float driveAmountFor (float decibels) noexcept
{
    return (std::exp2 (decibels * (log2Of10 / 20.0f)) - 1.0f) * 0.35f;
}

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

    channels = {};
}

void LadderFilter::reset() noexcept
{
    channels = {};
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
}

void LadderFilter::processSample (float& left, float& right) noexcept
{
    const Coefficients k { g, l, m, driveAmount.getNextValue(), feedback, outputScale * compensation.getNextValue() };

    left = processChannel (channels[0], left, k);
    right = processChannel (channels[1], right, k);

    if (! (std::isfinite (left) && std::isfinite (right)))
        recoverFromBlowUp (left, right);
}

void LadderFilter::recoverFromBlowUp (float& left, float& right) noexcept
{
    // Only a blown-up channel loses its state; the ramps are shared, so both channels see them land.
    if (! std::isfinite (left))
    {
        channels[0] = {};
        left = 0.0f;
    }
    if (! std::isfinite (right))
    {
        channels[1] = {};
        right = 0.0f;
    }
    driveAmount.snapToTarget();
    compensation.snapToTarget();
}

float LadderFilter::processChannel (Channel& c, float x, const Coefficients& k) noexcept
{
    if (! std::isfinite (x))
        x = 0.0f;

    // Soft saturation with slope drive + 1 at zero; at 0 dB the amount is exactly 0 and the input
    // passes untouched.
    if (k.drive > 1.0e-6f)
        x = (k.drive + 1.0f) * x / (k.drive * std::abs (x) + 1.0f);

    const float u = x - fastTanh (c.s4) * k.feedback;

    // Each stage: y[n] = g y[n-1] + (1 - g) (3/13 x[n-1] + 10/13 x[n]), unity gain at DC.
    const float s1 = k.g * c.s1 + k.l * c.s0 + k.m * u;
    const float s2 = k.g * c.s2 + k.l * c.s1 + k.m * s1;
    const float s3 = k.g * c.s3 + k.l * c.s2 + k.m * s2;
    const float s4 = k.g * c.s4 + k.l * c.s3 + k.m * s3;

    c.s0 = u;
    c.s1 = s1;
    c.s2 = s2;
    c.s3 = s3;
    c.s4 = s4;

    return s4 * k.outputGain;
}
} // namespace wrenfield
