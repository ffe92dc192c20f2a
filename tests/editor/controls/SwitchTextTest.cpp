#include "tests/support/EditorRig.h"

#include <gtest/gtest.h>

// A switch shows its own text beside the box. Where the caption above already says what it does
// ("On", "Bypass") the text is empty; a switch left with the control's default "Enabled" would
// read wrong next to its caption.
TEST (SwitchTextTest, EachSwitchOfTheWindowShowsTheTextItsPageGivesIt)
{
    struct Case
    {
        const char* id;
        const char* text;
    };
    const Case cases[] = {
        { "osc2Enabled", "" },  { "filterEnabled", "" }, { "transientEnabled", "" },
        { "noiseEnabled", "" }, { "lfoSync", "Sync" },   { "chorusBypass", "" },
        { "delayBypass", "" },  { "delaySync", "Sync" }, { "reverbBypass", "" },
    };
    test::EditorRig rig;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        EXPECT_EQ (rig.find<juce::ToggleButton> (c.id).getButtonText().toStdString(), c.text);
    }
}
