// The standalone program's on-screen keyboard, in the real standalone editor: octave buttons, notes
// played with the mouse reaching the listener (and through the player's collector, the sound),
// nothing played or scrolled by wheel or computer keys, the focus left alone, and every held note
// released before the panel goes or the welcome screen covers it.

#include "engine/ParameterValues.h"
#include "editor/Palette.h"
#include "tests/support/EditorRig.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <vector>

namespace
{
using namespace wrenfield::gui;
using Panel = WrenfieldStandaloneKeyboardPanel;

// One recorded keyboard-state callback: on is true for a note-on and false for a note-off, with
// the channel, note and velocity exactly as passed.
struct NoteEvent
{
    bool on = false;
    int channel = 0;
    int note = 0;
    float velocity = 0.0f;
};

// Records every note-on and note-off in arrival order. It also lets a test run its own check at
// the moment a note-off arrives, to see what the editor looked like while the note was being
// released.
class RecordingListener : public juce::MidiKeyboardState::Listener
{
public:
    void handleNoteOn (juce::MidiKeyboardState*, int channel, int note, float velocity) override
    {
        events.push_back ({ true, channel, note, velocity });
    }

    void handleNoteOff (juce::MidiKeyboardState*, int channel, int note, float velocity) override
    {
        events.push_back ({ false, channel, note, velocity });
        // The hook is empty unless a test assigns it, and calling an empty std::function throws,
        // hence the check.
        if (onNoteOff)
            onNoteOff();
    }

    std::vector<NoteEvent> events;
    // Runs just after the note-off has been appended, so events already holds it.
    std::function<void()> onNoteOff;
};

// On screen: the keys find what lies under a click through the window they are showing in.
test::EditorRig::Options standalone (juce::MidiKeyboardState::Listener* listener)
{
    // The listener may be null; the tests that check no sound or layout pass nullptr.
    test::EditorRig::Options options;
    options.standalone = true;
    options.keyboardListener = listener;
    options.onDesktop = true;
    return options;
}

Panel& panelOf (test::EditorRig& rig)
{
    // A plug-in editor has no panel, as the first test checks. Throwing here turns a misbuilt rig
    // into a reported test failure instead of a null dereference.
    auto* panel = rig.getEditor().getKeyboardPanel();
    if (panel == nullptr)
        throw std::runtime_error ("the standalone editor has no keyboard panel");
    return *panel;
}

// Where a user would press a white key: low on it, clear of the black keys.
juce::Point<float> pointOnKey (Panel::MouseOnlyKeyboardComponent& keyboard, int note, float heightProportion = 0.9f)
{
    // The key's rectangle is in the keyboard's own coordinates; heightProportion 0 is its top edge
    // and 1 its bottom.
    const auto key = keyboard.getRectangleForKey (note);
    return { key.getCentreX(), key.getY() + key.getHeight() * heightProportion };
}

juce::MouseEvent mouseEventAt (juce::Component& target, juce::Point<float> position, bool dragged)
{
    // The event and its mouse-down share one time and one position, so the keyboard sees a single
    // left-button click with no distance dragged from its press.
    const auto now = juce::Time::getCurrentTime();
    return { juce::Desktop::getInstance().getMainMouseSource(),
             position,
             juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier),
             juce::MouseInputSource::defaultPressure,
             juce::MouseInputSource::defaultOrientation,
             juce::MouseInputSource::defaultRotation,
             juce::MouseInputSource::defaultTiltX,
             juce::MouseInputSource::defaultTiltY,
             &target,
             &target,
             now,
             position,
             now,
             1,
             dragged };
}

void pressKey (Panel::MouseOnlyKeyboardComponent& keyboard, int note)
{
    // Only the press is sent, so the note stays held until something else releases it.
    keyboard.mouseDown (mouseEventAt (keyboard, pointOnKey (keyboard, note), false));
}

void click (juce::Button& button)
{
    // triggerClick posts the click as a message, so the queue is pumped before the test looks for
    // its effect.
    button.triggerClick();
    test::pumpMessages();
}

