#pragma once

// The master effects stage run on the summed voices once per block.
// Stand-in until the units land: it passes the signal through and honours reset requests.

#include "engine/ParameterValues.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>

namespace wrenfield
{
class EffectsRack
{
public:
    void prepare (double sampleRate, int maxBlockSize);
    void reset() noexcept;
    void requestReset() noexcept { resetRequested.store (true); }   // any thread
    void process (juce::AudioBuffer<float>& buffer, const ParameterSnapshot& snapshot, double bpm) noexcept;

private:
    std::atomic<bool> resetRequested { false };
};
} // namespace wrenfield
