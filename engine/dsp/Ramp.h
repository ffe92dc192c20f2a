#pragma once

// A parameter ramp for the DSP blocks: the framework's smoothed value, with ramp lengths counted
// as floor(rate x seconds) samples and a target that only moves when it really changes.

#include "engine/dsp/ApproximatelyEqual.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cmath>

namespace wrenfield
{
template <typename FloatType, typename SmoothingType = juce::ValueSmoothingTypes::Linear>
class Ramp
{
public:
    Ramp() = default;
    explicit Ramp (FloatType initialValue) noexcept { smoother.setCurrentAndTargetValue (initialValue); }

    // Ramp length floor(sampleRate x seconds); also snaps the value to its target.
    void prepare (double sampleRate, double seconds) noexcept
    {
        // Clamped before the conversion: an absurd rate must not overflow the int.
        const double samples = std::floor (sampleRate * seconds);
        setRampLength (std::isfinite (samples) ? static_cast<int> (std::clamp (samples, 0.0, 1.0e9)) : 0);
    }

    // Snaps to the target too, as every prepare must.
    void setRampLength (int numSamples) noexcept { smoother.reset (std::max (0, numSamples)); }

    // Starts a ramp from wherever the value stands; an unchanged target leaves a running ramp alone.
    void setTarget (FloatType newTarget) noexcept
    {
        if (approximatelyEqual (newTarget, smoother.getTargetValue()))
            return;
        smoother.setTargetValue (newTarget);
    }

    void snapTo (FloatType value) noexcept { smoother.setCurrentAndTargetValue (value); }
    void snapToTarget() noexcept { smoother.setCurrentAndTargetValue (smoother.getTargetValue()); }

    FloatType getNextValue() noexcept { return smoother.getNextValue(); }
    FloatType skip (int numSamples) noexcept { return smoother.skip (numSamples); }

    FloatType getCurrentValue() const noexcept { return smoother.getCurrentValue(); }
    FloatType getTargetValue() const noexcept { return smoother.getTargetValue(); }
    bool isRamping() const noexcept { return smoother.isSmoothing(); }

private:
    juce::SmoothedValue<FloatType, SmoothingType> smoother;
};

template <typename FloatType>
using LinearRamp = Ramp<FloatType, juce::ValueSmoothingTypes::Linear>;

template <typename FloatType>
using MultiplicativeRamp = Ramp<FloatType, juce::ValueSmoothingTypes::Multiplicative>;

// A ramp's next n values, for blocks that work a chunk at a time; a settled ramp keeps giving its
// target.
template <typename RampType, typename Value>
void fillFromRamp (RampType& ramp, Value* out, int n) noexcept
{
    if (ramp.isRamping())
    {
        for (int i = 0; i < n; ++i)
            out[i] = ramp.getNextValue();
    }
    else
    {
        std::fill (out, out + n, ramp.getTargetValue());
    }
}
} // namespace wrenfield