// The plug-in editor is 1536 x 900 with no panel. The standalone editor adds 80 px below it,
// making 980, with the panel starting at y 900.
TEST (WrenfieldStandaloneKeyboardPanelTest, OnlyTheStandaloneWindowIsTallerWithThePanelAlongItsBottom)
{
    {
        test::EditorRig plugIn;
        EXPECT_EQ (plugIn.getEditor().getBounds(), juce::Rectangle<int> (0, 0, 1536, 900));
        EXPECT_EQ (plugIn.getEditor().getKeyboardPanel(), nullptr);
    }

    test::EditorRig rig (standalone (nullptr));
    EXPECT_EQ (rig.getEditor().getBounds(), juce::Rectangle<int> (0, 0, 1536, 980));
    auto& panel = panelOf (rig);
    EXPECT_EQ (panel.getBounds(), juce::Rectangle<int> (0, 900, 1536, 80));

    // With an 8 px margin and 74 px buttons the keys start at 8 + 74 + 8 = 90 and span 1536 - 90 -
    // 90 = 1356. The up button sits at 1536 - 8 - 74 = 1454. The 68 px height is 80 less 6 px
    // above and below.
    const std::pair<const char*, juce::Rectangle<int>> placed[] = {
        { "standalone.keyboard.octaveDown", { 8, 6, 74, 68 } },
        { "standalone.keyboard.octaveUp", { 1454, 6, 74, 68 } },
        { "standalone.keyboard", { 90, 6, 1356, 68 } },
    };
    for (const auto& [id, bounds] : placed)
    {
        SCOPED_TRACE (id);
        EXPECT_EQ (rig.find (id).getBounds(), bounds);
        EXPECT_TRUE (rig.find (id).isVisible());
    }

    // Above the panel lie only the always-on-top tooltip window and welcome overlay.
    auto& editor = rig.getEditor();
    // Children later in the list are drawn over the panel, so each one after it must be
    // always-on-top.
    for (int i = editor.getIndexOfChildComponent (&panel) + 1; i < editor.getNumChildComponents(); ++i)
        EXPECT_TRUE (editor.getChildComponent (i)->isAlwaysOnTop()) << i;
    EXPECT_EQ (panel.getTitle(), "Standalone virtual MIDI keyboard");
    EXPECT_EQ (panel.getKeyboard().getTitle(), "Virtual MIDI keyboard");
    // 90 and 91 come right after the last FX position's focus order, 89, checked in EditorIdsTest.
    EXPECT_EQ (rig.find ("standalone.keyboard.octaveDown").getExplicitFocusOrder(), 90);
    EXPECT_EQ (rig.find ("standalone.keyboard.octaveUp").getExplicitFocusOrder(), 91);
    EXPECT_EQ (rig.find<juce::Button> ("standalone.keyboard.octaveDown").getTooltip(),
               "Move the virtual keyboard down by one octave");
}

TEST (WrenfieldStandaloneKeyboardPanelTest, OctaveButtonsMoveTheKeysBetweenZeroAndSixty)
{
    struct OctaveCase
    {
        const char* clicks; // '-' Oct -, '+' Oct +
        int baseNote;
        bool downEnabled, upEnabled;
    };
    // The keys start at 36, and each click moves them by 12 within 0 to 60. Three downs reach 0
    // and disable Oct -, and further downs stay there. Two ups reach 60 and disable Oct +. "---+"
    // goes to 0, then up to 12.
    const OctaveCase cases[] = {
        { "", 36, true, true },        { "-", 24, true, true },     { "---", 0, false, true },
        { "-----", 0, false, true },   { "++", 60, true, false },   { "++++", 60, true, false },
        { "+++-", 48, true, true },    { "---+", 12, true, true },  { "---++++++", 60, true, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String ("clicks \"") + c.clicks + "\"");
        // A fresh rig for each case, so every click sequence starts from 36.
        test::EditorRig rig (standalone (nullptr));
        auto& panel = panelOf (rig);
        auto& down = rig.find<juce::Button> ("standalone.keyboard.octaveDown");
        auto& up = rig.find<juce::Button> ("standalone.keyboard.octaveUp");

        for (const char* p = c.clicks; *p != 0; ++p)
            click (*p == '-' ? down : up);

        EXPECT_EQ (panel.getBaseNote(), c.baseNote);
        // The base note and the keyboard's lowest visible key must move together.
        EXPECT_EQ (panel.getKeyboard().getLowestVisibleKey(), c.baseNote);
        EXPECT_EQ (down.isEnabled(), c.downEnabled);
        EXPECT_EQ (up.isEnabled(), c.upEnabled);
        // The framework's own scroll buttons never show, whatever moved the keys.
        for (auto* child : panel.getKeyboard().getChildren())
            EXPECT_FALSE (child->isVisible());
    }
}

