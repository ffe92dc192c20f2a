#pragma once

// The design table of the factory presets: per-category archetypes and one row of intent per
// preset, read from a plain text file a sound designer edits. See resources/design/ for the format.

#include "engine/ParameterValues.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

namespace wrenfield
{
struct PresetDesign
{
    juce::String name;          // e.g. "DEEP_001"
    int categoryIndex = -1;     // row of factoryCategories
    juce::String intent;        // one line: what the preset is for
    ParameterValues values {};  // defaults, then the archetype, then the row; output gain not yet levelled
    int changedParameters = 0;  // how many values the row itself sets
};

struct FactoryDesign
{
    std::vector<PresetDesign> presets;   // in table order
};

// Parses the table against the parameter state (ranges, steps, choice texts). Every value must
// be one the parameter holds exactly, so what the table says is what ships. On failure, error
// names the line.
bool parseFactoryDesign (const juce::AudioProcessorValueTreeState& state, const juce::String& text,
                         FactoryDesign& design, juce::String& error);
} // namespace wrenfield
