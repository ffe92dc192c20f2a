// A project saved by an older version, restored through the VST3 interface the way a DAW reopens
// it: the plug-in must come back with the compatibility values, not with whatever it held before.

#include "tests/host/PluginHostFixture.h"

#include <gtest/gtest.h>

namespace
{
// A hand-written processor state, wrapped as the framework's VST3 host keeps it.
juce::MemoryBlock makeHostStateBlob (const juce::String& processorStateXml)
{
    const auto processorState = juce::parseXML (processorStateXml);
    EXPECT_NE (processorState, nullptr);
    if (processorState == nullptr)
        return {};

    juce::MemoryBlock componentState;
    juce::AudioProcessor::copyXmlToBinary (*processorState, componentState);
    return host::wrapAsHostState (componentState);
}

TEST (MigrationHostTest, OlderProjectRestoresCompatibilityValues)
{
    const auto plugin = host::loadWrenfield();
    ASSERT_NE (plugin, nullptr);

    // The session before the project is reopened: everything the old state lacks is moved away from
    // its compatibility value.
    struct Edit { const char* id; float normalised; };
    const Edit edits[] = { { "unisonVoices", 1.0f }, { "stereoSpread", 1.0f }, { "lfoRate", 0.9f },
                           { "chorusBypass", 0.0f }, { "fxOrder", 1.0f },      { "filterDrive", 0.5f },
                           { "reverbMix", 0.9f } };
    for (const auto& edit : edits)
    {
        auto* parameter = host::findParameter (*plugin, edit.id);
        ASSERT_NE (parameter, nullptr) << edit.id;
        parameter->setValueNotifyingHost (edit.normalised);
    }
    const auto driveBefore = host::findParameter (*plugin, "filterDrive")->getCurrentValueAsText();

    const auto blob = makeHostStateBlob (R"(<WrenfieldState>
        <PARAM id="outputGain" value="-6"/>
        <PARAM id="ampAttack" value="0"/>
        <PARAM id="filterCutoff" value="900"/>
        <PARAM id="reverbMix" value="nan"/>
      </WrenfieldState>)");
    plugin->setStateInformation (blob.getData(), (int) blob.getSize());

    struct Expected { const char* id; const char* text; };
    const Expected expected[] = {
        { "outputGain", "-6.0 dB" },        { "ampAttack", "1 ms" },       { "filterCutoff", "900 Hz" },
        { "transientEnabled", "Off" },      { "noiseEnabled", "Off" },     { "osc2Enabled", "Off" },
        { "unisonVoices", "1" },            { "unisonDetune", "0.0 ct" },  { "stereoSpread", "0 %" },
        { "lfoRate", "0.25 Hz" },           { "chorusBypass", "On" },      { "reverbMix", "18 %" },
        { "fxOrder", "Chorus > Delay > Reverb" },
    };
    for (const auto& e : expected)
    {
        SCOPED_TRACE (e.id);
        auto* parameter = host::findParameter (*plugin, e.id);
        ASSERT_NE (parameter, nullptr);
        EXPECT_EQ (parameter->getCurrentValueAsText(), e.text);
    }
    EXPECT_EQ (host::findParameter (*plugin, "filterDrive")->getCurrentValueAsText(), driveBefore);

    // What the host saves next carries the migrated values, not the old gaps or the NaN.
    juce::MemoryBlock resaved;
    plugin->getStateInformation (resaved);
    const auto reopened = host::loadWrenfield();
    ASSERT_NE (reopened, nullptr);
    reopened->setStateInformation (resaved.getData(), (int) resaved.getSize());
    for (int i = 0; i < 62; ++i)
    {
        SCOPED_TRACE (plugin->getParameters()[i]->getName (100));
        EXPECT_EQ (reopened->getParameters()[i]->getCurrentValueAsText(),
                   plugin->getParameters()[i]->getCurrentValueAsText());
    }
}
} // namespace
