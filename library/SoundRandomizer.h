#pragma once

// Proposes new sounds: moves the unlocked parameter groups toward random values by an adjustable
// amount, and keeps one level of undo. Owned by the processor; the editor reads locks, amount and
// undo state through it.

#include "engine/ParameterValues.h"
#include "library/RandomizationModule.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <cstdint>
#include <optional>
#include <random>

namespace wrenfield
{
// Every member runs on the message thread. Parameter writes reach the audio thread through the
// parameter objects' atomics; nothing here is shared otherwise.
class SoundRandomizer
{
public:
    // Without a seed the engine is seeded from the system's random source and the clocks.
    explicit SoundRandomizer (juce::AudioProcessorValueTreeState& state,
                              std::optional<std::uint64_t> seed = std::nullopt);

    // 0 leaves the sound alone, 1 takes the drawn values whole. NaN or infinity gives 1.
    void setAmount (float newAmount) noexcept;
    float getAmount() const noexcept { return amount; }

    // Modules beyond the ten read as unlocked and cannot be toggled.
    bool isLocked (RandomizationModule module) const noexcept;
    void toggleLock (RandomizationModule module) noexcept;

    // True when at least one parameter changed; only then is the undo snapshot replaced.
    bool randomizeAll();
    bool randomizeModule (RandomizationModule module);

    // Restores all 60 module parameters to their values before the last randomisation, including
    // ones edited since; false when there is nothing to undo.
    bool undo();
    bool canUndo() const noexcept { return undoAvailable; }
    void clearUndo() noexcept { undoAvailable = false; }

    // The draws, in the order and arithmetic that let one seed reproduce one sound; public so that
    // their distributions can be checked. A plain value for parameters 2..61, 0 for any other index.
    float drawParameterValue (int parameterIndex);
    double nextUnit() noexcept;                              // [0, 1)
    float uniform (float lo, float hi) noexcept;
    float logUniform (float lo, float hi) noexcept;           // both bounds positive
    int pickWeighted (const int* weights, int numWeights) noexcept;

private:
    struct Proposal
    {
        ParameterValues current {};
        ParameterValues proposed {};
        std::array<bool, numParameters> changed {};
        int numChanged = 0;
    };

    bool randomize (std::optional<RandomizationModule> module);
    void randomizeModuleParameters (RandomizationModule module, Proposal& proposal);
    float currentFxOrder() const noexcept;

    juce::AudioProcessorValueTreeState& state;
    std::mt19937_64 engine;
    std::array<bool, numRandomizationModules> locked {};
    ParameterValues undoValues {};
    float amount = 1.0f;
    bool undoAvailable = false;
};
} // namespace wrenfield
