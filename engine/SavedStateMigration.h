#pragma once

// Brings a restored host state onto the current parameter set.

#include <juce_data_structures/juce_data_structures.h>

namespace wrenfield
{
// Returns an invalid tree when the loaded state is refused; never touches the parameter state.
juce::ValueTree migrateSavedState (const juce::ValueTree& current, const juce::ValueTree& loaded);
} // namespace wrenfield
