#pragma once

// Brings a state restored by the host onto the current parameter set, so that projects saved by
// earlier versions load and sound as they did.

#include <juce_data_structures/juce_data_structures.h>

namespace wrenfield
{
// Message thread (wherever the host restores state). Builds the result from a copy of `current`:
// values are taken over by parameter id, the two attack times are repaired, and parameters that an
// older state lacks get fixed compatibility values. A value that is not a finite number is dropped
// as if the child had no value, so the parameter state falls back to the parameter's default; every
// value taken over is stored as a number, so the parameter state never parses the loaded text.
// Returns an invalid tree when either tree is invalid or `loaded` is not of `current`'s type; works
// only on copies.
juce::ValueTree migrateSavedState (const juce::ValueTree& current, const juce::ValueTree& loaded);
} // namespace wrenfield
