// The window's one look: icons chosen by component id, switches and padlocks, knob arcs, the knob
// layout, tooltips, and the brand typeface that Linux lacks. Pixels are read only inside areas a
// shape fills completely, where the colour is exact.

#include "editor/Palette.h"
#include "editor/WrenfieldLookAndFeel.h"
#include "tests/support/EditorRig.h"

#include <gtest/gtest.h>

namespace
{
using namespace wrenfield::gui;

// A component drawn by the look-and-feel on its own, as in the window.
template <typename ComponentType>
struct Styled
{
    // lookAndFeel is declared before component, so it is built first and destroyed last; the
    // destructor also detaches it before either member goes.
    explicit Styled (int width, int height)
    {
        component.setLookAndFeel (&lookAndFeel);
        component.setBounds (0, 0, width, height);
    }
    ~Styled() { component.setLookAndFeel (nullptr); }

    juce::Image snapshot() { return test::snapshotOf (component); }

    WrenfieldLookAndFeel lookAndFeel;
    ComponentType component;
};

TEST (WrenfieldLookAndFeelTest, ButtonIconsFollowTheComponentId)
{
    // Ids under "random." give the dice for any suffix, even an empty one, except "random.undo".
    // The preset ids match exactly and case matters, so "preset.saveas" and "Random.master" get
    // none, as do unknown prefixes and the empty id.
    const std::pair<const char*, ButtonIcon> cases[] = {
        { "random.undo", ButtonIcon::undo },          { "random.master", ButtonIcon::dice },
        { "random.effectsRack", ButtonIcon::dice },   { "random.", ButtonIcon::dice },
        { "lock.filter", ButtonIcon::padlock },       { "preset.save", ButtonIcon::save },
        { "preset.saveAs", ButtonIcon::save },        { "preset.delete", ButtonIcon::trash },
        { "preset.refresh", ButtonIcon::refresh },    { "preset.openFolder", ButtonIcon::folder },
        { "preset.previous", ButtonIcon::previous },  { "preset.next", ButtonIcon::next },
        { "preset.selector", ButtonIcon::none },      { "preset.saveas", ButtonIcon::none },
        { "Random.master", ButtonIcon::none },        { "page.main", ButtonIcon::none },
        { "", ButtonIcon::none },
    };
    for (const auto& [id, icon] : cases)
    {
        SCOPED_TRACE (id);
        EXPECT_EQ (buttonIconForComponentId (id), icon);
    }
}

TEST (WrenfieldLookAndFeelTest, PaletteColoursReachTheFrameworksWidgets)
{
    WrenfieldLookAndFeel lookAndFeel;
    // Each stock widget colour id resolves to a palette colour, so framework widgets match the
    // window without setting their own colours.
    const std::pair<int, juce::Colour> cases[] = {
        { juce::Label::textColourId, palette::text },
        { juce::Slider::textBoxTextColourId, palette::accent },
        { juce::Slider::textBoxBackgroundColourId, palette::background },
        { juce::Slider::textBoxOutlineColourId, palette::outline },
        { juce::ComboBox::backgroundColourId, palette::background },
        { juce::ComboBox::textColourId, palette::text },
        { juce::ComboBox::outlineColourId, palette::outline },
        { juce::PopupMenu::backgroundColourId, palette::panel },
        { juce::PopupMenu::textColourId, palette::text },
        { juce::PopupMenu::highlightedBackgroundColourId, palette::accentDim },
        { juce::TooltipWindow::backgroundColourId, palette::panelRaised },
        { juce::TooltipWindow::textColourId, palette::text },
        { juce::TooltipWindow::outlineColourId, palette::accentDim },
    };
    for (const auto& [id, colour] : cases)
    {
        SCOPED_TRACE (id);
        EXPECT_EQ (lookAndFeel.findColour (id), colour);
    }
}

TEST (WrenfieldLookAndFeelTest, ASwitchMovesItsThumbAndLightsItsTrack)
{
    // 100 x 30: the 32 x 16 switch has its left edge at 5 and its top at 7, so the thumb's centre
    // is (29, 15) when on and (13, 15) when off.
    Styled<juce::ToggleButton> toggle (100, 30);
    // The padlock test below differs only by a "lock." id, so the id alone decides whether a
    // toggle draws as a switch or a padlock.
    toggle.component.setComponentID ("settings.hoverHelp");

    struct Case { bool on; juce::Colour atOnThumb, atOffThumb; };
    // On: the right pixel is the accent thumb and the left one the dim-lit track. Off: the thumb
    // moves left in the outline colour, and the right end shows the unlit background track.
    const Case cases[] = { { true, palette::accent, palette::accentDim },
                           { false, palette::background, palette::outline } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.on);
        toggle.component.setToggleState (c.on, juce::dontSendNotification);
        const auto image = toggle.snapshot();
        EXPECT_EQ (image.getPixelAt (29, 15), c.atOnThumb);
        EXPECT_EQ (image.getPixelAt (13, 15), c.atOffThumb);
        // Row 27 lies below the 16 px switch, which spans rows 7 to 22.
        EXPECT_EQ (image.getPixelAt (50, 27).getAlpha(), 0) << "a switch draws no button body";
    }
}

