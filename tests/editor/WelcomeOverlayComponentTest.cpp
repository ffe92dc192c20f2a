// The first-run welcome overlay in the real editor: what the preferences file makes of it across
// editors, the focus it takes once its window is on screen, the keyboard and mouse it keeps from
// the window beneath, and what it draws.

#include "editor/Palette.h"
#include "tests/support/EditorRig.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <vector>

namespace
{
using namespace wrenfield::gui;
using Snapshot = WrenfieldGuiPreferences::Snapshot;

// Builds the text of a preferences file with the given root tag and the three flags written as "1"
// or "0", always with format="1"; for example ("X", true, false, true) gives <X format="1"
// hoverHelp="1" welcomeEnabled="0" welcomeSeen="1"/>, which lets a case set up a file without
// writing XML by hand.
juce::String preferencesXml (const char* rootTag, bool hoverHelp, bool welcomeEnabled, bool welcomeSeen)
{
    return juce::String ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<") + rootTag + " format=\"1\" hoverHelp=\""
           + (hoverHelp ? "1" : "0") + "\" welcomeEnabled=\"" + (welcomeEnabled ? "1" : "0") + "\" welcomeSeen=\""
           + (welcomeSeen ? "1" : "0") + "\"/>\n";
}

// One process's preferences object (as the shared instance is) over a file in a temporary home,
// with editors opened and closed on one processor as a host would.
class PreferencesFixture
{
public:
    // The file, or the blocker in its folder's place, is written before the preferences object is
    // created over it, so the object starts from exactly what the case put on disk; with no text
    // and no blocker, the path does not exist at all.
    PreferencesFixture (const std::optional<juce::String>& fileText, bool folderBlocked)
    {
        // Kept as a member so the test can parse the file afterwards or check that it was never
        // created.
        file = home.getFolder().getChildFile ("Orbisant").getChildFile ("Wrenfield").getChildFile ("GUI.properties");
        if (fileText.has_value())
            test::TemporaryHome::writeFile (file, *fileText);
        if (folderBlocked) // a plain file where the folder should be: no save can succeed
            test::TemporaryHome::writeFile (file.getParentDirectory(), "in the way");
        // A single preferences object serves every editor the fixture opens, so a change made in
        // the first editor reaches the next in memory even when nothing can be saved, as the
        // unwritable-folder case relies on.
        preferences = std::make_shared<WrenfieldGuiPreferences> (file);
        // The processor's preset folder also lives under the temporary home, and it is prepared as
        // a host would prepare it before any editor is opened on it.
        processor = std::make_unique<WrenfieldAudioProcessor> (home.getFolder().getChildFile ("Presets"), false);
        processor->prepareToPlay (44100.0, 512);
    }

    // The editor is built on the processor, so it is closed first; the final pump lets queued
    // messages run before the remaining members are destroyed.
    ~PreferencesFixture()
    {
        closeEditor();
        processor.reset();
        test::pumpMessages();
    }

    WrenfieldAudioProcessorEditor& openEditor()
    {
        // Tests close the old editor before calling this, so two editors never share the processor
        // here; the pump lets asynchronous set-up finish before visibility is checked.
        editor = std::make_unique<WrenfieldAudioProcessorEditor> (*processor, preferences, nullptr);
        test::pumpMessages();
        return *editor;
    }

    void closeEditor()
    {
        editor.reset();
        test::pumpMessages();
    }

    // What a user does: "settings" opens the page, any other word clicks the control of that id.
    void act (const juce::String& step)
    {
        if (step == "settings")
        {
            // The page is switched directly rather than by clicking its tab, and no pump follows
            // because setPage takes effect at once.
            editor->setPage (Page::settings);
            return;
        }
        // ASSERT_NE inside a void helper only returns from act, so a missing id is reported with
        // its name and the test goes on to its later checks.
        auto* button = test::findById<juce::Button> (*editor, step);
        ASSERT_NE (button, nullptr) << step;
        // Button::triggerClick posts the click as a message, so the pump is what makes the click's
        // handling run before the next step.
        button->triggerClick();
        test::pumpMessages();
    }

