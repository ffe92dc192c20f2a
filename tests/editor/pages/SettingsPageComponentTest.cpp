// The SETTINGS page in the real editor: its texts and layout, the Tab order of its four controls,
// what its switches store and whom they tell, and how two windows on one preferences object agree.

#include "editor/Palette.h"
#include "tests/support/EditorRig.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
using namespace wrenfield::gui;

// triggerClick queues the click as a message. Pumping messages makes the click and its listeners
// run before the test reads any state.
void click (juce::Button& button)
{
    button.triggerClick();
    test::pumpMessages();
}

// Searches only the page's direct children, by name rather than component ID. It throws when none
// matches, so a missing panel fails the test instead of yielding a bad reference.
juce::Component& panelNamed (juce::Component& page, const juce::String& name)
{
    for (auto* child : page.getChildren())
        if (child->getName() == name)
            return *child;
    throw std::runtime_error ("no panel " + name.toStdString());
}

TEST (SettingsPageComponentTest, ControlsCarryTheirTextsTooltipsAndFocusOrders)
{
    test::EditorRig rig;
    auto& page = rig.getEditor().getSettingsPage();
    EXPECT_EQ (page.getComponentID(), "page.settings.content");
    // The dynamic_cast to a reference throws std::bad_cast if the panel is not a GroupComponent,
    // which fails the test.
    EXPECT_EQ (dynamic_cast<juce::GroupComponent&> (panelNamed (page, "settings.preferences.panel")).getText(),
               "PREFERENCES");
    EXPECT_EQ (dynamic_cast<juce::GroupComponent&> (panelNamed (page, "settings.about.panel")).getText(), "ABOUT");

    struct Focusable
    {
        const char* id;
        const char* text;
        const char* tooltip;
        int focusOrder;
    };
    // Focus orders run 1 to 4 in the sequence the Tab test below walks. A null text skips the
    // button-text check, which is used for the link.
    const Focusable focusables[] = {
        { "settings.hoverHelp", "Hover Help", "Show short descriptions when the pointer rests on a control.", 1 },
        { "settings.showWelcome", "Welcome Screen", "Show the welcome screen the next time the editor opens.", 2 },
        { "settings.showWelcomeNow", "Show Welcome Now", "Open the welcome guide now.", 3 },
        { "settings.about.website", nullptr, "Open the Orbisant website in the default browser", 4 },
    };
    for (const auto& f : focusables)
    {
        SCOPED_TRACE (f.id);
        auto& button = rig.find<juce::Button> (f.id);
        if (f.text != nullptr)
        {
            EXPECT_EQ (button.getButtonText(), f.text);
        }
        EXPECT_EQ (button.getTooltip(), f.tooltip);
        EXPECT_EQ (button.getExplicitFocusOrder(), f.focusOrder);
        // Each of the four must want keyboard focus, or Tab would pass over it despite its order.
        EXPECT_TRUE (button.getWantsKeyboardFocus());
    }

    auto& link = rig.find<juce::HyperlinkButton> ("settings.about.website");
    EXPECT_EQ (link.getURL().toString (false), "https://www.orbisant.com");
    EXPECT_EQ (link.findColour (juce::HyperlinkButton::textColourId), palette::brand);

    struct AboutLabel
    {
        const char* id;
        const char* text;
        juce::Colour colour;
    };
    // All six labels share centred-left justification and a 0.82 minimum horizontal scale. Only
    // colour differs: accent for the product line, muted for the description, plain text for the
    // rest.
    const AboutLabel labels[] = {
        { "settings.about.product", "Briarnook Synth", palette::accent },
        { "settings.about.version", "Version 0.13.0", palette::text },
        { "settings.about.formats", "Formats: VST3 / Standalone", palette::text },
        { "settings.about.platform", "Platform: 64-bit Linux", palette::text },
        { "settings.about.juce", "Built with JUCE", palette::text },
        { "settings.about.description",
          "A focused pluck synthesizer designed for deep, warm and emotional electronic music.", palette::textMuted },
    };
    for (const auto& l : labels)
    {
        SCOPED_TRACE (l.id);
        auto& label = rig.find<juce::Label> (l.id);
        EXPECT_EQ (label.getText(), l.text);
        EXPECT_EQ (label.findColour (juce::Label::textColourId), l.colour);
        EXPECT_EQ (label.getJustificationType(), juce::Justification::centredLeft);
        EXPECT_FLOAT_EQ (label.getMinimumHorizontalScale(), 0.82f);
    }
    // The product line is the only one whose font is checked: 22 pixels high and bold.
    const auto productFont = rig.find<juce::Label> ("settings.about.product").getFont();
    EXPECT_FLOAT_EQ (productFont.getHeight(), 22.0f);
    EXPECT_TRUE (productFont.isBold());
}

