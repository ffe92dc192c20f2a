// The window as the plug-in and the program open it: its size and keyboard panel, the pages and
// their tabs, the frame, hover help, the refresh timer and the Tab order across nested panels.

#include "editor/EditorFocusTraverser.h"
#include "editor/Palette.h"
#include "tests/support/EditorRig.h"
#include "tests/support/ProcessorHarness.h"
#include "tests/support/RequireDisplay.h"

#include <gtest/gtest.h>
#include <juce_audio_utils/juce_audio_utils.h>

#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

namespace
{
using namespace wrenfield::gui;

// Starts from default options and lets the lambda change only the fields a case needs, returning
// the edited copy.
template <typename Change>
test::EditorRig::Options optionsWith (Change change)
{
    test::EditorRig::Options options;
    change (options);
    return options;
}

// The window height expected, and the keyboard listener the editor should report when it has a
// panel.
struct WindowExpectation
{
    int height;
    juce::MidiKeyboardState::Listener* listener;
};

void expectWindow (WrenfieldAudioProcessorEditor& editor, const WindowExpectation& expected)
{
    // Every window is 1536 wide and fixed in size; only the height differs.
    EXPECT_EQ (editor.getWidth(), 1536);
    EXPECT_EQ (editor.getHeight(), expected.height);
    EXPECT_FALSE (editor.isResizable());

    auto* panel = editor.getKeyboardPanel();
    // A height of 900 means no keyboard panel; otherwise the panel adds 80 pixels below it, giving
    // 980.
    if (expected.height == 900)
    {
        EXPECT_EQ (panel, nullptr);
        return;
    }
    ASSERT_NE (panel, nullptr);
    EXPECT_EQ (panel->getBounds(), juce::Rectangle<int> (0, 900, 1536, 80));
    EXPECT_TRUE (panel->isVisible());
    EXPECT_EQ (editor.getKeyboardListener(), expected.listener);
    // The overlay still lies above the panel (only the always-on-top tooltip window is higher).
    EXPECT_GT (editor.getIndexOfChildComponent (&editor.getWelcomeOverlay()), editor.getIndexOfChildComponent (panel));
}

// The program's own window, as its main() opens it, running a processor of its own.
struct ProgramWindow
{
    // The window gets no settings object and so owns none, as the program's own window is opened
    // here.
    ProgramWindow() : window ("Wrenfield", palette::background, nullptr, false) {}

    // The dereference assumes the window runs this processor type; the test checks the editor it
    // shows.
    WrenfieldAudioProcessor& getProcessor() { return *dynamic_cast<WrenfieldAudioProcessor*> (window.getAudioProcessor()); }
    juce::MidiMessageCollector& getCollector() { return window.getPluginHolder()->player.getMidiMessageCollector(); }