TEST (WrenfieldLookAndFeelTest, APadlockIsWarmWhenLockedAndBrandColouredWhenNot)
{
    // 30 x 30: the 18 px icon box starts at (6, 6); its keyhole stem is the pixel column 15.
    Styled<juce::ToggleButton> padlock (30, 30);
    padlock.component.setComponentID ("lock.effectsRack");

    const std::pair<bool, juce::Colour> cases[] = { { true, palette::accentWarm }, { false, palette::brand } };
    for (const auto& [locked, colour] : cases)
    {
        SCOPED_TRACE (locked);
        padlock.component.setToggleState (locked, juce::dontSendNotification);
        const auto image = padlock.snapshot();
        EXPECT_EQ (image.getPixelAt (15, 18), colour) << "keyhole";
        EXPECT_EQ (image.getPixelAt (15, 20), colour) << "keyhole stem";
        // Column 3 lies left of the icon box, which starts at 6, so this pixel can only come from
        // the button body.
        EXPECT_EQ (image.getPixelAt (3, 15).getAlpha(), 255) << "a padlock sits on a button body";
    }
}

TEST (WrenfieldLookAndFeelTest, AKnobsValueArcIsAccentWhenEnabledAndDimWhenDisabled)
{
    // 72 x 72 without a text box: a 64 px knob at (4, 4) drawn 56 px wide, centre (36, 36); at
    // full scale the value arc of radius 26 crosses the top at rows 9 and 10.
    Styled<juce::Slider> knob (72, 72);
    knob.component.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    knob.component.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    knob.component.setRange (0.0, 1.0);
    knob.component.setValue (1.0, juce::dontSendNotification);

    // Disabling the knob dims its value arc rather than hiding it.
    const std::pair<bool, juce::Colour> cases[] = { { true, palette::accent }, { false, palette::accentDim } };
    for (const auto& [enabled, colour] : cases)
    {
        SCOPED_TRACE (enabled);
        knob.component.setEnabled (enabled);
        const auto image = knob.snapshot();
        EXPECT_EQ (image.getPixelAt (36, 10), colour);
        EXPECT_EQ (image.getPixelAt (35, 9), colour);
    }

    knob.component.setValue (0.0, juce::dontSendNotification);
    // At zero the value arc has no length, so the top pixel belongs to the track.
    EXPECT_NE (knob.snapshot().getPixelAt (36, 10), palette::accent) << "at zero only the track crosses the top";
}

TEST (WrenfieldLookAndFeelTest, KnobLayoutTakesTheDiameterPropertyWithinItsLimits)
{
    // The text box always sits at the bottom, 24 px tall and inset 5 px on each side; the 50 x 10
    // size passed to setTextBoxStyle has no effect. The knob is centred in the space above the
    // box. Its diameter defaults to 64 and is kept between 16 and 160, and also within the space
    // available. For 200 x 200 with 400, the diameter is 160 at x (200 - 160) / 2 = 20, y (176 -
    // 160) / 2 = 8. For 100 x 100 with 112, the 76 px space left above the box wins. For 8 x 20
    // the minimum of 16 wins even though no space is left: the box is at y 20 - 24 = -4, and the
    // knob is centred on a zero-height area, y = -16 / 2 = -8.
    struct Case { int width, height; std::optional<int> diameter; bool textBox; juce::Rectangle<int> knob, box; };
    const Case cases[] = {
        { 200, 200, std::nullopt, true, { 68, 56, 64, 64 }, { 5, 176, 190, 24 } },
        { 200, 200, 112, true, { 44, 32, 112, 112 }, { 5, 176, 190, 24 } },
        { 200, 200, 8, true, { 92, 80, 16, 16 }, { 5, 176, 190, 24 } },
        { 200, 200, 400, true, { 20, 8, 160, 160 }, { 5, 176, 190, 24 } },
        { 100, 100, 112, true, { 12, 0, 76, 76 }, { 5, 76, 90, 24 } },
        { 90, 90, std::nullopt, false, { 13, 13, 64, 64 }, { 5, 90, 80, 0 } },
        { 8, 20, std::nullopt, true, { -4, -8, 16, 16 }, { 5, -4, 0, 24 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.width) + " x " + juce::String (c.height) + ", diameter "
                      + (c.diameter ? juce::String (*c.diameter) : juce::String ("unset")));
        Styled<juce::Slider> knob (c.width, c.height);
        knob.component.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
        knob.component.setTextBoxStyle (c.textBox ? juce::Slider::TextBoxAbove : juce::Slider::NoTextBox, false, 50, 10);
        if (c.diameter)
            knob.component.getProperties().set (WrenfieldLookAndFeel::rotaryDiameterProperty, *c.diameter);

        const auto layout = knob.lookAndFeel.getSliderLayout (knob.component);
        EXPECT_EQ (layout.sliderBounds, c.knob);
        if (c.textBox)
        {
            EXPECT_EQ (layout.textBoxBounds, c.box);
        }
    }

    // Other styles keep the framework's layout.
    Styled<juce::Slider> linear (200, 40);
    linear.component.setSliderStyle (juce::Slider::LinearHorizontal);
    // A plain framework look-and-feel computes the reference bounds for the same component.
    juce::LookAndFeel_V4 framework;
    EXPECT_EQ (linear.lookAndFeel.getSliderLayout (linear.component).sliderBounds,
               framework.getSliderLayout (linear.component).sliderBounds);
}

