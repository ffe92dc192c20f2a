#pragma once

// The four built-in presets of earlier versions: they stand in for the factory list when the
// embedded library fails validation, and a sound equal to one of them is still shown by its name.

#include "engine/ParameterValues.h"

namespace wrenfield
{
struct LegacyPreset
{
    const char* name;
    ParameterValues values;
};

constexpr int numLegacyPresets = 4;

extern const std::array<LegacyPreset, numLegacyPresets> legacyFactoryPresets;

// Per-parameter absolute tolerance, in plain units, of the legacy match.
extern const ParameterValues legacyMatchTolerances;

// Message thread. Sets all 62 parameters from row `index`, one host gesture each; any index
// outside 0..3 does nothing.
void applyLegacyPreset (juce::AudioProcessorValueTreeState& state, int index);

// Message thread. The first row the current sound matches, or -1.
int findMatchingLegacyPreset (const juce::AudioProcessorValueTreeState& state);
} // namespace wrenfield