    // Declared before the window, so the temporary home is created first and destroyed last,
    // outliving the processor that reads it.
    test::TemporaryHome home; // the program's processor reads and scans the user's folders
    juce::StandaloneFilterWindow window;
};

TEST (WrenfieldAudioProcessorEditorTest, TheWindowsSizeAndKeyboardFollowTheProgramAroundIt)
{
    juce::MidiMessageCollector explicitListener;

    {
        SCOPED_TRACE ("plug-in");
        test::EditorRig rig;
        // The plug-in never gets the keyboard panel, so it reports no listener even when one is
        // given.
        expectWindow (rig.getEditor(), { 900, nullptr });
        EXPECT_EQ (findStandaloneKeyboardListener (rig.getProcessor()), nullptr);
    }
    {
        SCOPED_TRACE ("plug-in given a listener");
        test::EditorRig rig (optionsWith ([&] (auto& o) { o.keyboardListener = &explicitListener; }));
        expectWindow (rig.getEditor(), { 900, nullptr });
    }
    {
        SCOPED_TRACE ("program without its window");
        test::EditorRig rig (optionsWith ([] (auto& o) { o.standalone = true; }));
        // The standalone layout has the panel at 980 high, but with no program window around it
        // nothing is found to listen.
        expectWindow (rig.getEditor(), { 980, nullptr });
        EXPECT_EQ (findStandaloneKeyboardListener (rig.getProcessor()), nullptr);
    }
    {
        SCOPED_TRACE ("program with a listener given");
        test::EditorRig rig (optionsWith ([&] (auto& o) { o.standalone = true; o.keyboardListener = &explicitListener; }));
        expectWindow (rig.getEditor(), { 980, &explicitListener });
    }
    {
        SCOPED_TRACE ("the program's window running this processor");
        ProgramWindow program;
        auto* editor = dynamic_cast<WrenfieldAudioProcessorEditor*> (program.getProcessor().getActiveEditor());
        ASSERT_NE (editor, nullptr) << "the program shows this editor, not the generic one";
        // Inside the real program window the player's collector is found without being passed in
        // and becomes the keyboard's listener.
        expectWindow (*editor, { 980, &program.getCollector() });
        EXPECT_EQ (findStandaloneKeyboardListener (program.getProcessor()), &program.getCollector());
        EXPECT_FALSE (program.window.isResizable());

        // The lookup is tied to the processor the window runs: a second processor, standalone or
        // plug-in, still finds none.
        SCOPED_TRACE ("a second processor beside that window");
        test::EditorRig rig (optionsWith ([] (auto& o) { o.standalone = true; }));
        expectWindow (rig.getEditor(), { 980, nullptr });
        EXPECT_EQ (findStandaloneKeyboardListener (rig.getProcessor()), nullptr);

        test::EditorRig plugIn;
        EXPECT_EQ (findStandaloneKeyboardListener (plugIn.getProcessor()), nullptr);
    }
}

TEST (WrenfieldAudioProcessorEditorTest, ExactlyOnePageIsShownAndItsTabLit)
{
    test::EditorRig rig;
    auto& editor = rig.getEditor();
    juce::Component* pages[] = { &editor.getMainPage(), &editor.getModulationPage(), &editor.getEffectsPage(),
                                 &editor.getSettingsPage() };

    EXPECT_EQ (editor.getCurrentPage(), Page::main) << "a new window starts on the main page";

    // Values 4, 7 and −1 are outside the four pages and all fall back to the main page.
    const std::pair<int, Page> cases[] = { { 0, Page::main },     { 1, Page::modulation }, { 2, Page::effects },
                                           { 3, Page::settings }, { 4, Page::main },       { 7, Page::main },
                                           { -1, Page::main } };
    for (const auto& [value, shown] : cases)
    {
        SCOPED_TRACE (value);
        // Each case first moves to a page other than the one it expects (effects before settings,
        // settings otherwise), so the check proves setPage moved away from it.
        editor.setPage (value == 3 ? Page::effects : Page::settings);
        editor.setPage (static_cast<Page> (value));
        EXPECT_EQ (editor.getCurrentPage(), shown);
        for (int i = 0; i < 4; ++i)
        {
            // Exactly the shown page is visible and enabled, all four share the same bounds, and
            // only its tab is lit.
            const bool current = i == static_cast<int> (shown);
            EXPECT_EQ (pages[i]->isVisible(), current) << "page " << i;
            EXPECT_EQ (pages[i]->isEnabled(), current) << "page " << i;
            EXPECT_EQ (pages[i]->getBounds(), juce::Rectangle<int> (8, 374, 1520, 490));
            EXPECT_EQ (editor.getPageTabs().getTab (static_cast<Page> (i)).getToggleState(), current) << "tab " << i;
        }
    }
}

TEST (WrenfieldAudioProcessorEditorTest, AClickOnATabShowsItsPage)
{
    test::EditorRig rig (optionsWith ([] (auto& o) { o.onDesktop = true; }));
    auto& editor = rig.getEditor();
    // Main comes twice so the last click lands on the tab already current.
    for (const auto page : { Page::modulation, Page::effects, Page::settings, Page::main, Page::main })
    {
        SCOPED_TRACE (static_cast<int> (page));
        auto& tab = editor.getPageTabs().getTab (page);
        test::click (tab);
        EXPECT_EQ (editor.getCurrentPage(), page);
        EXPECT_TRUE (tab.getToggleState()) << "clicking the current tab keeps it lit";
        EXPECT_TRUE (editor.getMainPage().isVisible() == (page == Page::main));
    }
}

TEST (WrenfieldAudioProcessorEditorTest, TheChildrenSitInTheirFixedPlaces)
{
    // The standalone layout is needed because the keyboard panel is dereferenced below.
    test::EditorRig rig (optionsWith ([] (auto& o) { o.standalone = true; }));
    auto& editor = rig.getEditor();
    const std::pair<juce::Component*, juce::Rectangle<int>> cases[] = {
        { &editor.getHeader(), { 8, 4, 1520, 112 } },
        { &editor.getOscillatorRow(), { 8, 122, 1520, 200 } },
        { &editor.getPageTabs(), { 8, 328, 1520, 40 } },
        { &editor.getFooter(), { 8, 870, 1520, 26 } },
        { editor.getKeyboardPanel(), { 0, 900, 1536, 80 } },
        { &editor.getWelcomeOverlay(), { 0, 0, 1536, 980 } },
    };
    for (const auto& [component, bounds] : cases)
        EXPECT_EQ (component->getBounds(), bounds) << component->getComponentID();
    // The tooltip window is a child of the editor and draws with the editor's look and feel.
    EXPECT_EQ (&editor.getTooltipWindow().getLookAndFeel(), &editor.getWrenfieldLookAndFeel());
    EXPECT_EQ (editor.getTooltipWindow().getParentComponent(), &editor);
}

// One row of the frame: the window's background at the edge, the outline one pixel in, then the
// card, the panel colour at 55 % over the background.
TEST (WrenfieldAudioProcessorEditorTest, TheFrameIsAnOutlinedCardOnTheBackground)
{
    test::EditorRig rig;
    const auto image = test::snapshotOf (rig.getEditor());

    // The expected card colour is made by the renderer itself on a 1×1 image, so the comparison
    // can be exact rather than a blend worked out by hand.
    juce::Image blend (juce::Image::ARGB, 1, 1, true);
    {
        juce::Graphics g (blend);
        g.fillAll (palette::background);
        g.fillAll (palette::panel.withAlpha (0.55f));
    }

    // Rows through the oscillator area, the page and the footer: columns 0 and 1535 are the
    // background, 1 and 1534 the outline, and 5 is the card.
    for (const int y : { 150, 450, 880 })
    {
        SCOPED_TRACE (y);
        EXPECT_EQ (image.getPixelAt (0, y), palette::background);
        EXPECT_EQ (image.getPixelAt (1, y), palette::outline);
        EXPECT_EQ (image.getPixelAt (5, y), blend.getPixelAt (0, 0));
        EXPECT_EQ (image.getPixelAt (1535, y), palette::background);
        EXPECT_EQ (image.getPixelAt (1534, y), palette::outline);
    }

    // For a look by eye: WRENFIELD_SNAPSHOT_DIR=/tmp writes what the window shows.
    if (const auto* folder = std::getenv ("WRENFIELD_SNAPSHOT_DIR"))
    {
        // Snapshots are written only when the variable is set; the second rig gives the taller
        // standalone layout.
        test::EditorRig program (optionsWith ([] (auto& o) { o.standalone = true; }));
        for (const auto& [name, editor] : { std::pair<const char*, WrenfieldAudioProcessorEditor*> { "editor-plugin.png", &rig.getEditor() },
                                            { "editor-standalone.png", &program.getEditor() } })
        {
            juce::FileOutputStream out (juce::File (folder).getChildFile (name));
            // juce::FileOutputStream opens an existing file at its end, so the position is reset
            // and the rest cut off to replace the old image.
            out.setPosition (0);
            out.truncate();
            juce::PNGImageFormat().writeImageToStream (test::snapshotOf (*editor), out);
        }
    }
}

TEST (WrenfieldAudioProcessorEditorTest, HoverHelpFollowsThePreferencesFromTheFirstMoment)
{
    for (const bool hoverHelp : { true, false })
    {
        SCOPED_TRACE (hoverHelp);
        test::EditorRig rig (optionsWith ([&] (auto& o) { o.onDesktop = true; o.hoverHelp = hoverHelp; }));
        auto& tooltips = rig.getEditor().getTooltipWindow();
        auto& tab = rig.getEditor().getPageTabs().getTab (Page::effects);
        EXPECT_EQ (tooltips.isHoverHelpEnabled(), hoverHelp);

        // The tip is due 650 ms after the pointer came to rest; a busy machine may take longer
        // to show it, and where none may show, twice that long is plenty to see none.
        test::moveMouseTo (tab);
        // Up to 10 s to wait for a tip that should appear, and 1.5 s to be sure that none appears.
        const auto deadline = juce::Time::getMillisecondCounter() + (hoverHelp ? 10000 : 1500);
        while (! tooltips.isVisible() && juce::Time::getMillisecondCounter() < deadline)
            test::pumpMessages (20);
        EXPECT_EQ (tooltips.isVisible(), hoverHelp);
        // With hover help off the tab gives no tip text at all.
        EXPECT_EQ (tooltips.getTipFor (tab), hoverHelp ? "FX page" : "");

        if (hoverHelp)
        {
            tooltips.setHoverHelpEnabled (false);
            EXPECT_FALSE (tooltips.isVisible()) << "switching hover help off hides the tip at once";
            // A further second of pumping shows the tip does not come back after being switched
            // off.
            test::pumpMessages (1000);
            EXPECT_FALSE (tooltips.isVisible());
        }
    }
}

// The tooltip window hears clicks from the editor alone (no desktop-wide listener, whose pointer
// polling an open window would pay for): a press anywhere in the window still dismisses a tip.
TEST (WrenfieldAudioProcessorEditorTest, APressInTheWindowDismissesAShowingTip)
{
    test::EditorRig rig (optionsWith ([] (auto& o) { o.onDesktop = true; }));
    auto& tooltips = rig.getEditor().getTooltipWindow();
    auto& tab = rig.getEditor().getPageTabs().getTab (Page::effects);

    test::moveMouseTo (tab);
    // The tip must be up before the click; 10 s allows for a slow machine.
    const auto shown = juce::Time::getMillisecondCounter() + 10000;
    while (! tooltips.isVisible() && juce::Time::getMillisecondCounter() < shown)
        test::pumpMessages (20);
    ASSERT_TRUE (tooltips.isVisible());

    // The click lands in the editor itself, and the tip must go within 2 s.
    test::click (tab);
    const auto hidden = juce::Time::getMillisecondCounter() + 2000;
    while (tooltips.isVisible() && juce::Time::getMillisecondCounter() < hidden)
        test::pumpMessages (20);
    EXPECT_FALSE (tooltips.isVisible());
}

TEST (WrenfieldAudioProcessorEditorTest, TheTimerRefreshesThirtyTimesASecondAndTakesThePeaks)
{
    test::EditorRig rig;
    EXPECT_TRUE (rig.getEditor().isTimerRunning());
    // 33 ms between ticks gives about 30 refreshes a second (1000 / 33 ≈ 30.3).
    EXPECT_EQ (rig.getEditor().getTimerInterval(), 33);

    juce::MidiBuffer loud;
    loud.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 127), 0);
    // A loud note in one 512-sample block must produce real output, so there are peaks to read.
    const auto block = test::renderBlock (rig.getProcessor(), 512, loud);
    ASSERT_GT (block.getMagnitude (0, block.getNumSamples()), 0.01f);

    test::pumpMessages (100);
    // After 100 ms of pumping the editor's ticks have consumed the peaks, so reading them again
    // gives zeros.
    const auto [left, right] = rig.getProcessor().consumeOutputPeaks();
    EXPECT_EQ (left, 0.0f) << "the window's ticks have read and reset the peaks";
    EXPECT_EQ (right, 0.0f);
}

