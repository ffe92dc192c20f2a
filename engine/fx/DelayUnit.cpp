/*
 * Runs a stereo feedback delay with a one-pole lowpass in the loop. computeDelaySeconds turns a
 * free time, or a tempo and a division, into seconds. setParameters moves the glide targets for
 * delay length, feedback and tone, and passes bypass and mix to the bypass helper. process reads
 * each delayed sample by linear interpolation, filters it, writes feedback plus input, and blends
 * wet with dry. It tracks how long the audible tail lasts, so the lines are cleared once
 * everything is silent.
 */
#include "engine/fx/DelayUnit.h"

#include "engine/dsp/SafeValues.h"

#include <algorithm>
#include <cmath>

namespace wrenfield
{
namespace
{
// Beats per delaySyncDivision choice: 1/4, 1/8 D, 1/8, 1/8 T, 1/16 D, 1/16, 1/16 T.
constexpr double beatsPerDivision[] = { 1.0, 0.75, 0.5, 1.0 / 3.0, 0.375, 0.25, 1.0 / 6.0 };
} // namespace

// With sync on at 120 bpm and division 2, the result is 0.5 s × 0.5 = 0.25 s; at 90 bpm with
// division 1, it is about 0.667 × 0.75 = 0.5 s. A division of 7.4 rounds and clamps to 6, and a
// non-finite result falls back to 0.375 s.
double computeDelaySeconds (float delaySync, float delayTimeSeconds, float delaySyncDivision, double bpm) noexcept
{
    const double tempo = std::isfinite (bpm) ? juce::jlimit (20.0, 400.0, bpm) : 120.0;
    const float division = std::isfinite (delaySyncDivision) ? delaySyncDivision : 1.0f;
    const int index = (int) juce::jlimit (0.0f, 6.0f, std::round (division));

    const double seconds = delaySync >= 0.5f ? (60.0 / tempo) * beatsPerDivision[index] : (double) delayTimeSeconds;
    return std::isfinite (seconds) ? juce::jlimit (0.01, 3.0, seconds) : 0.375;
}

DelayUnit::DelayUnit() { prepare (44100.0, 1); }

void DelayUnit::prepare (double newSampleRate, int maxBlockSize)
{
    sampleRate = sanitiseSampleRate (newSampleRate);

    // The line holds the longest delay plus one block plus 4 samples, with a minimum of 8, so the
    // read position never catches the write position.
    lineLength = std::max ((int) std::ceil (maxDelaySeconds * sampleRate) + std::max (maxBlockSize, 1) + 4, 8);
    for (auto& line : lines)
        line.assign ((std::size_t) lineLength, 0.0f);

    // The glides last 40 ms for the delay time, 20 ms for feedback and 30 ms for the tone.
    delaySamples.prepare (sampleRate, 0.04);
    feedback.prepare (sampleRate, 0.02);
    toneCoefficient.prepare (sampleRate, 0.03);
    bypass.prepare (sampleRate);
    reset();
}

void DelayUnit::reset() noexcept
{
    clear();
    delaySeconds = 0.375;
    // These values match the fallbacks used in setParameters.
    delaySamples.snapTo (0.375 * sampleRate);
    feedback.snapTo (0.32f);
    toneCoefficient.snapTo (toneCoefficientFor (6000.0f));
    bypass.reset();
}

void DelayUnit::clear() noexcept
{
    for (auto& line : lines)
        std::fill (line.begin(), line.end(), 0.0f);
    toneState = {};
    writePosition = 0;
    bypass.restartSilenceCount();
    tailSamples = 0;
}

float DelayUnit::toneCoefficientFor (float cutoffHz) const noexcept
{
    // This is the one-pole coefficient 1 - exp(-2π fc / fs); at 6000 Hz and 48 kHz it is 1 -
    // exp(-0.785), about 0.544.
    const float coefficient = 1.0f - std::exp (-2.0f * juce::MathConstants<float>::pi * cutoffHz / (float) sampleRate);
    return std::isfinite (coefficient) ? juce::jlimit (0.0f, 1.0f, coefficient) : 1.0f;
}

void DelayUnit::setParameters (const ParameterSnapshot& snapshot, double bpm) noexcept
{
    delaySeconds = computeDelaySeconds (snapshot.delaySync, snapshot.delayTime, snapshot.delaySyncDivision, bpm);
    delaySamples.setTarget (delaySeconds * sampleRate);
    feedback.setTarget (limitOr (snapshot.delayFeedback, 0.0f, 0.75f, 0.32f));
    toneCoefficient.setTarget (toneCoefficientFor (limitOr (snapshot.delayTone, 800.0f, 18000.0f, 6000.0f)));

    // Starting on an empty line: a glide from the reset time would replay the first input at a
    // bent speed.
    if (bypass.update (snapshot.delayBypass >= 0.5f, limitOr (snapshot.delayMix, 0.0f, 1.0f, 0.22f)))
        delaySamples.snapToTarget();
}

void DelayUnit::process (juce::AudioBuffer<float>& buffer, int startSample, int numSamples) noexcept
{
    // While inactive, the buffer passes through untouched.
    if (! bypass.isActive() || numSamples <= 0)
        return;

    float* channels[2] = { buffer.getWritePointer (0, startSample), buffer.getWritePointer (1, startSample) };
    const double maxDelay = maxDelaySeconds * sampleRate;
    float chunkPeak = 0.0f;

    for (int i = 0; i < numSamples; ++i)
    {
        // The delay is at least one sample, so the read never lands on the slot being written.
        const double d = juce::jlimit (1.0, maxDelay, delaySamples.getNextValue());
        const float fb = juce::jlimit (0.0f, 0.75f, feedback.getNextValue());
        const float tc = juce::jlimit (0.0f, 1.0f, toneCoefficient.getNextValue());
        const float ig = bypass.nextInputGain();
        const auto gains = bypass.nextMixGains();

        // For example, write position 10, a delay of 25.5 and a line of 1000 give 984.5, which
        // reads indices 984 and 985 with fraction 0.5.
        double readPosition = (double) writePosition - d;
        if (readPosition < 0.0)
            readPosition += lineLength;
        const int readIndex = (int) readPosition;
        const int nextIndex = readIndex + 1 == lineLength ? 0 : readIndex + 1;
        const float fraction = (float) (readPosition - readIndex);
        // This is how many samples pass before something written now can come back out.
        const int tailForThisDelay = (int) std::ceil (d) + 1;

        for (int channel = 0; channel < 2; ++channel)
        {
            auto& line = lines[(std::size_t) channel];
            float& tone = toneState[(std::size_t) channel];
            const float x = channels[channel][i];

            const float delayed = line[(std::size_t) readIndex]
                                + (line[(std::size_t) nextIndex] - line[(std::size_t) readIndex]) * fraction;
            // The lowpass acts on the delayed signal, and a coefficient of 1 passes it unchanged;
            // the filtered value is used for both the feedback and the wet output.
            tone += (delayed - tone) * tc;
            if (! std::isfinite (tone))
                tone = 0.0f;

            float written = tone * fb + x * ig;
            if (! std::isfinite (written))
                written = 0.0f;
            line[(std::size_t) writePosition] = written;

            const float out = gains.wet * tone + gains.dry * x;
            channels[channel][i] = std::isfinite (out) ? out : 0.0f;

            const float level = std::max (std::abs (tone), std::abs (written));
            chunkPeak = std::max (chunkPeak, level);
            // A level at or above the threshold on either channel keeps the tail at least one
            // delay long.
            if (level >= silenceThreshold)
                tailSamples = std::max (tailSamples, tailForThisDelay);
        }

        if (tailSamples > 0)
            --tailSamples;
        if (++writePosition == lineLength)
            writePosition = 0;
    }

    // When endChunk reports the unit finished, the lines and filter state are cleared so the next
    // start begins silent.
    if (bypass.endChunk (tailSamples <= 0 && chunkPeak < silenceThreshold))
        clear();
}
} // namespace wrenfield