    test::TemporaryHome home;
    juce::File file;
    std::shared_ptr<WrenfieldGuiPreferences> preferences;
    std::unique_ptr<WrenfieldAudioProcessor> processor;
    std::unique_ptr<WrenfieldAudioProcessorEditor> editor;
};

// A missing control and an unticked one both read as false, so a case expecting a tick also proves
// that the control exists.
bool toggleState (juce::Component& root, const char* id)
{
    auto* button = test::findById<juce::Button> (root, id);
    return button != nullptr && button->getToggleState();
}

TEST (WelcomeOverlayComponentTest, ThePreferencesFileDecidesTheOverlayAndRemembersItsDismissal)
{
    // Each case describes one life of the preferences: the file on disk at the start, the user's
    // steps in a first editor, what a second editor shows, and the file left behind.
    struct PreferencesCase
    {
        const char* name;
        std::optional<juce::String> fileText;
        bool folderBlocked;
        bool overlayAtOpening;
        std::vector<juce::String> steps;
        bool overlayAfterSteps;
        // Seen in the second editor, straight after it opens and before any tick.
        bool overlayInNextEditor;
        bool hoverHelpToggle, welcomeToggle; // in the next editor, after a tick
        std::optional<Snapshot> fileAfter;   // empty: no file
    };

    // Three starting files: enabled and already seen, disabled and unseen, and one under a
    // different root tag whose values all differ from a first run.
    const auto enabledSeen = preferencesXml ("WrenfieldGuiPreferences", true, true, true);
    const auto disabled = preferencesXml ("WrenfieldGuiPreferences", true, false, false);
    const auto foreign = preferencesXml ("SomeoneElsesPreferences", false, false, true);
    // The "foreign" case opens with the overlay and ends with hover help ticked, so none of that
    // file's values are taken even though it says seen and hover help off.
    const PreferencesCase cases[] = {
        { "first run, Start Playing marks it seen", std::nullopt, false, true,
          { "welcome.continue" }, false, false, true, true, Snapshot { true, true, true } },
        { "first run, box ticked, Start Playing disables it", std::nullopt, false, true,
          { "welcome.dontShowAgain", "welcome.continue" }, false, false, true, false, Snapshot { true, false, false } },
        { "Show Welcome Now while disabled shows it and asks for it next time", disabled, false, false,
          { "settings", "settings.showWelcomeNow" }, true, true, true, true, Snapshot { true, true, false } },
        { "Show Welcome Now then Start Playing marks it seen again", disabled, false, false,
          { "settings", "settings.showWelcomeNow", "welcome.continue" }, false, false, true, true,
          Snapshot { true, true, true } },
        { "Welcome Screen off and on again clears the seen mark", enabledSeen, false, false,
          { "settings", "settings.showWelcome", "settings.showWelcome" }, false, true, true, true,
          Snapshot { true, true, false } },
        { "Welcome Screen off keeps it away", enabledSeen, false, false,
          { "settings", "settings.showWelcome" }, false, false, true, false, Snapshot { true, false, true } },
        { "a foreign root is ignored and replaced", foreign, false, true,
          { "welcome.continue" }, false, false, true, true, Snapshot { true, true, true } },
        { "an unwritable folder keeps every change in memory", std::nullopt, true, true,
          { "welcome.continue", "settings", "settings.hoverHelp" }, false, false, false, true, std::nullopt },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The fixture lives inside the loop body, so each case gets a new temporary home,
        // preferences object and processor.
        PreferencesFixture fixture (c.fileText, c.folderBlocked);
        auto& first = fixture.openEditor();
        EXPECT_EQ (first.getWelcomeOverlay().isVisible(), c.overlayAtOpening);

        for (const auto& step : c.steps)
            fixture.act (step);
        EXPECT_EQ (first.getWelcomeOverlay().isVisible(), c.overlayAfterSteps);

        // Closing and reopening shows what a fresh editor makes of the shared preferences after
        // the steps.
        fixture.closeEditor();
        auto& next = fixture.openEditor();
        EXPECT_EQ (next.getWelcomeOverlay().isVisible(), c.overlayInNextEditor);
        // The toggles are checked only after one tick, run here by hand rather than by pumping the
        // timer.
        next.timerCallback();
        EXPECT_EQ (toggleState (next, "settings.hoverHelp"), c.hoverHelpToggle);
        EXPECT_EQ (toggleState (next, "settings.showWelcome"), c.welcomeToggle);
        // The tooltip window's switch must agree with the hover-help toggle; in the unwritable
        // case both read false because the click in the first editor was kept in memory.
        EXPECT_EQ (next.getTooltipWindow().isHoverHelpEnabled(), c.hoverHelpToggle);

        if (c.fileAfter.has_value())
        {
            // The root tag is checked first: a file that began with a foreign root must have been
            // rewritten under the expected one.
            const auto xml = juce::parseXML (fixture.file);
            ASSERT_NE (xml, nullptr);
            EXPECT_EQ (xml->getTagName(), "WrenfieldGuiPreferences");
            // A second, separate preferences object reads the file back, so these values come from
            // disk and not from the shared object's memory.
            const auto stored = WrenfieldGuiPreferences (fixture.file).getSnapshot();
            EXPECT_EQ (stored.hoverHelp, c.fileAfter->hoverHelp);
            EXPECT_EQ (stored.welcomeEnabled, c.fileAfter->welcomeEnabled);
            EXPECT_EQ (stored.welcomeSeen, c.fileAfter->welcomeSeen);
        }
        else
        {
            // Only the blocked-folder case gets here: every save failed, so no file may exist at
            // the path.
            EXPECT_FALSE (fixture.file.exists());
        }
    }
}

TEST (WelcomeOverlayComponentTest, EachShowingUnticksTheBoxAndShowIfNeededFollowsThePreferences)
{
    PreferencesFixture fixture (std::nullopt, false);
    auto& editor = fixture.openEditor();
    auto& overlay = editor.getWelcomeOverlay();
    // Dereferenced straight away, so the editor must contain the box.
    auto& box = *test::findById<juce::Button> (editor, "welcome.dontShowAgain");

    // dontSendNotification sets the tick without running the box's click handling, leaving showNow
    // as the only thing that could clear it.
    box.setToggleState (true, juce::dontSendNotification);
    overlay.showNow();
    EXPECT_FALSE (box.getToggleState());
    EXPECT_TRUE (overlay.isVisible());

    // showIfNeeded also hides an overlay that showNow had put up, once the preferences say it was
    // seen.
    fixture.preferences->markWelcomeSeen();
    overlay.showIfNeeded();
    EXPECT_FALSE (overlay.isVisible());
    // requestWelcome makes showIfNeeded show it again, and that showing clears the box as showNow
    // did.
    fixture.preferences->requestWelcome();
    box.setToggleState (true, juce::dontSendNotification);
    overlay.showIfNeeded();
    EXPECT_TRUE (overlay.isVisible());
    EXPECT_FALSE (box.getToggleState());

    // Topmost: added last and always on top, above the keyboard panel's place too.
    EXPECT_EQ (editor.getChildComponent (editor.getNumChildComponents() - 1), &overlay);
    EXPECT_TRUE (overlay.isAlwaysOnTop());
    // In this plug-in window the overlay covers the editor's full 1536 by 900 bounds.
    EXPECT_EQ (overlay.getBounds(), editor.getLocalBounds());
}

test::EditorRig::Options firstRunOnScreen (bool standalone = false)
{
    // First run with the window on the desktop, so it has a peer and real keyboard focus;
    // standalone adds the keyboard panel whose controls some tests press.
    test::EditorRig::Options options;
    options.welcomeSeen = false;
    options.onDesktop = true;
    options.standalone = standalone;
    return options;
}

// The editor's timer runs while messages are pumped; give it time to bring the focus over.
void pumpUntil (const std::function<bool()>& condition)
{
    // At most 100 rounds of pumpMessages (20); if the condition never holds it returns quietly and
    // the caller's EXPECT reports the failure.
    for (int attempt = 0; attempt < 100 && ! condition(); ++attempt)
        test::pumpMessages (20);
}

TEST (WelcomeOverlayComponentTest, StartPlayingGetsTheFocusOnceTheWindowIsOnScreenAndKeepsIt)
{
    test::EditorRig rig (firstRunOnScreen (true));
    auto& editor = rig.getEditor();
    auto& overlay = editor.getWelcomeOverlay();
    auto& startPlaying = rig.find ("welcome.continue");
    // isShowing needs the whole chain up to a window on screen, which the desktop option gives.
    ASSERT_TRUE (overlay.isShowing());

    pumpUntil ([&] { return startPlaying.hasKeyboardFocus (false); });
    EXPECT_TRUE (startPlaying.hasKeyboardFocus (false));
    // Once the button holds the focus, the overlay has nothing left pending.
    EXPECT_FALSE (overlay.isFocusPending());

    // A window that wants the focus for itself takes it when the system activates it (the
    // standalone program's window does); a control beneath may get it from the host's glue. The
    // card takes it back at the next tick.
    editor.setWantsKeyboardFocus (true);
    // The editor is made able to take the focus only for this grab and then refuses it again, so
    // it does not become a Tab stop.
    editor.grabKeyboardFocus();
    ASSERT_TRUE (editor.hasKeyboardFocus (false));
    editor.setWantsKeyboardFocus (false);
    pumpUntil ([&] { return startPlaying.hasKeyboardFocus (false); });
    EXPECT_TRUE (startPlaying.hasKeyboardFocus (false));

    // A control beneath the card takes the focus; a single manual tick, with no pumping, is enough
    // to bring it back.
    rig.find ("standalone.keyboard.octaveUp").grabKeyboardFocus();
    ASSERT_FALSE (startPlaying.hasKeyboardFocus (false));
    rig.tick();
    EXPECT_TRUE (startPlaying.hasKeyboardFocus (false));

    // Return on the focused button dismisses the overlay, and the window keeps working.
    rig.getEditor().getPeer()->handleKeyPress (juce::KeyPress (juce::KeyPress::returnKey));
    test::pumpMessages();
    EXPECT_FALSE (overlay.isVisible());
    EXPECT_FALSE (rig.getPreferences()->shouldShowWelcome());
}

TEST (WelcomeOverlayComponentTest, TabCyclesTheCardsTwoButtonsAndNeverReachesTheWindowBeneath)
{
    test::EditorRig rig (firstRunOnScreen (true));
    auto& overlay = rig.getEditor().getWelcomeOverlay();
    auto& startPlaying = rig.find ("welcome.continue");
    auto& dontShowAgain = rig.find ("welcome.dontShowAgain");
    auto* peer = rig.getEditor().getPeer();
    ASSERT_NE (peer, nullptr);

    // Only the card's two buttons are stops, listed in their explicit focus order: Start Playing
    // (1) before the box (2).
    const auto list = overlay.createKeyboardFocusTraverser()->getAllComponents (&overlay);
    EXPECT_EQ (list, (std::vector<juce::Component*> { &startPlaying, &dontShowAgain }));

    pumpUntil ([&] { return startPlaying.hasKeyboardFocus (false); });
    ASSERT_TRUE (startPlaying.hasKeyboardFocus (false));

    // With two stops Tab alternates between them and wraps from the last to the first.
    const juce::Component* expectedForward[] = { &dontShowAgain, &startPlaying, &dontShowAgain, &startPlaying };
    for (const auto* expected : expectedForward)
    {
        peer->handleKeyPress (juce::KeyPress (juce::KeyPress::tabKey));
        EXPECT_EQ (juce::Component::getCurrentlyFocusedComponent(), expected);
    }
    const juce::Component* expectedBackward[] = { &dontShowAgain, &startPlaying, &dontShowAgain };
    for (const auto* expected : expectedBackward)
    {
        // Backwards from Start Playing also reaches the box, since with two stops either direction
        // lands on the other.
        peer->handleKeyPress (juce::KeyPress (juce::KeyPress::tabKey, juce::ModifierKeys::shiftModifier, 0));
        EXPECT_EQ (juce::Component::getCurrentlyFocusedComponent(), expected);
    }

    // Return acts on the focused card button only: here it ticks the box, nothing beneath.
    peer->handleKeyPress (juce::KeyPress (juce::KeyPress::returnKey));
    test::pumpMessages();
    EXPECT_TRUE (dynamic_cast<juce::Button&> (dontShowAgain).getToggleState());
    EXPECT_TRUE (overlay.isVisible());
    EXPECT_EQ (rig.getEditor().getKeyboardPanel()->getBaseNote(), 36);
}

TEST (WelcomeOverlayComponentTest, TheOverlayTakesEveryClickOverTheWindow)
{
    test::EditorRig rig (firstRunOnScreen (true));
    auto& editor = rig.getEditor();
    auto& overlay = editor.getWelcomeOverlay();

    // Every large area of the window, the keyboard panel included since this is the standalone
    // layout, plus a preset button when one exists.
    std::vector<juce::Component*> beneath { &editor.getHeader(), &editor.getOscillatorRow(), &editor.getPageTabs(),
                                            &editor.getMainPage(), &editor.getFooter(), editor.getKeyboardPanel() };
    if (auto* previous = test::findById<juce::Component> (editor, "preset.previous"))
        beneath.push_back (previous);

    for (auto* component : beneath)
    {
        SCOPED_TRACE (component->getComponentID());
        // The centre is converted into editor coordinates; getComponentAt returns the deepest
        // visible component there, which must belong to the overlay.
        const auto centre = editor.getLocalPoint (component, component->getLocalBounds().getCentre());
        auto* hit = editor.getComponentAt (centre);
        EXPECT_TRUE (hit == &overlay || overlay.isParentOf (hit));
    }

    // A real click where Oct + lies beneath does nothing to the keys.
    auto& up = rig.find ("standalone.keyboard.octaveUp");
    // A press and, 50 ms later, a release at the centre of Oct + are sent through the peer like a
    // real mouse click.
    const auto onUp = editor.getLocalPoint (&up, up.getLocalBounds().getCentre()).toFloat();
    const auto time = juce::Time::currentTimeMillis();
    editor.getPeer()->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, onUp,
                                        juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier),
                                        juce::MouseInputSource::defaultPressure, 0.0f, time);
    editor.getPeer()->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, onUp, juce::ModifierKeys(),
                                        juce::MouseInputSource::defaultPressure, 0.0f, time + 50);
    test::pumpMessages();
    // The base note is unchanged at 36, so Oct + never got the click.
    EXPECT_EQ (editor.getKeyboardPanel()->getBaseNote(), 36);
    EXPECT_TRUE (overlay.isVisible());
}

