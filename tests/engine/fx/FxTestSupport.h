#pragma once

// Signals, snapshots and a chunked render loop shared by the rack and unit tests.

#include "engine/ParameterLayout.h"
#include "engine/ParameterValues.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <functional>

namespace test
{
// Every parameter at its default: all three units bypassed, fxOrder 0.
inline wrenfield::ParameterSnapshot defaultSnapshot()
{
    wrenfield::ParameterValues values {};
    for (std::size_t i = 0; i < values.size(); ++i)
        values[i] = wrenfield::parameterSpecs[i].defaultValue;
    return wrenfield::makeSnapshot (values);
}

inline juce::AudioBuffer<float> silence (int numSamples, int numChannels = 2)
{
    juce::AudioBuffer<float> buffer (numChannels, numSamples);
    buffer.clear();
    return buffer;
}

// A unit impulse on both channels at one sample.
inline juce::AudioBuffer<float> impulse (int numSamples, int at, float amplitude = 1.0f)
{
    auto buffer = silence (numSamples);
    for (int channel = 0; channel < 2; ++channel)
        buffer.setSample (channel, at, amplitude);
    return buffer;
}

// Independent white noise per channel, +-amplitude, from a fixed seed.
inline juce::AudioBuffer<float> noise (int numSamples, float amplitude = 0.5f, juce::int64 seed = 1234)
{
    juce::Random random (seed);
    juce::AudioBuffer<float> buffer (2, numSamples);
    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < numSamples; ++i)
            buffer.setSample (channel, i, amplitude * (2.0f * random.nextFloat() - 1.0f));
    return buffer;
}

inline juce::AudioBuffer<float> constant (int numSamples, float value)
{
    juce::AudioBuffer<float> buffer (2, numSamples);
    for (int channel = 0; channel < 2; ++channel)
        juce::FloatVectorOperations::fill (buffer.getWritePointer (channel), value, numSamples);
    return buffer;
}

// Runs a unit over the input in place-processed chunks; beforeChunk (start sample) sets the
// parameters, as the rack does once per chunk-sized block.
template <typename Unit>
juce::AudioBuffer<float> renderUnit (Unit& unit, const juce::AudioBuffer<float>& input, int chunkSize,
                                     const std::function<void (int)>& beforeChunk)
{
    juce::AudioBuffer<float> output (input);
    for (int start = 0; start < output.getNumSamples(); start += chunkSize)
    {
        const int count = std::min (chunkSize, output.getNumSamples() - start);
        beforeChunk (start);
        unit.process (output, start, count);
    }
    return output;
}

inline bool bitIdentical (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
        return false;
    for (int channel = 0; channel < a.getNumChannels(); ++channel)
        if (std::memcmp (a.getReadPointer (channel), b.getReadPointer (channel),
                         sizeof (float) * (size_t) a.getNumSamples()) != 0)
            return false;
    return true;
}

inline float maxAbsDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b,
                               int start = 0, int end = -1)
{
    end = end < 0 ? a.getNumSamples() : end;
    float largest = 0.0f;
    for (int channel = 0; channel < 2; ++channel)
        for (int i = start; i < end; ++i)
            largest = std::max (largest, std::abs (a.getSample (channel, i) - b.getSample (channel, i)));
    return largest;
}
} // namespace test
