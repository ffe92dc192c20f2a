#pragma once

// The polyphonic synthesiser that turns a block's MIDI into the sum of its voices.
// Stand-in until the voices land: it renders silence and keeps the life cycle the processor drives.

#include "engine/ParameterValues.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace wrenfield
{
class WrenfieldSynthesiser : public juce::Synthesiser
{
public:
    // Message thread, once: the snapshot stays owned by the processor.
    void initialise (const ParameterSnapshot* processorSnapshot) noexcept { snapshot = processorSnapshot; }

    // Audio thread, before each render.
    void setHostTempo (double bpm) noexcept { tempoBpm = bpm; }

private:
    const ParameterSnapshot* snapshot = nullptr;
    double tempoBpm = 120.0;
};
} // namespace wrenfield
