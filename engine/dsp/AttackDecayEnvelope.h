#pragma once

// The short burst envelope of the click and the noise layer: a linear rise over a fraction of a
// millisecond, then an exponential fall to -60 dB, after which the burst is silent.

#include <cstdint>

namespace wrenfield
{
class AttackDecayEnvelope
{
public:
    enum class Stage : std::uint8_t
    {
        idle = 0,
        attack = 1,
        decay = 2
    };

    // All functions: audio thread only.
    void prepare (double newSampleRate, float attackSeconds) noexcept; // attack 0.1..0.5 ms
    void setDecayTime (float seconds) noexcept; // already clamped by the caller; re-plans a running fall
    void trigger() noexcept;
    void reset() noexcept;

    float getNextSample() noexcept;
    void getNextBlock (float* out, int numSamples) noexcept; // numSamples calls of getNextSample

    Stage getStage() const noexcept { return stage; }
    bool isActive() const noexcept { return stage != Stage::idle; }

private:
    void startDecay() noexcept;

    static constexpr float silentLevel = 0.001f; // -60 dB

    double sampleRate = 44100.0;
    float decaySeconds = 0.012f;

    float level = 0.0f;
    float decayFactor = 0.0f;
    int attackSamples = 1;
    int attackRemaining = 0;
    int decayRemaining = 0;
    Stage stage = Stage::idle;
};
} // namespace wrenfield
