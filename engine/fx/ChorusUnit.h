#pragma once

// The rack's chorus: one framework chorus per channel with different centre delays, fully wet,
// a mid/side width on the wet pair and an equal-power mix with the dry input (wet scale 0.55).
// Bypassed and faded out, it does nothing and reports itself idle.

#include "engine/ParameterValues.h"
#include "engine/dsp/Ramp.h"
#include "engine/fx/EqualPowerMix.h"

#include <juce_dsp/juce_dsp.h>

namespace wrenfield
{
class ChorusUnit
{
public:
    ChorusUnit();                                                        // ready for 44.1 kHz

    void prepare (double sampleRate, int maxBlockSize);                  // while no block runs; allocates
    void reset() noexcept;                                               // while no block runs
    void setParameters (const ParameterSnapshot& snapshot) noexcept;     // audio thread, once per block
    // Audio thread; at most the prepared block size.
    void process (juce::AudioBuffer<float>& buffer, int startSample, int numSamples) noexcept;
    bool isIdle() const noexcept { return ! active; }                    // audio thread

private:
    static constexpr float wetScale = 0.55f;
    static constexpr float leftCentreDelayMs = 6.5f;
    static constexpr float rightCentreDelayMs = 9.5f;
    static constexpr double rampSeconds = 0.02;
    static constexpr float resetWidth = 0.65f;

    juce::dsp::Chorus<float> leftChorus;
    juce::dsp::Chorus<float> rightChorus;
    juce::AudioBuffer<float> wetBuffer;

    LinearRamp<float> wetLevel;
    LinearRamp<float> width;
    CachedMixGains mixGains { wetScale };

    bool active = false;
};
} // namespace wrenfield
