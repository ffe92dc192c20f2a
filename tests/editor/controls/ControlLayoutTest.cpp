/*
 * Checks where the toggle and choice controls place their caption and widget, and how the row and
 * group helpers place, add and dim a set of components. In each control the caption takes up to 24
 * px at the top. Below it the widget is centred in the room that is left. Once the control is tall
 * enough, a 24 px strip at the bottom is also kept free.
 */
#include "editor/controls/ChoiceControl.h"
#include "editor/controls/ControlHelpers.h"
#include "editor/controls/ToggleControl.h"

#include <gtest/gtest.h>

using juce::Rectangle;

// A 24 px caption leaves 71 - 24 = 47 px at height 71, and the 18 px switch centres at y 24 + (47
// - 18) / 2, which is 38. At 72 the bottom 24 px go too, so it sits at 24 + (24 - 18) / 2 = 27. At
// 30x30 only 6 px remain, and the switch shrinks to 30x6. At height 10 the caption takes all of
// it.
TEST (ControlLayoutTest, ASwitchKeepsTheBottomStripFreeFrom72PixelsUp)
{
    struct Case
    {
        int width, height;
        Rectangle<int> switchBounds;
    };
    const Case cases[] = {
        { 100, 71, { 29, 38, 42, 18 } }, // centred in the 47 px under the caption
        { 100, 72, { 29, 27, 42, 18 } }, // centred in 24 px, the bottom 24 px left free
        { 30, 30, { 0, 24, 30, 6 } },    // squeezed: never more than the room left
        { 100, 10, { 29, 10, 42, 0 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.height);
        wrenfield::gui::ToggleControl control ("On");
        control.setBounds (0, 0, c.width, c.height);
        EXPECT_EQ (control.button.getBounds(), c.switchBounds);
        // The caption never takes more than the control's height, as the height-10 case shows.
        EXPECT_EQ (control.getLabel().getHeight(), std::min (24, c.height));
    }
}

// At 79 px the 30 px box centres at 24 + (55 - 30) / 2, which is 36. At 80 it centres in 32 px at
// 25. At 100 wide it spans 88 with 6 px each side. At 300 wide it is capped at 140 and centred at
// (300 - 140) / 2 = 80. At 10 wide it is raised to 20, so it starts at -5. At 40 high it fills the
// 16 px below the caption.
TEST (ControlLayoutTest, AChoiceBoxKeepsTheBottomStripFreeFrom80PixelsUpAndStaysBetween20And140Wide)
{
    struct Case
    {
        int width, height;
        Rectangle<int> boxBounds;
    };
    const Case cases[] = {
        { 100, 79, { 6, 36, 88, 30 } }, // centred in the 55 px under the caption
        { 100, 80, { 6, 25, 88, 30 } }, // centred in 32 px, the bottom 24 px left free
        { 300, 80, { 80, 25, 140, 30 } }, { 10, 80, { -5, 25, 20, 30 } }, { 100, 40, { 6, 24, 88, 16 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.width) + "x" + juce::String (c.height));
        wrenfield::gui::ChoiceControl control ("Waveform");
        control.setBounds (0, 0, c.width, c.height);
        EXPECT_EQ (control.comboBox.getBounds(), c.boxBounds);
    }
}

TEST (ControlLayoutTest, ControlsStartWithTheirCaptionAndTheirOwnTooltips)
{
    wrenfield::gui::ToggleControl toggle ("Filter");
    EXPECT_EQ (toggle.getLabel().getText(), "Filter");
    EXPECT_EQ (toggle.button.getButtonText(), "Enabled");
    EXPECT_EQ (toggle.button.getTooltip(), "Enable or disable Filter");
    EXPECT_EQ (toggle.getIndexOfChildComponent (&toggle.getLabel()), 0);

    wrenfield::gui::ChoiceControl choice ("Waveform");
    EXPECT_EQ (choice.comboBox.getTooltip(), "Choose Waveform");
    // The combo box itself has no name.
    EXPECT_TRUE (choice.comboBox.getName().isEmpty());
    EXPECT_EQ (choice.getLabel().getFont().getHeight(), 16.0f);
    EXPECT_TRUE (choice.getLabel().getFont().isBold());
    EXPECT_EQ (choice.getLabel().getJustificationType(), juce::Justification::centred);
}

// 1520 px less three 8 px gaps leaves 1496, and 1496 / 4 gives cells 374 wide that step by 374 + 8
// = 382.
TEST (ControlLayoutTest, ARowSharesItsWidthInEqualCellsWith8PixelGaps)
{
    juce::Component a, b, c, d;
    wrenfield::gui::layoutRow ({ 8, 5, 1520, 100 }, { &a, &b, &c, &d });
    EXPECT_EQ (a.getBounds(), Rectangle<int> (8, 5, 374, 100));
    EXPECT_EQ (b.getBounds(), Rectangle<int> (8 + 382, 5, 374, 100));
    EXPECT_EQ (c.getBounds(), Rectangle<int> (8 + 764, 5, 374, 100));
    EXPECT_EQ (d.getBounds(), Rectangle<int> (8 + 1146, 5, 374, 100));

    // Too narrow for the gaps: the cells shrink to nothing rather than overlap or go negative.
    wrenfield::gui::layoutRow ({ 0, 0, 10, 20 }, { &a, &b, &c });
    for (auto* component : { &a, &b, &c })
        EXPECT_EQ (component->getWidth(), 0);

    // An empty list has nothing to place; the call only has to return.
    wrenfield::gui::layoutRow ({ 0, 0, 100, 20 }, {});
}

TEST (ControlLayoutTest, GroupHelpersAddAndDimInOrder)
{
    juce::Component parent, a, b;
    wrenfield::gui::addAllAndMakeVisible (parent, { &a, &b });
    ASSERT_EQ (parent.getNumChildComponents(), 2);
    EXPECT_EQ (parent.getChildComponent (0), &a);
    EXPECT_TRUE (b.isVisible());

    wrenfield::gui::setAlphaForAll ({ &a, &b }, 0.45f);
    // 0.45 * 255 = 114.75 is kept as 115, so the alpha reads back as 115 / 255 and not as 0.45.
    EXPECT_FLOAT_EQ (a.getAlpha(), 115.0f / 255.0f); // alpha is stored in 8 bits
    EXPECT_FLOAT_EQ (b.getAlpha(), 115.0f / 255.0f);
}