// Widgets numbered as the pages number theirs: inside wrappers and panels, a knob with an
// editable value box (reached through the knob, no stop of its own), and an inner focus container
// that keeps its own order.
struct NestedFixture
{
    explicit NestedFixture (WrenfieldAudioProcessorEditor& editor)
    {
        // Adds a child visible at the given bounds, and gives a widget an id, a wish for focus and
        // an explicit number.
        const auto add = [] (juce::Component& parent, juce::Component& child, juce::Rectangle<int> bounds)
        {
            parent.addAndMakeVisible (child);
            child.setBounds (bounds);
        };
        const auto number = [] (juce::Component& widget, const char* id, int order)
        {
            widget.setComponentID (id);
            widget.setWantsKeyboardFocus (true);
            widget.setExplicitFocusOrder (order);
        };

        // The header and oscillator row each hold a widget one level down, numbered 1 and 10.
        add (editor.getHeader(), headerWrapper, { 600, 10, 200, 60 });
        add (headerWrapper, headerButton, { 10, 10, 80, 30 });
        number (headerButton, "fixture.header", 1);

        add (editor.getOscillatorRow(), rowPanel, { 1000, 10, 300, 150 });
        add (rowPanel, rowToggle, { 10, 10, 80, 30 });
        number (rowToggle, "fixture.row", 10);

        // The page's numbers sit on widgets at several depths, against their siblings' order.
        add (editor.getMainPage(), panel, { 700, 100, 600, 300 });
        // The knob (22) sits two levels below the page, the choice (21) two levels below inside
        // its wrapper, and the toggle (23) one level below; the button (20) is directly on the
        // page.
        add (panel, knobWrapper, { 10, 10, 120, 140 });
        add (knobWrapper, knob, { 0, 0, 120, 140 });
        knob.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
        // The text box is not read-only, so the knob gets an editable value label as a child.
        knob.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 80, 20);
        number (knob, "fixture.knob", 22);
        add (panel, choiceWrapper, { 200, 10, 120, 60 });
        add (choiceWrapper, choice, { 0, 20, 120, 30 });
        number (choice, "fixture.choice", 21);
        add (panel, toggle, { 400, 10, 80, 30 });
        number (toggle, "fixture.toggle", 23);
        add (editor.getMainPage(), button, { 10, 400, 80, 30 });
        number (button, "fixture.button", 20);
        // Given no number, this button is expected after every numbered widget of its page.
        add (editor.getMainPage(), unnumbered, { 10, 300, 80, 30 });
        unnumbered.setComponentID ("fixture.unnumbered");

