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

    quietSamplesBeforeCoreReset = (int) std::ceil (quietSecondsBeforeCoreReset * sampleRate);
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
    quietSamples = quietSamplesBeforeCoreReset;   // an empty core has nothing left to flush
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

    // The largest input to the unit or to its core. A NaN input drops out of the maximum, as it
    // enters the line as 0 and leaves the mix as 0.
    float inputPeak = 0.0f;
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
            const float x = channels[channel][i];
            const float input = ig * x;
            line[(std::size_t) writePosition] = std::isfinite (input) ? input : 0.0f;
            const float delayed = line[(std::size_t) readIndex]
                                + (line[(std::size_t) nextIndex] - line[(std::size_t) readIndex]) * fraction;
            wet[channel][i] = delayed;
            inputPeak = std::max (std::max (inputPeak, std::abs (delayed)), std::abs (x));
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

    if (inputPeak == 0.0f && chunkPeak < silenceThreshold)
        silenceTail (channels, numSamples);
    else
        quietSamples = 0;

    if (bypass.endChunk (chunkPeak < silenceThreshold))
        clear();
}

// The core rounds its comb and all-pass states to a fixed grid (its denormal guard adds and
// subtracts 0.1), and with silent input the rounding keeps a few steps of that grid circulating
// in every comb for ever: a limit cycle far below the threshold that never reaches zero. Below
// the threshold nothing audible is lost by sending exact zeros at once; once the core has stayed
// quiet long enough to hold only that cycle, it is cleared, so the next input finds it as a reset
// leaves it.
void ReverbUnit::silenceTail (float* const* channels, int numSamples) noexcept
{
    for (int channel = 0; channel < 2; ++channel)
        std::fill (channels[channel], channels[channel] + numSamples, 0.0f);

    if (quietSamples >= quietSamplesBeforeCoreReset)
        return;

    quietSamples += numSamples;
    if (quietSamples >= quietSamplesBeforeCoreReset)
        reverbCore.reset();
}
} // namespace wrenfield