// Clicks are placed near the bottom edge, where the velocity is highest.
TEST (WrenfieldStandaloneKeyboardPanelTest, MouseDownDragAndUpPlayChannelOneNotesAtMostAtTheSetVelocity)
{
    RecordingListener listener;
    test::EditorRig rig (standalone (&listener));
    auto& keyboard = panelOf (rig).getKeyboard();

    keyboard.mouseDown (mouseEventAt (keyboard, pointOnKey (keyboard, 60, 0.95f), false));
    keyboard.mouseDrag (mouseEventAt (keyboard, pointOnKey (keyboard, 62, 0.95f), true));
    keyboard.mouseUp (mouseEventAt (keyboard, pointOnKey (keyboard, 62, 0.95f), true));

    // Dragging from 60 to 62 releases 60 before sounding 62, then the release ends 62: four events
    // in all.
    ASSERT_EQ (listener.events.size(), 4u);
    const std::array<std::pair<bool, int>, 4> expected { { { true, 60 }, { false, 60 }, { true, 62 }, { false, 62 } } };
    for (size_t i = 0; i < expected.size(); ++i)
    {
        SCOPED_TRACE (i);
        EXPECT_EQ (listener.events[i].on, expected[i].first);
        EXPECT_EQ (listener.events[i].note, expected[i].second);
        // Every note plays on MIDI channel 1.
        EXPECT_EQ (listener.events[i].channel, 1);
    }
    // The velocity follows the click's height on the key, up to 0.82 at its bottom edge.
    EXPECT_GT (listener.events[0].velocity, 0.7f);
    // 0.95 of the height stays a little under the 0.82 cap.
    EXPECT_LE (listener.events[0].velocity, 0.82f);

    listener.events.clear();
    keyboard.mouseDown (mouseEventAt (keyboard, pointOnKey (keyboard, 64, 0.7f), false));
    ASSERT_EQ (listener.events.size(), 1u);
    // At 0.7 of the key's height the velocity is expected near 0.82 * 0.7 = 0.574, within 0.02.
    EXPECT_NEAR (listener.events[0].velocity, 0.82f * 0.7f, 0.02f);
}

TEST (WrenfieldStandaloneKeyboardPanelTest, TheWheelAndComputerKeysNeitherScrollNorPlay)
{
    RecordingListener listener;
    test::EditorRig rig (standalone (&listener));
    auto& keyboard = panelOf (rig).getKeyboard();

    juce::MouseWheelDetails wheel {};
    // Wheel moves downward, upward and sideways, each of which a stock keyboard would use to
    // scroll.
    for (const auto& [dx, dy] : { std::pair { 0.0f, 1.0f }, std::pair { 0.0f, -1.0f }, std::pair { 1.0f, 0.0f } })
    {
        wheel.deltaX = dx;
        wheel.deltaY = dy;
        keyboard.mouseWheelMove (mouseEventAt (keyboard, pointOnKey (keyboard, 60), false), wheel);
    }
    // 36 is where the keys start, so no wheel move shifted them.
    EXPECT_EQ (keyboard.getLowestVisibleKey(), 36);

    // The keys never take focus. For each character tried, keyPressed returning false leaves that
    // key to other components.
    EXPECT_FALSE (keyboard.getWantsKeyboardFocus());
    for (const char key : juce::String ("awsedftgyhujkolp;"))
        EXPECT_FALSE (keyboard.keyPressed (juce::KeyPress (key, 0, key)));
    EXPECT_FALSE (keyboard.keyStateChanged (true));
    EXPECT_TRUE (listener.events.empty());
}