        add (editor.getMainPage(), container, { 200, 300, 200, 60 });
        // As a keyboard focus container it keeps its child, numbered 5, out of the window's order
        // despite that low number.
        container.setFocusContainerType (juce::Component::FocusContainerType::keyboardFocusContainer);
        add (container, inside, { 10, 10, 80, 30 });
        number (inside, "fixture.inside", 5);
    }

    // Header and row first, then the four tabs, then the page's widgets by number (20, 21, 22,
    // 23), then the unnumbered one.
    std::vector<juce::Component*> expectedOrder (WrenfieldAudioProcessorEditor& editor)
    {
        auto& tabs = editor.getPageTabs();
        return { &headerButton, &rowToggle,
                 &tabs.getTab (Page::main), &tabs.getTab (Page::modulation), &tabs.getTab (Page::effects), &tabs.getTab (Page::settings),
                 &button, &choice, &knob, &toggle, &unnumbered };
    }

    juce::Component headerWrapper, rowPanel, panel, knobWrapper, choiceWrapper, container;
    juce::TextButton headerButton, button, unnumbered, inside;
    juce::ToggleButton rowToggle, toggle;
    juce::Slider knob;
    juce::ComboBox choice;
};

// Keeps only the wanted components, in the order they were visited, so the editor's own controls
// do not affect the comparison.
std::vector<juce::Component*> onlyFrom (const std::vector<juce::Component*>& visited, const std::vector<juce::Component*>& wanted)
{
    std::vector<juce::Component*> kept;
    for (auto* c : visited)
        if (std::find (wanted.begin(), wanted.end(), c) != wanted.end())
            kept.push_back (c);
    return kept;
}

