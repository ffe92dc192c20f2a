#pragma once

// The attack of a plucked note, added to both channels before the filter: a short sine click
// whose pitch follows its tone control, and a burst of DC-free, low-passed white noise. Each layer
// has its own level, decay and switch. The noise is seeded from the voice and the note, so every
// note sounds different and a given sequence of notes sounds the same every time.

#include "engine/dsp/AttackDecayEnvelope.h"
#include "engine/dsp/Ramp.h"

#include <cstdint>

namespace wrenfield
{
// Exponential map of tone 0..1 onto minimumHz..maximumHz.
float toneToFrequency (float tone, float minimumHz, float maximumHz) noexcept;

class TransientNoiseEngine
{
public:
    explicit TransientNoiseEngine (int voiceIndex) noexcept;

    // All functions: audio thread only (prepare also from the voice's sample-rate change).
    void prepare (double newSampleRate) noexcept;
    void reset() noexcept;

    // Plain units in snapshot order: switch, dB, seconds, tone for the click, then the noise.
    void setParameters (float newTransientEnabled, float newTransientLevel, float newTransientDecay,
                        float newTransientTone, float newNoiseEnabled, float newNoiseLevel, float newNoiseDecay,
                        float newNoiseTone) noexcept;

    void noteOn (int note) noexcept;

    float processSample() noexcept; // one mono sample

    // The same as numSamples calls of processSample, into out. Once both bursts have ended the
    // layer is silent, and only its ramps move.
    void processBlock (float* out, int numSamples) noexcept;

private:
    static constexpr int runLength = 64;

    void renderRun (float* out, int numSamples) noexcept;
    void snapSmoothersToTargets() noexcept;

    float clickGainTarget() const noexcept;
    float clickFrequencyTarget() const noexcept;
    float noiseGainTarget() const noexcept;
    float noiseLowPassTarget() const noexcept;

    // Settings, kept across reset() and prepare().
    float transientEnabled = 1.0f;
    float transientLevel = -18.0f;
    float transientDecay = 0.012f;
    float transientTone = 0.55f;
    float noiseEnabled = 1.0f;
    float noiseLevel = -27.0f;
    float noiseDecay = 0.12f;
    float noiseTone = 0.35f;

    AttackDecayEnvelope clickEnvelope;
    AttackDecayEnvelope noiseEnvelope;

    LinearRamp<float> clickGain;
    LinearRamp<float> clickFrequency; // Hz
    LinearRamp<float> clickEnable;
    LinearRamp<float> noiseGain;
    LinearRamp<float> noiseLowPass; // one-pole coefficient
    LinearRamp<float> noiseEnable;

    double sampleRate = 44100.0;

    // Signal state.
    double clickPhase = 0.0; // cycles, 0..1
    float previousWhite = 0.0f;
    float highPassState = 0.0f;
    float lowPass1 = 0.0f;
    float lowPass2 = 0.0f;
    float highPassCoefficient = 0.99f; // DC blocker near 60 Hz

    std::uint32_t baseSeed;
    std::uint32_t seed;
    std::uint32_t triggerCount = 0; // notes since the last prepare
};
} // namespace wrenfield