TEST (WrenfieldStandaloneKeyboardPanelTest, ClicksOnKeysLeaveTheFocusAndTabPassesTheKeysBy)
{
    RecordingListener listener;
    test::EditorRig rig (standalone (&listener));
    auto& editor = rig.getEditor();
    auto* peer = editor.getPeer();
    ASSERT_NE (peer, nullptr);
    auto& panel = panelOf (rig);
    auto& keyboard = panel.getKeyboard();
    auto& down = rig.find<juce::Button> ("standalone.keyboard.octaveDown");
    auto& up = rig.find<juce::Button> ("standalone.keyboard.octaveUp");

    // Focus starts on Oct +, so the click below can show it stays there.
    up.grabKeyboardFocus();
    ASSERT_TRUE (up.hasKeyboardFocus (false));

    // A real click on a key, through the window.
    const auto onKey = editor.getLocalPoint (&keyboard, pointOnKey (keyboard, 67));
    const auto time = juce::Time::currentTimeMillis();
    // Press, then release 50 ms later, routed by the window's own hit testing down to the key.
    peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, onKey,
                            juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier),
                            juce::MouseInputSource::defaultPressure, 0.0f, time);
    peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, onKey, juce::ModifierKeys(),
                            juce::MouseInputSource::defaultPressure, 0.0f, time + 50);
    ASSERT_EQ (listener.events.size(), 2u);
    EXPECT_EQ (listener.events[0].note, 67);
    // Playing the note did not move the focus.
    EXPECT_TRUE (up.hasKeyboardFocus (false));

    // Tab and Shift-Tab from the octave buttons: the keys and their hidden scroll buttons are never
    // reached, so Return can only ever press what the user sees.
    const auto pressTab = [peer] (bool backwards)
    {
        peer->handleKeyPress (juce::KeyPress (juce::KeyPress::tabKey,
                                              backwards ? juce::ModifierKeys::shiftModifier : 0, 0));
    };
    for (const bool backwards : { false, true })
    {
        SCOPED_TRACE (backwards ? "Shift-Tab" : "Tab");
        down.grabKeyboardFocus();
        // At most 200 Tabs, so a focus cycle that never comes back to Oct - ends the loop instead
        // of hanging it.
        for (int step = 0; step < 200; ++step)
        {
            pressTab (backwards);
            auto* focused = juce::Component::getCurrentlyFocusedComponent();
            ASSERT_NE (focused, nullptr);
            // ASSERT stops the loop at the first step that reaches the keys or one of their
            // children.
            ASSERT_FALSE (focused == &keyboard || keyboard.isParentOf (focused)) << "step " << step;
            if (focused == &down)
                break;
        }
    }

    down.grabKeyboardFocus();
    pressTab (false);
    // Focus order 90 is followed by 91.
    EXPECT_TRUE (up.hasKeyboardFocus (false));
    // Return clicks the focused Oct + button. That click is posted, so it is pumped, after which
    // the keys sit at 36 + 12 = 48.
    peer->handleKeyPress (juce::KeyPress (juce::KeyPress::returnKey));
    test::pumpMessages();
    EXPECT_EQ (panel.getBaseNote(), 48);
    EXPECT_EQ (keyboard.getLowestVisibleKey(), 48);
}

TEST (WrenfieldStandaloneKeyboardPanelTest, HeldNotesEndBeforeTheEditorsChildrenGo)
{
    RecordingListener listener;
    test::EditorRig rig (standalone (&listener));
    pressKey (panelOf (rig).getKeyboard(), 60);
    ASSERT_EQ (listener.events.size(), 1u);

    // The SafePointer goes null once the footer is deleted, so it can show whether the editor's
    // children still exist when the note ends.
    juce::Component::SafePointer<juce::Component> footer (&rig.getEditor().getFooter());
    bool footerAliveAtNoteOff = false;
    // Checked from inside the note-off callback itself.
    listener.onNoteOff = [&] { footerAliveAtNoteOff = footer != nullptr; };

    // Closing must end the held note before the editor's children are torn down.
    rig.closeEditor();
    ASSERT_EQ (listener.events.size(), 2u);
    EXPECT_FALSE (listener.events[1].on);
    EXPECT_EQ (listener.events[1].note, 60);
    EXPECT_EQ (listener.events[1].channel, 1);
    EXPECT_TRUE (footerAliveAtNoteOff);
}