TEST (SettingsPageComponentTest, PanelsAndControlsTakeTheirPlacesOnThePage)
{
    test::EditorRig rig;
    auto& page = rig.getEditor().getSettingsPage();
    // ASSERT is used because every later bound depends on this page. The page sits at (8, 374) in
    // the editor and is 1520 by 490.
    ASSERT_EQ (page.getBounds(), juce::Rectangle<int> (8, 374, 1520, 490));
    EXPECT_EQ (panelNamed (page, "settings.preferences.panel").getBounds(), juce::Rectangle<int> (48, 38, 700, 414));
    // Two 700-wide panels with a 24-pixel gap: 48 + 700 + 24 = 772, leaving 48 on the right as
    // well, since 772 + 700 + 48 = 1520.
    EXPECT_EQ (panelNamed (page, "settings.about.panel").getBounds(), juce::Rectangle<int> (772, 38, 700, 414));

    // Inside their panels.
    const std::pair<const char*, juce::Rectangle<int>> placed[] = {
        { "settings.hoverHelp", { 28, 38, 644, 44 } },
        { "settings.showWelcome", { 28, 82, 644, 44 } },
        { "settings.showWelcomeNow", { 28, 138, 180, 38 } },
        { "settings.about.product", { 28, 36, 644, 32 } },
        { "settings.about.version", { 28, 68, 644, 26 } },
        { "settings.about.formats", { 28, 99, 644, 24 } },
        { "settings.about.platform", { 28, 123, 644, 24 } },
        { "settings.about.juce", { 28, 147, 644, 24 } },
        { "settings.about.description", { 28, 181, 644, 48 } },
        { "settings.about.website", { 28, 289, 220, 28 } },
    };
    // Bounds are relative to each control's panel. The switches stack 44 tall from 38 to 82, and
    // the button sits 12 lower at 138 = 82 + 44 + 12. The about labels run 36 + 32 = 68, then 68 +
    // 26 = 94 with a 5-pixel gap to 99, and so on.
    for (const auto& [id, bounds] : placed)
    {
        SCOPED_TRACE (id);
        EXPECT_EQ (rig.find (id).getBounds(), bounds);
    }
}

TEST (SettingsPageComponentTest, FillsItsRoundedCardWithTheTranslucentPanelColour)
{
    test::EditorRig rig;
    auto& page = rig.getEditor().getSettingsPage();
    const auto image = test::snapshotOf (page);

    // (20, 20) lies above both panels, which start at y 38, so it shows only the card fill: the
    // panel colour at 35% alpha, about 89 of 255.
    const auto fill = image.getPixelAt (20, 20); // clear of both panels
    EXPECT_NEAR (fill.getAlpha(), 0.35f * 255.0f, 2.0f);
    EXPECT_NEAR (fill.getRed(), palette::panel.getRed(), 2);
    EXPECT_NEAR (fill.getGreen(), palette::panel.getGreen(), 2);
    EXPECT_NEAR (fill.getBlue(), palette::panel.getBlue(), 2);
    EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0); // the rounded corner
    // (760, 480) lies between the panels (748 to 772) and below them (they end at 452), so it is
    // plain fill too.
    EXPECT_NEAR (image.getPixelAt (760, 480).getAlpha(), 0.35f * 255.0f, 2.0f);
}

TEST (SettingsPageComponentTest, TabVisitsTheFourControlsInOrder)
{
    // Focus and Tab need a real window, so the rig goes on the desktop and key presses are sent
    // straight to its peer.
    test::EditorRig::Options onScreen;
    onScreen.onDesktop = true;
    test::EditorRig rig (onScreen);
    auto& editor = rig.getEditor();
    editor.setPage (Page::settings);
    auto* peer = editor.getPeer();
    ASSERT_NE (peer, nullptr);

    const std::vector<juce::Component*> order { &rig.find ("settings.hoverHelp"), &rig.find ("settings.showWelcome"),
                                                &rig.find ("settings.showWelcomeNow"),
                                                &rig.find ("settings.about.website") };
    // The traverser must list exactly these four, in this order, so no label or panel on the page
    // takes focus.
    EXPECT_EQ (juce::KeyboardFocusTraverser().getAllComponents (&editor.getSettingsPage()), order);

    order.front()->grabKeyboardFocus();
    ASSERT_TRUE (order.front()->hasKeyboardFocus (false));
    for (size_t i = 1; i < order.size(); ++i)
    {
        peer->handleKeyPress (juce::KeyPress (juce::KeyPress::tabKey));
        EXPECT_EQ (juce::Component::getCurrentlyFocusedComponent(), order[i]) << i;
    }
    // i counts down 2, 1, 0, so Shift-Tab walks back from the link to the first switch.
    for (size_t i = order.size() - 1; i-- > 0;)
    {
        peer->handleKeyPress (juce::KeyPress (juce::KeyPress::tabKey, juce::ModifierKeys::shiftModifier, 0));
        EXPECT_EQ (juce::Component::getCurrentlyFocusedComponent(), order[i]) << i;
    }
}