TEST (WrenfieldLookAndFeelTest, TooltipsAreRaisedPanelsWithADimAccentOutline)
{
    WrenfieldLookAndFeel lookAndFeel;
    // The image starts transparent, so every pixel tested below is one the tooltip painted.
    juce::Image image (juce::Image::ARGB, 120, 40, true);
    {
        juce::Graphics g (image);
        lookAndFeel.drawTooltip (g, "", 120, 40);
    }
    // The outline is one pixel wide, and it covers the corner pixel (119, 0), so the corners are
    // square. The fill begins at (1, 1), just inside the outline.
    EXPECT_EQ (image.getPixelAt (0, 20), palette::accentDim);
    EXPECT_EQ (image.getPixelAt (119, 0), palette::accentDim);
    EXPECT_EQ (image.getPixelAt (60, 20), palette::panelRaised);
    EXPECT_EQ (image.getPixelAt (1, 1), palette::panelRaised);
}

TEST (WrenfieldLookAndFeelTest, AnIconButtonWithoutTextCentresItsIcon)
{
    // 60 x 30, text area from x 5: the folder's top edge runs along row 8, from x 30 to 39 when
    // the icon is centred and from x 15 to 24 when text takes the rest. The body's gradient is
    // vertical, so within row 8 only the icon changes a pixel.
    const auto render = [] (const juce::String& text)
    {
        Styled<juce::TextButton> button (60, 30);
        button.component.setComponentID ("preset.openFolder");
        button.component.setButtonText (text);
        return button.snapshot();
    };

    const auto iconOnly = render ("");
    // Pixel 33 lies on the folder's top edge, and 45 and 20 are plain body; with text, the icon
    // moves left to 15 through 24.
    EXPECT_NE (iconOnly.getPixelAt (33, 8), iconOnly.getPixelAt (45, 8));
    EXPECT_EQ (iconOnly.getPixelAt (20, 8), iconOnly.getPixelAt (45, 8));

    const auto withText = render ("Open");
    EXPECT_NE (withText.getPixelAt (20, 8), withText.getPixelAt (45, 8));
    EXPECT_EQ (withText.getPixelAt (33, 8), withText.getPixelAt (45, 8));
}

TEST (WrenfieldLookAndFeelTest, ALabelAskingForArialGetsAnInstalledFaceWithItsStyle)
{
    Styled<juce::Label> label (200, 40);
    // Asks for bold italic at 31 px with a 0.9 horizontal scale, so the test can check that every
    // one survives the face substitution.
    label.component.setFont (juce::Font ("Arial", 31.0f, juce::Font::bold | juce::Font::italic).withHorizontalScale (0.9f));
    const auto font = label.lookAndFeel.getLabelFont (label.component);

    const auto installed = juce::Font::findAllTypefaceNames();
    // Where Arial is missing, the face must become Liberation Sans; the style, scale and height
    // checks below apply on every system.
    if (! installed.contains ("Arial"))
    {
        EXPECT_EQ (font.getTypefaceName(), "Liberation Sans");
        EXPECT_TRUE (installed.contains ("Liberation Sans")) << "scripts/install-deps installs it";
    }
    EXPECT_TRUE (font.isBold());
    EXPECT_TRUE (font.isItalic());
    EXPECT_FLOAT_EQ (font.getHorizontalScale(), 0.9f);
    EXPECT_FLOAT_EQ (font.getHeight(), 31.0f);
    // Checks the face actually loaded, not just the font's flags, so a substitute that only fakes
    // bold italic would fail.
    EXPECT_EQ (font.getTypefacePtr()->getStyle(), "Bold Italic") << "the face really has the style";

    // A 14 px font uses the default sans-serif face rather than Arial, so the look-and-feel must
    // return it unchanged.
    label.component.setFont (juce::Font (14.0f));
    EXPECT_EQ (label.lookAndFeel.getLabelFont (label.component).getTypefaceName(),
               juce::Font::getDefaultSansSerifFontName()) << "other fonts pass unchanged";
}
} // namespace
