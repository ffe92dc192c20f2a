#pragma once

// Whether every sample of a buffer is finite: header-only, so the host tests, which build their own
// framework, can use it too.

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>

namespace test
{
inline bool allFinite (const juce::AudioBuffer<float>& buffer)
{
    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (! std::isfinite (buffer.getSample (channel, i)))
                return false;
    return true;
}
} // namespace test
