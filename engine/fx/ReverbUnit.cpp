#include "engine/fx/ReverbUnit.h"

#include "engine/dsp/SafeValues.h"

#include <algorithm>
#include <cmath>

namespace wrenfield
{
ReverbUnit::ReverbUnit() { prepare (44100.0, 1); }

juce::Reverb::Parameters ReverbUnit::coreParameters (float roomSize, float damping) noexcept
{
    juce::Reverb::Parameters parameters;
    parameters.roomSize = roomSize;
    parameters.damping = damping;
    parameters.wetLevel = 0.33333334f;
    parameters.dryLevel = 0.0f;
    parameters.width = 1.0f;
    parameters.freezeMode = 0.0f;
    return parameters;
}

void ReverbUnit::prepare (double newSampleRate, int maxBlockSize)
{
    sampleRate = sanitiseSampleRate (newSampleRate);
    maxBlockSize = std::max (1, maxBlockSize);

    // Preparing snaps the core's own gain smoothing to the values set just before, so the core
    // never starts with its default dry level leaking into the wet signal.
    reverbCore.setParameters (coreParameters (0.55f, 0.55f));
    reverbCore.setEnabled (true);
    reverbCore.prepare ({ sampleRate, (juce::uint32) maxBlockSize, 2 });

    if (wetBuffer.getNumChannels() != 2 || wetBuffer.getNumSamples() != maxBlockSize)
        wetBuffer.setSize (2, maxBlockSize);

    lineLength = std::max ((int) std::ceil (maxPreDelaySeconds * sampleRate) + maxBlockSize + 4, 8);
    for (auto& line : preDelayLines)
        line.assign ((std::size_t) lineLength, 0.0f);

    preDelaySamples.prepare (sampleRate, 0.03);
    bypass.prepare (sampleRate);
    reset();
}

void ReverbUnit::reset() noexcept
{
    clear();
    preDelaySamples.snapTo (0.018 * sampleRate);
    bypass.reset();
}

void ReverbUnit::clear() noexcept
{
    reverbCore.reset();
    for (auto& line : preDelayLines)
        std::fill (line.begin(), line.end(), 0.0f);
    wetBuffer.clear();
    writePosition = 0;
    bypass.restartSilenceCount();
}

void ReverbUnit::setParameters (const ParameterSnapshot& snapshot) noexcept
{
    reverbCore.setParameters (coreParameters (limitOr (snapshot.reverbSize, 0.1f, 0.92f, 0.55f),
                                              limitOr (snapshot.reverbDamping, 0.0f, 1.0f, 0.55f)));

    const float preDelaySeconds = limitOr (snapshot.reverbPreDelay, 0.0f, (float) maxPreDelaySeconds, 0.018f);
    preDelaySamples.setTarget ((double) preDelaySeconds * sampleRate);

    // Starting empty: the pre-delay takes its time at once instead of gliding from the reset value.
    if (bypass.update (snapshot.reverbBypass >= 0.5f, limitOr (snapshot.reverbMix, 0.0f, 1.0f, 0.18f)))
        preDelaySamples.snapToTarget();
}

void ReverbUnit::process (juce::AudioBuffer<float>& buffer, int startSample, int numSamples) noexcept
{
    if (! bypass.isActive() || numSamples <= 0)
        return;

    float* channels[2] = { buffer.getWritePointer (0, startSample), buffer.getWritePointer (1, startSample) };
    float* wet[2] = { wetBuffer.getWritePointer (0), wetBuffer.getWritePointer (1) };
    const double maxPreDelay = maxPreDelaySeconds * sampleRate;

    for (int i = 0; i < numSamples; ++i)
    {
        const float ig = bypass.nextInputGain();
        const double p = juce::jlimit (0.0, maxPreDelay, preDelaySamples.getNextValue());

        double readPosition = (double) writePosition - p;
        if (readPosition < 0.0)
            readPosition += lineLength;
        const int readIndex = (int) readPosition;
        const int nextIndex = readIndex + 1 == lineLength ? 0 : readIndex + 1;
        const float fraction = (float) (readPosition - readIndex);

        for (int channel = 0; channel < 2; ++channel)
        {
            auto& line = preDelayLines[(std::size_t) channel];
            const float input = ig * channels[channel][i];
            line[(std::size_t) writePosition] = std::isfinite (input) ? input : 0.0f;
            wet[channel][i] = line[(std::size_t) readIndex]
                            + (line[(std::size_t) nextIndex] - line[(std::size_t) readIndex]) * fraction;
        }

        if (++writePosition == lineLength)
            writePosition = 0;
    }

    auto wetBlock = juce::dsp::AudioBlock<float> (wetBuffer).getSubBlock (0, (size_t) numSamples);
    reverbCore.process (juce::dsp::ProcessContextReplacing<float> (wetBlock));

    float chunkPeak = 0.0f;
    bool coreFailed = false;
    for (int i = 0; i < numSamples; ++i)
    {
        const auto gains = bypass.nextMixGains();

        for (int channel = 0; channel < 2; ++channel)
        {
            const float w = wet[channel][i];
            coreFailed = coreFailed || ! std::isfinite (w);
            const float out = gains.dry * channels[channel][i] + gains.wet * w;
            channels[channel][i] = std::isfinite (out) ? out : 0.0f;
            chunkPeak = std::max (chunkPeak, std::abs (w));
        }
    }

    // The core feeds back forever: one non-finite sample would silence it until the next reset.
    if (coreFailed)
        reverbCore.reset();

    if (bypass.endChunk (chunkPeak < silenceThreshold))
        clear();
}
} // namespace wrenfield