// Names each component by its id, or by its type name when it has none, for readable failure
// messages.
std::string namesOf (const std::vector<juce::Component*>& components)
{
    juce::StringArray names;
    for (auto* c : components)
        names.add (c->getComponentID().isNotEmpty() ? c->getComponentID() : juce::String ("<") + typeid (*c).name() + ">");
    return names.joinIntoString (", ").toStdString();
}

TEST (WrenfieldAudioProcessorEditorTest, TabAndShiftTabFollowTheNumbersAcrossNestedPanelsAndWrap)
{
    test::EditorRig rig (optionsWith ([] (auto& o) { o.onDesktop = true; }));
    auto& editor = rig.getEditor();
    NestedFixture fixture (editor);
    const auto expected = fixture.expectedOrder (editor);
    // The knob's first child is taken to be its value label.
    auto* valueBox = dynamic_cast<juce::Label*> (fixture.knob.getChildComponent (0));
    ASSERT_NE (valueBox, nullptr);
    ASSERT_TRUE (valueBox->getWantsKeyboardFocus()) << "the knob's value box is editable";

    const auto all = editor.createKeyboardFocusTraverser()->getAllComponents (&editor);
    // The fixture's widgets must appear in the expected relative order within the full list.
    ASSERT_EQ (onlyFrom (all, expected), expected) << namesOf (onlyFrom (all, expected));
    EXPECT_EQ (std::find (all.begin(), all.end(), &fixture.inside), all.end()) << "the inner container keeps its own";
    EXPECT_EQ (std::find (all.begin(), all.end(), valueBox), all.end()) << "the value box is no stop of its own";

    // A full round of Tab from the first visits everything once and comes back: the same with
    // Shift+Tab backwards.
    for (const bool forwards : { true, false })
    {
        SCOPED_TRACE (forwards ? "Tab" : "Shift+Tab");
        auto* start = forwards ? all.front() : all.back();
        start->grabKeyboardFocus();
        ASSERT_EQ (juce::Component::getCurrentlyFocusedComponent(), start);

        std::vector<juce::Component*> visited { start };
        const juce::KeyPress key (juce::KeyPress::tabKey, forwards ? juce::ModifierKeys() : juce::ModifierKeys (juce::ModifierKeys::shiftModifier), 0);
        // One press per stop is a full round: it ends where it began, and that last entry is
        // dropped before comparing.
        for (size_t i = 0; i < all.size(); ++i)
        {
            EXPECT_TRUE (test::pressKey (editor, key));
            visited.push_back (juce::Component::getCurrentlyFocusedComponent());
        }
        EXPECT_EQ (visited.back(), start) << "the order wraps inside the window";
        visited.pop_back();
        // Backward visits are reversed so they can be compared with the forward list.
        if (! forwards)
            std::reverse (visited.begin(), visited.end());
        EXPECT_EQ (visited, all) << namesOf (visited);
    }

    // Tab out of a value box being typed in goes on to the knob's next neighbour.
    valueBox->showEditor();
    ASSERT_NE (valueBox->getCurrentTextEditor(), nullptr);
    ASSERT_TRUE (valueBox->getCurrentTextEditor()->hasKeyboardFocus (false));
    test::pressKey (editor, juce::KeyPress (juce::KeyPress::tabKey));
    EXPECT_EQ (juce::Component::getCurrentlyFocusedComponent(), &fixture.toggle);
    EXPECT_EQ (valueBox->getCurrentTextEditor(), nullptr);

    // Inside the inner container, Tab stays there.
    fixture.inside.grabKeyboardFocus();
    test::pressKey (editor, juce::KeyPress (juce::KeyPress::tabKey));
    EXPECT_EQ (juce::Component::getCurrentlyFocusedComponent(), &fixture.inside);
}

