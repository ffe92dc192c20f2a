#include "engine/dsp/LadderFilter.h"

#include <algorithm>
#include <cmath>

namespace wrenfield
{
namespace
{
constexpr float log2Of10 = 3.321928095f;

float driveAmountFor (float decibels) noexcept { return (std::exp2 (decibels * (log2Of10 / 20.0f)) - 1.0f) * 0.35f; }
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

void LadderFilter::setDrive (float decibels) noexcept
{
    driveDb = std::isfinite (decibels) ? std::clamp (decibels, 0.0f, 18.0f) : defaultDriveDb;
    driveAmount.setTarget (driveAmountFor (driveDb));
}

void LadderFilter::recoverFromBlowUp (float& left, float& right) noexcept
{
    // Only a blown-up channel loses its state; the ramps are shared, so both channels see them land.
    for (int ch = 0; ch < 2; ++ch)
    {
        float& sample = ch == 0 ? left : right;
        if (! std::isfinite (sample))
        {
            for (auto* state : { &s0, &s1, &s2, &s3, &s4 })
                state->v[ch] = 0.0f;
            sample = 0.0f;
        }
    }
    driveAmount.snapToTarget();
    compensation.snapToTarget();
}
} // namespace wrenfield