// Over a plain colour, so the scrim's share is exact.
TEST (WelcomeOverlayComponentTest, DrawsAScrimAndAnOutlinedCard)
{
    // The overlay is built on its own, with preferences over an empty File, and laid over an
    // opaque 1536 by 900 backdrop of the plug-in window's size.
    auto preferences = std::make_shared<WrenfieldGuiPreferences> (juce::File());
    WelcomeOverlayComponent overlay (preferences);
    juce::Component backdrop;
    backdrop.setOpaque (true);
    backdrop.setBounds (0, 0, 1536, 900);
    backdrop.addChildComponent (overlay);
    overlay.setBounds (backdrop.getLocalBounds());
    overlay.setVisible (true);

    const auto known = juce::Colour::fromRGB (200, 120, 40);
    juce::Image image (juce::Image::RGB, 1536, 900, true);
    {
        juce::Graphics g (image);
        g.fillAll (known);
        // The image is filled with a known colour first, so every expected pixel below can be
        // computed from it.
        overlay.paintEntireComponent (g, false);
    }

    // Compares red, green and blue within a tolerance and ignores alpha, since the image is RGB.
    const auto near = [] (juce::Colour actual, juce::Colour expected, int tolerance)
    {
        return std::abs (actual.getRed() - expected.getRed()) <= tolerance
               && std::abs (actual.getGreen() - expected.getGreen()) <= tolerance
               && std::abs (actual.getBlue() - expected.getBlue()) <= tolerance;
    };

    // The scrim is black at 72 % over the known colour; the card is the raised panel colour over
    // that scrim.
    const auto scrim = known.overlaidWith (juce::Colours::black.withAlpha (0.72f));
    const auto cardFill = scrim.overlaidWith (palette::panelRaised);
    // The card is 700 by 430 and centred: cardTop = (900 − 430) / 2 = 235 and cardLeft = (1536 −
    // 700) / 2 = 418.
    const auto cardTop = (900 - 430) / 2, cardLeft = (1536 - 700) / 2;

    // (5, 5) is far from the card and (415, 450) lies just left of it, so both must show only the
    // scrim.
    EXPECT_TRUE (near (image.getPixelAt (5, 5), scrim, 2)) << image.getPixelAt (5, 5).toDisplayString (false);
    EXPECT_TRUE (near (image.getPixelAt (cardLeft - 3, 450), scrim, 2));
    // Inside the card, clear of its texts and buttons.
    for (const auto& [x, y] : { std::pair { cardLeft + 20, cardTop + 20 }, std::pair { cardLeft + 680, cardTop + 410 },
                               std::pair { cardLeft + 20, cardTop + 300 } })
        EXPECT_TRUE (near (image.getPixelAt (x, y), cardFill, 2)) << x << ", " << y;
    // The 1.5 px outline straddles the card's edge: three quarters of a pixel on each side.
    const auto outlineInside = cardFill.overlaidWith (palette::accentDim.withAlpha (0.75f));
    const auto outlineOutside = scrim.overlaidWith (palette::accentDim.withAlpha (0.75f));
    // Samples the top edge at x = 768 on row 235 (inner half) and row 234 (outer half), then the
    // left edge at (418, 435); a tolerance of 8 allows for the fractional outline's anti-aliasing.
    EXPECT_TRUE (near (image.getPixelAt (cardLeft + 350, cardTop), outlineInside, 8))
        << image.getPixelAt (cardLeft + 350, cardTop).toDisplayString (false);
    EXPECT_TRUE (near (image.getPixelAt (cardLeft + 350, cardTop - 1), outlineOutside, 8));
    EXPECT_TRUE (near (image.getPixelAt (cardLeft, cardTop + 200), outlineInside, 8));
}

