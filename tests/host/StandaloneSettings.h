#pragma once

// What the standalone program's settings file keeps, read the way the program and a host read it:
// for tests that end the program and look at what the next launch would find.

#include <juce_core/juce_core.h>

namespace host
{
// A value as the framework's settings file holds it, empty when the key is missing.
juce::String readSetting (const juce::File& settingsFile, const juce::String& key);

// The sound a settings file keeps, as the plug-in shows it once a host restores it: each
// parameter's text in the plug-in's order, or empty when the file keeps no sound.
juce::StringArray soundIn (const juce::File& settingsFile);
} // namespace host
