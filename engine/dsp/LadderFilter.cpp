#include "engine/dsp/LadderFilter.h"

#include "engine/dsp/CpuFeatures.h"

#include <algorithm>
#include <array>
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
    setVectorKernelAllowed (true);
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

    state = {};
}

void LadderFilter::reset() noexcept
{
    state = {};
    driveAmount.snapToTarget();
    compensation.snapToTarget();
}

void LadderFilter::setDrive (float decibels) noexcept
{
    driveDb = std::isfinite (decibels) ? std::clamp (decibels, 0.0f, 18.0f) : defaultDriveDb;
    driveAmount.setTarget (driveAmountFor (driveDb));
}

void LadderFilter::setVectorKernelAllowed (bool allowed) noexcept
{
    useAvx2Build = allowed && WRENFIELD_HAS_AVX2_BUILD && cpuSupportsAvx2();
}

void LadderFilter::processBlock (const float* cutoffValues, const float* resonanceValues, float* left,
                                 float* right, int numSamples) noexcept
{
#if WRENFIELD_HAS_AVX2_BUILD
    if (useAvx2Build)
    {
        processBlockAvx2 (cutoffValues, resonanceValues, left, right, numSamples);
        return;
    }
#endif
    processBlockWith (cutoffValues, resonanceValues, left, right, numSamples);
}

#if WRENFIELD_HAS_AVX2_BUILD
// The same source built for AVX2: three-operand instructions and broadcasts from memory, the same
// operations in the same order.
WRENFIELD_TARGET_AVX2 void LadderFilter::processBlockAvx2 (const float* cutoffValues, const float* resonanceValues,
                                                         float* left, float* right, int numSamples) noexcept
{
    processBlockWith (cutoffValues, resonanceValues, left, right, numSamples);
}
#endif

void LadderFilter::processBlockWith (const float* cutoffValues, const float* resonanceValues, float* left,
                                     float* right, int numSamples) noexcept
{
    constexpr int chunk = 64;
    std::array<LaneCoefficients, chunk> perSample;

    for (int start = 0; start < numSamples; start += chunk)
    {
        const int n = std::min (chunk, numSamples - start);

        // Only a cutoff that really moves costs an exponential.
        for (int i = 0; i < n; ++i)
        {
            setCutoff (cutoffValues[start + i]);
            perSample[(size_t) i] = coefficients;
        }

        // The same resonance set again changes nothing; with it and both ramps still, the drive,
        // feedback and output gain hold for the whole run.
        setResonance (resonanceValues[start]);
        const bool settled = ! driveAmount.isRamping() && ! compensation.isRamping()
                          && std::all_of (resonanceValues + start, resonanceValues + start + n,
                                          [first = resonanceValues[start]] (float r) { return r == first; });

        State st = state;
        if (settled)
            filterRun<true> (st, perSample.data(), resonanceValues + start, left + start, right + start, n);
        else
            filterRun<false> (st, perSample.data(), resonanceValues + start, left + start, right + start, n);
        state = st;
    }
}

template <bool settled>
void LadderFilter::filterRun (State& st, const LaneCoefficients* perSample, const float* resonanceValues, float* left,
                              float* right, int numSamples) noexcept
{
    float drive = driveAmount.getTargetValue();
    float outputGain = outputScale * compensation.getTargetValue();

    for (int i = 0; i < numSamples; ++i)
    {
        if constexpr (! settled)
        {
            if (i > 0 && ! (resonanceValues[i] == resonanceValues[i - 1]))
                setResonance (resonanceValues[i]);
            drive = driveAmount.getNextValue();
            outputGain = outputScale * compensation.getNextValue();
        }

        const FloatLanes y = step (st, FloatLanes (left[i], right[i], 0.0f, 0.0f), perSample[i], drive, feedback,
                                   outputGain);
        left[i] = y[0];
        right[i] = y[1];

        if ((finiteLaneBits (y) & 3) != 3)
        {
            state = st;
            recoverFromBlowUp (left[i], right[i]);
            st = state;
            if constexpr (settled)
            {
                // The ramps were at their targets already, so the values hold.
                drive = driveAmount.getTargetValue();
                outputGain = outputScale * compensation.getTargetValue();
            }
        }
    }
}

void LadderFilter::recoverFromBlowUp (float& left, float& right) noexcept
{
    // Only a blown-up channel loses its state; the ramps are shared, so both channels see them land.
    for (int ch = 0; ch < 2; ++ch)
    {
        float& sample = ch == 0 ? left : right;
        if (! std::isfinite (sample))
        {
            for (auto* lanes : { &state.s0, &state.s1, &state.s2, &state.s3, &state.s4 })
                lanes->v[ch] = 0.0f;
            sample = 0.0f;
        }
    }
    driveAmount.snapToTarget();
    compensation.snapToTarget();
}
} // namespace wrenfield