TEST (WelcomeOverlayComponentTest, CardContentsSitAtTheirPlacesWithTheirTexts)
{
    // A default rig gives the 900-high plug-in window, so the card's origin is (418, 235).
    test::EditorRig rig;
    auto& overlay = rig.getEditor().getWelcomeOverlay();
    const juce::Point<int> card ((1536 - 700) / 2, (900 - 430) / 2);

    struct Placed
    {
        const char* id;
        juce::Rectangle<int> bounds;
        const char* text;
    };
    const Placed placed[] = {
        { "welcome.product", { 44, 26, 612, 42 }, "Briarnook Synth" },
        { "welcome.subtitle", { 44, 68, 612, 38 }, "A compact pluck synthesizer for deep, emotional house sounds." },
        { "welcome.orientation", { 44, 114, 612, 90 },
          "Start with a Factory Preset\nShape the sound on MAIN\nAdd movement and space with MODULATION and FX" },
        { "welcome.hint", { 44, 210, 612, 26 }, "Hover over controls for help" },
        { "welcome.dontShowAgain", { 245, 244, 210, 32 }, "Don't show this again" },
        { "welcome.continue", { 260, 286, 180, 42 }, "Start Playing" },
    };
    for (const auto& p : placed)
    {
        SCOPED_TRACE (p.id);
        auto* component = test::findById<juce::Component> (overlay, p.id);
        ASSERT_NE (component, nullptr);
        // Places are given relative to the card and moved by its origin, so { 44, 26 } is expected
        // at (462, 261).
        EXPECT_EQ (component->getBounds(), p.bounds + card);
        if (auto* label = dynamic_cast<juce::Label*> (component))
        {
            EXPECT_EQ (label->getText(), p.text);
            EXPECT_EQ (label->getJustificationType(), juce::Justification::centred);
        }
        else
        {
            // Anything that is not a label is taken to be a button and checked by its text.
            EXPECT_EQ (dynamic_cast<juce::Button*> (component)->getButtonText(), p.text);
        }
    }
    // Start Playing is numbered 1 and the box 2, which is the order the card's Tab traversal
    // follows.
    EXPECT_EQ (test::findById<juce::Button> (overlay, "welcome.continue")->getExplicitFocusOrder(), 1);
    EXPECT_EQ (test::findById<juce::Button> (overlay, "welcome.dontShowAgain")->getExplicitFocusOrder(), 2);
    EXPECT_EQ (test::findById<juce::Button> (overlay, "welcome.continue")->getTooltip(),
               "Close the welcome screen and start using Wrenfield.");
}
} // namespace
