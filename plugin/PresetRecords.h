#pragma once

// What the header shows of the current sound, and the preset values it was loaded with, so the
// label can follow the knobs: a sound that matches no preset is "Custom".

#include "engine/ParameterValues.h"

#include <juce_core/juce_core.h>

namespace wrenfield
{
struct PresetInfo
{
    juce::String id;                 // empty for Custom
    juce::String name { "Custom" };
    juce::String author;
    juce::File file;                 // only for a preset from the catalogue
    bool isCustom = true;
    bool isEditable = false;         // only a user preset
};

struct LoadedPreset
{
    PresetInfo info;
    ParameterValues values {};
    bool hasValues = false;
};
} // namespace wrenfield
