#pragma once

// The bypass behaviour the delay and the reverb share. Bypassing closes the unit's input over
// 20 ms and lifts the dry gain back to 1, so the tail already in the unit rings out; a bypassed
// unit whose output has stayed silent for 8 chunks stops. The wet share ramps over 20 ms, except
// when the unit starts from reset or idle, where there is nothing to glide from.

#include "engine/dsp/Ramp.h"
#include "engine/fx/EqualPowerMix.h"

#include <juce_core/juce_core.h>

#include <cmath>

namespace wrenfield
{
class TailingBypass
{
public:
    TailingBypass (float wetScale, float resetMix) noexcept : mixGains (wetScale), defaultMix (resetMix) {}

    // Every function: audio thread, or while no block runs (prepare, reset).
    void prepare (double sampleRate) noexcept
    {
        wetLevel.prepare (sampleRate, rampSeconds);
        inputGain.prepare (sampleRate, rampSeconds);
        dryRestore.prepare (sampleRate, rampSeconds);
    }

    // Inactive, bypassed, input closed.
    void reset() noexcept
    {
        wetLevel.snapTo (defaultMix);
        inputGain.snapTo (0.0f);
        dryRestore.snapTo (1.0f);
        active = false;
        bypassed = true;
        quietChunks = 0;
    }

    // Once per block. True when the unit starts now from reset or idle: the caller snaps its own
    // ramps too, so a first note is not played through a glide from stale values.
    bool update (bool shouldBypass, float mix) noexcept
    {
        bypassed = shouldBypass;
        const bool starting = ! active && ! bypassed;
        if (starting)
            wetLevel.snapTo (mix);
        else
            wetLevel.setTarget (mix);

        inputGain.setTarget (bypassed ? 0.0f : 1.0f);
        dryRestore.setTarget (bypassed ? 1.0f : 0.0f);
        if (! bypassed)
            active = true;
        return starting;
    }

    bool isActive() const noexcept { return active; }

    // Per sample: the gain into the unit's line.
    float nextInputGain() noexcept { return juce::jlimit (0.0f, 1.0f, inputGain.getNextValue()); }

    // Per sample: the dry and wet gains of the output.
    MixGains nextMixGains() noexcept
    {
        const float g = wetLevel.getNextValue();
        const float r = dryRestore.getNextValue();
        const float mix = std::isfinite (g) ? juce::jlimit (0.0f, 1.0f, g) : 0.0f;
        const float restore = std::isfinite (r) ? juce::jlimit (0.0f, 1.0f, r) : 1.0f;
        if (! (mix > 0.0f))
            return {};

        const auto& gains = mixGains.get (mix);
        return { gains.dry + restore * (1.0f - gains.dry), gains.wet };
    }

    // After each chunk. True when the unit has just stopped: the caller clears its tail.
    bool endChunk (bool tailSilent) noexcept
    {
        const bool inputClosed = ! inputGain.isRamping() && inputGain.getCurrentValue() <= 0.0f;
        if (! (bypassed && inputClosed && tailSilent))
        {
            quietChunks = 0;
            return false;
        }
        if (++quietChunks < quietChunksBeforeIdle)
            return false;

        quietChunks = 0;
        active = false;
        return true;
    }

    void restartSilenceCount() noexcept { quietChunks = 0; }

private:
    static constexpr double rampSeconds = 0.02;
    static constexpr int quietChunksBeforeIdle = 8;

    LinearRamp<float> wetLevel;
    LinearRamp<float> inputGain;
    LinearRamp<float> dryRestore;
    CachedMixGains mixGains;

    float defaultMix;
    int quietChunks = 0;
    bool active = false;
    bool bypassed = true;
};
} // namespace wrenfield
