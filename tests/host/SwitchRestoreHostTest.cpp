// A host that wrote an in-between value to a switch and then restores a project must read back
// exactly the restored 0 or 1: hosts compare values after a restore, and an in-between value that
// survives it reads as a changed project.

#include "tests/host/PluginHostFixture.h"

#include <gtest/gtest.h>

namespace
{
// Every on/off parameter of the plug-in. Each must come back exactly at 0 or 1 after a restore, so
// the checks below compare with EXPECT_EQ and allow no tolerance.
const char* const switchIds[] = { "filterEnabled", "transientEnabled", "noiseEnabled", "osc2Enabled", "lfoSync",
                                  "chorusBypass",  "delayBypass",      "delaySync",    "reverbBypass" };

TEST (SwitchRestoreHostTest, ARestoreLeavesEverySwitchExactlyAtTheRestoredValue)
{
    const auto plugin = host::loadWrenfield();
    ASSERT_NE (plugin, nullptr);

    for (const char* id : switchIds)
    {
        auto* parameter = host::findParameter (*plugin, id);
        ASSERT_NE (parameter, nullptr) << id;

        // Both switch positions are saved in turn. Each saved state is then restored after every
        // in-between write.
        for (const float restored : { 1.0f, 0.0f })
        {
            // A block is rendered after each change so the plug-in has processed the value before
            // its state is saved or compared.
            parameter->setValueNotifyingHost (restored);
            host::render (*plugin, 512, 512);
            juce::MemoryBlock state;
            plugin->getStateInformation (state);

            for (const float written : { 0.7f, 0.3f, 0.5f })
            {
                SCOPED_TRACE (juce::String (id) + " restored " + juce::String (restored) + " after "
                              + juce::String (written));
                // setValue changes the value without notifying the host, as a host's own write
                // does. 0.5 sits exactly between the two positions.
                parameter->setValue (written);
                host::render (*plugin, 512, 512);
                plugin->setStateInformation (state.getData(), (int) state.getSize());
                host::render (*plugin, 512, 512);
                EXPECT_EQ (parameter->getValue(), restored);
            }
        }
    }
}

TEST (SwitchRestoreHostTest, ARestoreLeavesEveryChoiceExactlyOnTheRestoredStep)
{
    const auto plugin = host::loadWrenfield();
    ASSERT_NE (plugin, nullptr);

    // Choice and stepped parameters, which must land back on a whole step after a restore.
    const char* const steppedIds[] = { "osc1Waveform", "osc2Waveform", "osc2Octave", "osc2Semitone", "unisonVoices",
                                       "lfoSyncDivision", "lfoWaveform", "lfoRestartMode", "delaySyncDivision", "fxOrder" };
    for (const char* id : steppedIds)
    {
        auto* parameter = host::findParameter (*plugin, id);
        ASSERT_NE (parameter, nullptr) << id;
        // The value that must come back is the current one, captured together with the state taken
        // on the next lines.
        const float restored = parameter->getValue();
        juce::MemoryBlock state;
        plugin->getStateInformation (state);

        // These values fall between or away from the saved step. Any of them that survives the
        // restore fails the exact comparison.
        for (const float written : { 0.37f, 0.93f, 0.5f })
        {
            SCOPED_TRACE (juce::String (id) + " after " + juce::String (written));
            parameter->setValue (written);
            host::render (*plugin, 512, 512);
            plugin->setStateInformation (state.getData(), (int) state.getSize());
            host::render (*plugin, 512, 512);
            EXPECT_EQ (parameter->getValue(), restored);
        }
    }
}
} // namespace