// The program's window keeps the keyboard on its Options button, or on itself, after a dialog of
// its own closes; the framework's Tab from there never finds a stop inside the editor. Tab and
// Shift-Tab there enter the editor's order at its ends, or the welcome card while that shows.
TEST (WrenfieldAudioProcessorEditorTest, TabFromTheProgramWindowAroundTheEditorEntersItsOrder)
{
    test::requireDisplay();
    ProgramWindow program;
    // The window is shown and brought to the front, and the pump lets it take the focus before the
    // cases run.
    program.window.setVisible (true);
    program.window.toFront (true);
    test::pumpMessages (50);
    auto* editor = dynamic_cast<WrenfieldAudioProcessorEditor*> (program.getProcessor().getActiveEditor());
    ASSERT_NE (editor, nullptr);
    juce::Button* options = nullptr;
    // The Options button is found among the window's direct children by its text.
    for (auto* child : program.window.getChildren())
        if (auto* button = dynamic_cast<juce::TextButton*> (child);
            button != nullptr && button->getButtonText() == "Options")
            options = button;
    ASSERT_NE (options, nullptr);

    // The editor's own order must exist and start at the previous-preset button, which Tab enters
    // at.
    const auto stops = editor->createKeyboardFocusTraverser()->getAllComponents (editor);
    ASSERT_FALSE (stops.empty());
    ASSERT_EQ (stops.front()->getComponentID(), "preset.previous");

    struct Case
    {
        const char* name;
        juce::Component* focusedBefore;
        bool welcomeShows;
        juce::ModifierKeys modifiers;
        juce::String expectedId;
    };
    const auto shift = juce::ModifierKeys (juce::ModifierKeys::shiftModifier);
    // Shift-Tab enters at the last stop, and while the card shows Tab goes to Start Playing
    // instead of the editor.
    const Case cases[] = {
        { "Tab on Options", options, false, {}, "preset.previous" },
        { "Shift-Tab on Options", options, false, shift, stops.back()->getComponentID() },
        { "Tab on the window itself", &program.window, false, {}, "preset.previous" },
        { "Tab on Options with the welcome card up", options, true, {}, "welcome.continue" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Each case sets the overlay explicitly so no case inherits the one before.
        if (c.welcomeShows)
            editor->getWelcomeOverlay().showNow();
        else
            editor->getWelcomeOverlay().setVisible (false);
        // The focus is set up and checked first, so a wrong result below comes from Tab and not
        // from the set-up.
        c.focusedBefore->grabKeyboardFocus();
        test::pumpMessages();
        ASSERT_EQ (juce::Component::getCurrentlyFocusedComponent(), c.focusedBefore);

        // The key goes to the program window, and pressKey must report it handled.
        EXPECT_TRUE (test::pressKey (program.window, juce::KeyPress (juce::KeyPress::tabKey, c.modifiers, 0)));
        auto* focused = juce::Component::getCurrentlyFocusedComponent();
        ASSERT_NE (focused, nullptr);
        EXPECT_EQ (focused->getComponentID(), c.expectedId);
    }
}

// Whatever the pages number, the window visits area after area and, inside one, ascending numbers.
TEST (WrenfieldAudioProcessorEditorTest, EveryPagesNumbersAscendWithinTheirArea)
{
    test::EditorRig rig (optionsWith ([] (auto& o) { o.standalone = true; }));
    auto& editor = rig.getEditor();
    for (const auto page : { Page::main, Page::modulation, Page::effects, Page::settings })
    {
        SCOPED_TRACE (static_cast<int> (page));
        editor.setPage (page);
        const auto all = editor.createKeyboardFocusTraverser()->getAllComponents (&editor);

        // An area is the editor's direct child that holds a stop; lastNumber starts every area at
        // 0 through the map's default.
        std::vector<juce::Component*> areas;
        std::map<juce::Component*, int> lastNumber;
        for (auto* c : all)
        {
            auto* area = c;
            // Climbs to the ancestor whose parent is the editor.
            while (area->getParentComponent() != &editor)
                area = area->getParentComponent();
            // A new run begins whenever the area changes, and no area may start a second run.
            if (areas.empty() || areas.back() != area)
            {
                EXPECT_EQ (std::find (areas.begin(), areas.end(), area), areas.end()) << "an area is visited in one run";
                areas.push_back (area);
            }
            // Unnumbered stops (0) are skipped; numbered ones may not fall below the last number
            // seen in their area.
            if (const int number = c->getExplicitFocusOrder(); number > 0)
            {
                EXPECT_GE (number, lastNumber[area]) << c->getComponentID();
                lastNumber[area] = number;
            }
        }
    }
}
} // namespace