TEST (SettingsPageComponentTest, HoverHelpOffHidesAShownTipAtOnce)
{
    test::EditorRig rig;
    auto& editor = rig.getEditor();
    editor.setPage (Page::settings);
    auto& tooltips = editor.getTooltipWindow();
    auto& hoverHelp = rig.find<juce::Button> ("settings.hoverHelp");

    // A tip is shown at a global point inside the editor, so that turning hover help off has a
    // visible tip to hide.
    tooltips.displayTip (editor.localPointToGlobal (juce::Point<int> (200, 500)), "A tip");
    ASSERT_TRUE (tooltips.isVisible());

    // Hover help starts on, so this click turns it off. The switch, the tooltip window, the stored
    // preference and the tip text for a control must all agree.
    click (hoverHelp);
    EXPECT_FALSE (hoverHelp.getToggleState());
    EXPECT_FALSE (tooltips.isVisible());
    EXPECT_FALSE (tooltips.isHoverHelpEnabled());
    EXPECT_FALSE (rig.getPreferences()->getSnapshot().hoverHelp);
    EXPECT_TRUE (tooltips.getTipFor (hoverHelp).isEmpty());

    // A second click turns hover help back on in both the tooltip window and the preferences.
    click (hoverHelp);
    EXPECT_TRUE (tooltips.isHoverHelpEnabled());
    EXPECT_TRUE (rig.getPreferences()->getSnapshot().hoverHelp);
}

TEST (SettingsPageComponentTest, ShowWelcomeNowTurnsTheWelcomeSwitchOnAtOnce)
{
    test::EditorRig rig;
    auto& editor = rig.getEditor();
    // The preference is switched off before the page shows, and the tick lets the switch read it.
    rig.getPreferences()->setWelcomeEnabled (false);
    editor.setPage (Page::settings);
    rig.tick();
    auto& welcome = rig.find<juce::Button> ("settings.showWelcome");
    ASSERT_FALSE (welcome.getToggleState());

    // One click opens the welcome overlay and stores welcome as on. The Welcome Screen switch
    // shows this without a tick.
    click (rig.find<juce::Button> ("settings.showWelcomeNow"));
    EXPECT_TRUE (welcome.getToggleState());
    EXPECT_TRUE (editor.getWelcomeOverlay().isVisible());
    EXPECT_TRUE (rig.getPreferences()->shouldShowWelcome());
}

// Two plug-in windows of one process share the preferences object.
TEST (SettingsPageComponentTest, TwoWindowsOnOnePreferencesObjectAgreeAfterATick)
{
    // A scratch folder holds a properties file with every switch on, so each click below turns one
    // off.
    test::TemporaryHome home;
    const auto file = home.getFolder().getChildFile ("GUI.properties");
    test::TemporaryHome::writeFile (file, "<WrenfieldGuiPreferences hoverHelp=\"1\" welcomeEnabled=\"1\" welcomeSeen=\"1\"/>");
    auto preferences = std::make_shared<WrenfieldGuiPreferences> (file);
    // Two processors and two editors share one preferences object, as two windows of one process
    // would.
    WrenfieldAudioProcessor first (home.getFolder().getChildFile ("Presets"), false);
    WrenfieldAudioProcessor second (home.getFolder().getChildFile ("Presets"), false);
    {
        WrenfieldAudioProcessorEditor a (first, preferences);
        WrenfieldAudioProcessorEditor b (second, preferences);
        a.setPage (Page::settings);
        b.setPage (Page::settings);
        auto& hoverHelpA = *test::findById<juce::Button> (a, "settings.hoverHelp");
        auto& hoverHelpB = *test::findById<juce::Button> (b, "settings.hoverHelp");
        auto& welcomeA = *test::findById<juce::Button> (a, "settings.showWelcome");
        auto& welcomeB = *test::findById<juce::Button> (b, "settings.showWelcome");

        click (hoverHelpA);
        // Calling the timer callback runs b's refresh, which reads the shared preference into b's
        // switch.
        b.timerCallback();
        EXPECT_FALSE (hoverHelpB.getToggleState());
        // The refresh tells nobody: the other window's tooltips keep their own switch.
        EXPECT_TRUE (b.getTooltipWindow().isHoverHelpEnabled());
        EXPECT_FALSE (a.getTooltipWindow().isHoverHelpEnabled());

        // The other way round works the same: b turns welcome off, a's refresh shows it, and a's
        // welcome overlay stays hidden.
        click (welcomeB);
        a.timerCallback();
        EXPECT_FALSE (welcomeA.getToggleState());
        EXPECT_FALSE (a.getWelcomeOverlay().isVisible());
    }
    test::pumpMessages();
}
} // namespace
