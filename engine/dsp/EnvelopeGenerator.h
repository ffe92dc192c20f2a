#pragma once

// The voice's attack-decay-sustain-release envelope, used once for the amplitude and once for the
// filter cutoff. Each segment is an exponential that lands exactly on its target after a whole
// number of samples; a parameter change restarts the running segment from the current level.

#include <cstdint>

namespace wrenfield
{
// max(1, round(seconds x rate)) for envelope segments and bursts. The seconds stay in single
// precision on purpose: 15 ms at 44.1 kHz is 661 samples, not 662.
int segmentLengthInSamples (float seconds, double sampleRate) noexcept;

class EnvelopeGenerator
{
public:
    enum class Stage : std::uint8_t
    {
        idle = 0,
        attack = 1,
        decay = 2,
        sustain = 3,
        release = 4
    };

    // The filter envelope's decay and release are steeper than the amplitude's.
    explicit EnvelopeGenerator (bool isFilterEnvelope) noexcept;

    // All functions: audio thread only (prepare also from the voice's sample-rate change).
    void prepare (double newSampleRate) noexcept;
    void reset() noexcept;

    // Seconds, level 0..1, seconds; cleaned here. Restarts the running segment when its time or
    // target changed.
    void setParameters (float attackSeconds, float decaySeconds, float sustainLevel, float releaseSeconds) noexcept;

    void noteOn() noexcept;
    void noteOff() noexcept;

    float getNextSample() noexcept;

    // The same as calls of getNextSample into out, up to numSamples of them, stopping after the
    // one on which the envelope goes idle; returns how many it wrote. A held sustain is written
    // in one fill.
    int getNextBlock (float* out, int numSamples) noexcept;

    // getNextBlock of `first`, and of `second` for as many samples as `first` wrote, with zeros
    // after `second` ends; returns what `first` wrote. The two run side by side, so each one's
    // sample-to-sample chain overlaps the other's: the voice's amplitude and filter envelopes.
    static int getNextBlocks (EnvelopeGenerator& first, float* firstOut, EnvelopeGenerator& second, float* secondOut,
                              int numSamples) noexcept;

    bool isActive() const noexcept { return stage != Stage::idle; }
    float getLevel() const noexcept { return level; }
    Stage getStage() const noexcept { return stage; }

private:
    void startSegment (Stage newStage, float target, float seconds, float ratio) noexcept;
    void advanceStage() noexcept;

    // How many coming samples are a held sustain or plain segment steps that cannot end the segment
    // or meet a non-finite level; 0 when the next must go the plain way (idle included).
    int quietRun() const noexcept;
    bool isHolding() const noexcept;
    void hold (float* out, int count) noexcept;
    static void stepTogether (EnvelopeGenerator& first, float* firstOut, EnvelopeGenerator& second,
                              float* secondOut, int count) noexcept;
    void finishSteps (float* steps, int count) noexcept;

    static constexpr float attackRatio = 0.3f;
    static constexpr float sustainGlideRatio = 1.0e-4f;
    static constexpr float sustainGlideSeconds = 0.015f;

    // Settings, kept across reset() and prepare().
    float attack = 0.003f;
    float decay = 0.32f;
    float sustain = 0.0f;
    float release = 0.18f;
    float curveRatio;
    double sampleRate = 44100.0;

    // The running segment: level = overshootTarget + (level - overshootTarget) x coefficient,
    // stepped as level x coefficient + stepOffset, one multiply-add.
    float level = 0.0f;
    float overshootTarget = 0.0f;
    float coefficient = 0.0f;
    float stepOffset = 0.0f;
    float segmentMin = 0.0f;
    float segmentMax = 1.0f;
    int samplesRemaining = 0;
    Stage stage = Stage::idle;
};
} // namespace wrenfield
