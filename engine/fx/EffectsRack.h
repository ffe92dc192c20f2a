#pragma once

// The master effects stage run on the summed voices once per block: chorus, delay and reverb in
// series, in the order the fxOrder parameter picks. An order change fades to the dry input, swaps
// while fully dry and fades back; with every unit idle and no fade the rack leaves the block alone.

#include "engine/ParameterValues.h"
#include "engine/dsp/Ramp.h"
#include "engine/fx/ChorusUnit.h"
#include "engine/fx/DelayUnit.h"
#include "engine/fx/FxOrder.h"
#include "engine/fx/ReverbUnit.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <cstdint>

namespace wrenfield
{
class EffectsRack
{
public:
    EffectsRack();

    void prepare (double sampleRate, int maxBlockSize);   // while no block runs; allocates
    void reset() noexcept;                                // while no block runs

    // Any thread: clears every unit and the order state at the start of the next block.
    void requestReset() noexcept { resetRequested.store (true); }

    // Audio thread. Processes channels 0 and 1 in place, in chunks of at most the prepared block
    // size; a buffer with fewer than two channels passes unchanged.
    void process (juce::AudioBuffer<float>& buffer, const ParameterSnapshot& snapshot, double bpm) noexcept;

    // Audio thread, or between blocks.
    int getCurrentOrder() const noexcept { return currentOrder; }
    bool isFading() const noexcept { return fadeState != FadeState::steady; }
    bool areAllUnitsIdle() const noexcept { return chorus.isIdle() && delay.isIdle() && reverb.isIdle(); }

private:
    enum class FadeState : std::uint8_t
    {
        steady,
        fadingOut,
        fadingIn
    };

    static constexpr double orderFadeSeconds = 0.015;

    void resetState() noexcept;
    void runUnit (RackEffect effect, juce::AudioBuffer<float>& buffer, int startSample, int numSamples) noexcept;
    void mixWithDry (juce::AudioBuffer<float>& buffer, int startSample, int numSamples) noexcept;
    void advanceFadeState() noexcept;

    ChorusUnit chorus;
    DelayUnit delay;
    ReverbUnit reverb;

    juce::AudioBuffer<float> dryBuffer;
    LinearRamp<float> orderFade { 0.0f };   // g: 1 = processed only, 0 = dry only
    std::atomic<bool> resetRequested { false };

    int maxBlockSize = 1;
    int currentOrder = 0;
    int requestedOrder = 0;
    FadeState fadeState = FadeState::steady;
};
} // namespace wrenfield
