// The footer: its place, its top line, and clicks passing through it.

#include "editor/Palette.h"
#include "tests/support/EditorRig.h"

#include <gtest/gtest.h>

namespace
{
using namespace wrenfield::gui;

TEST (FooterComponentTest, SitsAlongTheBottomAndLetsClicksThrough)
{
    test::EditorRig::Options onScreen;
    onScreen.onDesktop = true;
    test::EditorRig rig (onScreen);
    auto& editor = rig.getEditor();
    auto& footer = rig.find ("wrenfield.footer");
    EXPECT_EQ (&footer, &editor.getFooter());
    EXPECT_EQ (footer.getBounds(), juce::Rectangle<int> (8, 870, 1520, 26));

    // Whatever lies beneath gets the click: here the window itself.
    for (const auto point : { juce::Point<int> (20, 883), juce::Point<int> (768, 883), juce::Point<int> (1500, 883) })
        EXPECT_EQ (editor.getComponentAt (point), &editor) << point.toString();
}

TEST (FooterComponentTest, DrawsItsLineAlongTheTopEdge)
{
    test::EditorRig rig;
    const auto image = test::snapshotOf (rig.getEditor().getFooter());

    for (const int x : { 0, 5, 700, 1519 })
    {
        SCOPED_TRACE (x);
        const auto line = image.getPixelAt (x, 0);
        EXPECT_NEAR (line.getAlpha(), 0.65f * 255.0f, 2.0f);
        EXPECT_NEAR (line.getRed(), palette::outline.getRed(), 2);
        EXPECT_NEAR (line.getGreen(), palette::outline.getGreen(), 2);
        EXPECT_NEAR (line.getBlue(), palette::outline.getBlue(), 2);
    }
    // Nothing else at the left end: the name is centred, the version at the right.
    for (const int y : { 1, 6, 13, 20, 25 })
        EXPECT_EQ (image.getPixelAt (5, y).getAlpha(), 0) << y;
}
} // namespace
