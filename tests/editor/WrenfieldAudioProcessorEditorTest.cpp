#include "tests/support/EditorRig.h"

#include <gtest/gtest.h>

TEST (WrenfieldAudioProcessorEditorTest, ThePlugInWindowIsFixedAt1536By900)
{
    test::EditorRig rig;
    EXPECT_EQ (rig.getEditor().getWidth(), 1536);
    EXPECT_EQ (rig.getEditor().getHeight(), 900);
    EXPECT_EQ (rig.getEditor().getKeyboardPanel(), nullptr);
}
