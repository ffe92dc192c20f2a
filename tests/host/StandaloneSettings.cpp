/*
 * Reads back what the standalone program saved, without running it. readSetting opens the file as
 * a framework properties file and returns one key's value. soundIn turns the saved sound into the
 * text a host would show for each parameter.
 */
#include "tests/host/StandaloneSettings.h"

#include "tests/host/PluginHostFixture.h"

#include <juce_data_structures/juce_data_structures.h>

namespace host
{
juce::String readSetting (const juce::File& settingsFile, const juce::String& key)
{
    juce::PropertiesFile::Options options;
    juce::PropertiesFile settings (settingsFile, options);
    return settings.getValue (key);
}

juce::StringArray soundIn (const juce::File& settingsFile)
{
    juce::MemoryBlock state;
    // A value that does not decode as base64, decodes to nothing, or a plug-in that fails to load
    // all give an empty list.
    if (! state.fromBase64Encoding (readSetting (settingsFile, "filterState")) || state.isEmpty())
        return {};
    const auto plugin = loadWrenfield();
    if (plugin == nullptr)
        return {};
    const auto blob = wrapAsHostState (state);
    plugin->setStateInformation (blob.getData(), (int) blob.getSize());

    juce::StringArray texts;
    for (auto* parameter : plugin->getParameters())
        texts.add (parameter->getName (100) + ": " + parameter->getCurrentValueAsText());
    return texts;
}
} // namespace host