TEST (WrenfieldStandaloneKeyboardPanelTest, ShowWelcomeNowEndsHeldNotesBeforeTheOverlayShows)
{
    RecordingListener listener;
    test::EditorRig rig (standalone (&listener));
    auto& editor = rig.getEditor();
    auto& panel = panelOf (rig);
    pressKey (panel.getKeyboard(), 48);
    pressKey (panel.getKeyboard(), 48); // a second press on the same key holds it once
    ASSERT_EQ (listener.events.size(), 1u);

    // Starts as true, so a missing check inside the callback cannot pass the EXPECT_FALSE below.
    bool overlayVisibleAtNoteOff = true;
    listener.onNoteOff = [&] { overlayVisibleAtNoteOff = editor.getWelcomeOverlay().isVisible(); };
    // Switch to the settings page, where the Show welcome now button lives.
    editor.setPage (Page::settings);
    click (rig.find<juce::Button> ("settings.showWelcomeNow"));

    ASSERT_EQ (listener.events.size(), 2u);
    EXPECT_FALSE (listener.events[1].on);
    EXPECT_EQ (listener.events[1].note, 48);
    EXPECT_FALSE (overlayVisibleAtNoteOff);
    EXPECT_TRUE (editor.getWelcomeOverlay().isVisible());
    // The keyboard state's own record of the note is cleared too, not just the listener told.
    EXPECT_FALSE (panel.getKeyboardState().isNoteOn (1, 48));
}

TEST (WrenfieldStandaloneKeyboardPanelTest, WithoutAListenerShowWelcomeNowLeavesThePanelsNotesAlone)
{
    test::EditorRig rig (standalone (nullptr));
    auto& panel = panelOf (rig);
    pressKey (panel.getKeyboard(), 55);
    ASSERT_TRUE (panel.getKeyboardState().isNoteOn (1, 55));

    rig.getEditor().setPage (Page::settings);
    click (rig.find<juce::Button> ("settings.showWelcomeNow"));
    EXPECT_TRUE (rig.getEditor().getWelcomeOverlay().isVisible());
    // With no listener the note stays on in the panel's own state after the overlay shows.
    EXPECT_TRUE (panel.getKeyboardState().isNoteOn (1, 55));
}

TEST (WrenfieldStandaloneKeyboardPanelTest, AHeldKeyIsDrawnUnderTheWarmOverlay)
{
    test::EditorRig rig (standalone (nullptr));
    auto& keyboard = panelOf (rig).getKeyboard();
    // An unpressed white key, as the probe below reads it.
    const juce::Colour whiteKey = juce::Colour::fromRGB (205, 217, 213);
    const auto probe = pointOnKey (keyboard, 62, 0.8f).toInt(); // D4: no label on it

    EXPECT_EQ (test::snapshotOf (keyboard).getPixelAt (probe.x, probe.y), whiteKey);

    panelOf (rig).getKeyboardState().noteOn (1, 62, 0.8f);
    test::pumpMessages (150); // the keys redraw on their own 20 Hz timer
    const auto pressed = test::snapshotOf (keyboard).getPixelAt (probe.x, probe.y);
    // A pressed key is the white key with the warm accent at 0.58 alpha drawn over it, within 2 on
    // each colour channel.
    const auto expected = whiteKey.overlaidWith (palette::accentWarm.withAlpha (0.58f));
    EXPECT_NEAR (pressed.getRed(), expected.getRed(), 2);
    EXPECT_NEAR (pressed.getGreen(), expected.getGreen(), 2);
    EXPECT_NEAR (pressed.getBlue(), expected.getBlue(), 2);
}

// The program's audio path: the player's collector as the panel's listener, driven the way the
// device manager drives the player (see StandalonePlayerTest). The collector places notes by the
// wall clock and drops those older than 32 blocks at the next callback; large blocks keep a slow
// moment of the test (a sanitizer build, a busy machine) from dropping one.
class StandInDevice : public juce::AudioIODevice
{
public:
    // A device that opens and starts as a no-op and reports fixed values: 48 kHz, 2048-sample
    // blocks, two outputs and no inputs. The test itself calls the player's audio callback.
    StandInDevice() : juce::AudioIODevice ("Stand-in", "Test") {}

    juce::StringArray getOutputChannelNames() override { return { "Left", "Right" }; }
    juce::StringArray getInputChannelNames() override { return {}; }
    juce::Array<double> getAvailableSampleRates() override { return { sampleRate }; }
    juce::Array<int> getAvailableBufferSizes() override { return { blockSize }; }
    int getDefaultBufferSize() override { return blockSize; }
    juce::String open (const juce::BigInteger&, const juce::BigInteger&, double, int) override { return {}; }
    void close() override {}
    bool isOpen() override { return true; }
    void start (juce::AudioIODeviceCallback*) override {}
    void stop() override {}
    bool isPlaying() override { return true; }
    juce::String getLastError() override { return {}; }
    int getCurrentBufferSizeSamples() override { return blockSize; }
    double getCurrentSampleRate() override { return sampleRate; }
    int getCurrentBitDepth() override { return 32; }
    // 3 sets bits 0 and 1: both output channels are active.
    juce::BigInteger getActiveOutputChannels() const override { return 3; }
    juce::BigInteger getActiveInputChannels() const override { return 0; }
    int getOutputLatencyInSamples() override { return 0; }
    int getInputLatencyInSamples() override { return 0; }

    static constexpr double sampleRate = 48000.0;
    // One block is 2048 / 48000, about 42.7 ms, so the collector's 32-block limit is about 1.37 s.
    static constexpr int blockSize = 2048;
};

// Renders the given number of blocks and returns the largest absolute sample seen. Any non-finite
// sample forces 1e9, which then stays the peak and fails every upper bound.
float renderPeak (juce::AudioProcessorPlayer& player, int blocks)
{
    float peak = 0.0f;
    std::vector<float> left ((size_t) StandInDevice::blockSize), right ((size_t) StandInDevice::blockSize);
    std::array<float*, 2> outputs { left.data(), right.data() };
    for (int block = 0; block < blocks; ++block)
    {
        // No input channels, two outputs, a full block each time and an empty context.
        player.audioDeviceIOCallbackWithContext (nullptr, 0, outputs.data(), 2, StandInDevice::blockSize, {});
        for (const auto* channel : { &left, &right })
            for (const float sample : *channel)
                peak = std::isfinite (sample) ? std::max (peak, std::abs (sample)) : 1.0e9f;
    }
    return peak;
}

TEST (WrenfieldStandaloneKeyboardPanelTest, KeysClickedOnThePanelSoundThroughThePlayer)
{
    juce::AudioProcessorPlayer player;
    // The collector is the panel's listener, so clicked notes become MIDI for the player.
    test::EditorRig rig (standalone (&player.getMidiMessageCollector()));
    // A sound that sustains, so silence after a release proves the note-off arrived.
    ASSERT_TRUE (wrenfield::setParameterValue (rig.getProcessor().getValueTreeState(),
                                               (int) wrenfield::ParameterIndex::ampSustain, 0.8f));
    StandInDevice device;
    // The processor is set first, so starting the device prepares it at 48 kHz and 2048 samples.
    player.setProcessor (&rig.getProcessor());
    player.audioDeviceAboutToStart (&device);

    // Silence before any key is pressed.
    EXPECT_EQ (renderPeak (player, 2), 0.0f);

    auto& keyboard = panelOf (rig).getKeyboard();
    keyboard.mouseDown (mouseEventAt (keyboard, pointOnKey (keyboard, 60), false));
    const float heldPeak = renderPeak (player, 2);
    EXPECT_GT (heldPeak, 0.02f);
    EXPECT_LT (heldPeak, 1.0f);

    // 20 blocks, about 0.85 s, run past attack and decay into the sustain.
    renderPeak (player, 20);
    EXPECT_GT (renderPeak (player, 2), 0.02f); // still sounding while held
    keyboard.mouseUp (mouseEventAt (keyboard, pointOnKey (keyboard, 60), false));
    // 50 blocks, about 2.1 s, give the release time to fall silent.
    renderPeak (player, 50);
    EXPECT_LT (renderPeak (player, 1), 1.0e-4f);

    // A key still held when the window closes is released in the player too.
    keyboard.mouseDown (mouseEventAt (keyboard, pointOnKey (keyboard, 64), false));
    EXPECT_GT (renderPeak (player, 2), 0.02f);
    // Closing the editor releases the held 64 through the collector.
    rig.closeEditor();
    renderPeak (player, 50);
    EXPECT_LT (renderPeak (player, 1), 1.0e-4f);

    // The rig is declared after the player, so it is destroyed first; detaching here keeps the
    // player from holding its processor past that point.
    player.audioDeviceStopped();
    player.setProcessor (nullptr);
}
} // namespace
