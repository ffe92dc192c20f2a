/*
 * Drives the real editor from a test through the real message loop and window peer. pumpMessages
 * runs the Linux system queue by hand; the input helpers turn component coordinates into peer
 * coordinates and feed mouse and key events to the peer, as the windowing system would. EditorRig
 * writes the preferences file first, then builds and prepares the processor, then opens the editor
 * on it. Teardown runs in the reverse order: the editor goes before the processor it was built on.
 */
#include "tests/support/EditorRig.h"

#include "tests/support/RequireDisplay.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

namespace juce
{
// The Linux message loop's own step; declared here because the framework keeps it internal.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace test
{
void pumpMessages (int milliseconds)
{
    // jmax clamps a negative wait to zero, so a call with no time still drains the queue once.
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) juce::jmax (0, milliseconds);
    for (;;)
    {
        // Passing true makes each step return false as soon as nothing is pending, so this loop
        // empties the queue without blocking.
        while (juce::dispatchNextMessageOnSystemQueue (true))
        {
        }
        // The deadline is checked only after a full drain, so messages posted by earlier ones are
        // handled before the call returns.
        if (juce::Time::getMillisecondCounter() >= deadline)
            return;
        // A short sleep between drains lets timers come due without spinning the processor.
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }
}

// Depth first, parent before children, so the first match in tree order wins.
juce::Component* findComponentById (juce::Component& root, const juce::String& id)
{
    if (root.getComponentID() == id)
        return &root;
    for (auto* child : root.getChildren())
        if (auto* found = findComponentById (*child, id))
            return found;
    return nullptr;
}

juce::Image snapshotOf (juce::Component& component)
{
    // Renders only the component's own bounds, at scale 1, from its paint methods rather than from
    // the screen.
    return component.createComponentSnapshot (component.getLocalBounds(), true, 1.0f);
}

namespace
{
juce::ComponentPeer& peerOf (juce::Component& component)
{
    auto* peer = component.getPeer();
    if (peer == nullptr)
        throw std::runtime_error ("the component is in no window on the desktop");
    return *peer;
}

juce::Point<float> positionInPeer (juce::Component& component, std::optional<juce::Point<int>> position)
{
    const auto local = position.value_or (component.getLocalBounds().getCentre());
    auto& peer = peerOf (component);
    // Peer events take positions relative to the peer's top-level component, so the point is
    // converted from the target component's coordinates.
    return peer.getComponent().getLocalPoint (&component, local).toFloat();
}

juce::int64 eventTime()
{
    // Each event a little later than the one before, so no two look like a double click.
    static juce::int64 last = 0;
    // Each stamp is at least 400 ms after the last one across the whole process: two calls at time
    // 1000 return 1000 and then 1400.
    last = juce::jmax (last + 400, juce::Time::currentTimeMillis());
    return last;
}

void sendMouse (juce::Component& component, juce::Point<float> where, juce::ModifierKeys modifiers)
{
    // Components read the global modifier state during event handling, so it must match the
    // buttons in the event.
    juce::ModifierKeys::currentModifiers = modifiers;
    peerOf (component).handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, where, modifiers,
                                         juce::MouseInputSource::defaultPressure,
                                         juce::MouseInputSource::defaultOrientation, eventTime());
}
} // namespace

void moveMouseTo (juce::Component& component, std::optional<juce::Point<int>> position)
{
    sendMouse (component, positionInPeer (component, position), {});
    pumpMessages();
}

void click (juce::Component& component, std::optional<juce::Point<int>> position)
{
    // The position is worked out before any event, because the click may delete or move the
    // component.
    const auto where = positionInPeer (component, position);
    juce::Component::SafePointer<juce::Component> safe (&component);
    auto& peer = peerOf (component);
    // A move with no buttons first, then the press with the left button held.
    sendMouse (peer.getComponent(), where, {});
    sendMouse (peer.getComponent(), where, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier));
    // The click may close the window that held the component.
    if (safe != nullptr && safe->getPeer() != nullptr)
        sendMouse (*safe, where, {});
    // Cleared after every click so that no button seems held during later events or tests.
    juce::ModifierKeys::currentModifiers = {};
    pumpMessages();
}

bool pressKey (juce::Component& anyInWindow, const juce::KeyPress& key)
{
    juce::ModifierKeys::currentModifiers = key.getModifiers();
    // The returned flag says whether any component in the window used the key.
    const bool used = peerOf (anyInWindow).handleKeyPress (key);
    juce::ModifierKeys::currentModifiers = {};
    pumpMessages();
    return used;
}

EditorRig::EditorRig() : EditorRig (Options {}) {}

EditorRig::EditorRig (Options rigOptions) : options (rigOptions)
{
    // The editor opens menus, dialogs and windows of its own, which need a display.
    requireDisplay();
    presetRoot = home.getFolder().getChildFile ("Presets");
    preferencesFile = home.getFolder().getChildFile ("prefs").getChildFile ("GUI.properties");
    // The file is written unless the rig wants the first-run overlay with hover help on; that case
    // starts with no preferences file.
    if (options.welcomeSeen || ! options.hoverHelp)
        TemporaryHome::writeFile (preferencesFile,
                                  juce::String ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<WrenfieldGuiPreferences format=\"1\" ")
                                      + "hoverHelp=\"" + (options.hoverHelp ? "1" : "0") + "\" welcomeEnabled=\"1\" "
                                      + "welcomeSeen=\"" + (options.welcomeSeen ? "1" : "0") + "\"/>\r\n");
    preferences = std::make_shared<wrenfield::gui::WrenfieldGuiPreferences> (preferencesFile);

    // The wrapper type is global state read by the next processor built; it is reset right after
    // so that later processors are not marked standalone.
    if (options.standalone)
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Standalone);
    processor = std::make_unique<WrenfieldAudioProcessor> (presetRoot, options.presetFileAccess);
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    processor->prepareToPlay (44100.0, 512);

    openEditor();
}

EditorRig::~EditorRig()
{
    closeEditor();
    processor.reset();
    pumpMessages();
}

void EditorRig::openEditor()
{
    editor = std::make_unique<WrenfieldAudioProcessorEditor> (*processor, preferences, options.keyboardListener);
    if (options.onDesktop)
    {
        editor->addToDesktop (juce::ComponentPeer::windowIsTemporary);
        editor->setVisible (true);
        editor->toFront (true);
        // The server may take a moment to map the window and hand it the focus. The framework
        // counts the program as in front (which tooltips need) only once it has handled the focus
        // event, and Xlib may hold that event back until more traffic arrives: a repaint brings it.
        auto& peer = *editor->getPeer();
        // Waits at most five seconds; on timeout the rig carries on without failing.
        const auto deadline = juce::Time::getMillisecondCounter() + 5000;
        while (! (peer.isFocused() && juce::Process::isForegroundProcess())
               && juce::Time::getMillisecondCounter() < deadline)
        {
            // Focus is asked for again on each pass, since the server may not have mapped the
            // window yet.
            if (! peer.isFocused())
                peer.grabFocus();
            editor->repaint();
            peer.performAnyPendingRepaintsNow();
            pumpMessages (10);
        }
    }
    pumpMessages();
}

void EditorRig::closeEditor()
{
    // Deleting the editor posts messages, so the queue is pumped before the next step.
    editor.reset();
    pumpMessages();
}

juce::Component& EditorRig::find (const juce::String& id)
{
    auto* found = editor != nullptr ? findComponentById (*editor, id) : nullptr;
    // The exception ends the test and Google Test reports it as a failure.
    if (found == nullptr)
        throw std::runtime_error ("no component with id " + id.toStdString());
    return *found;
}

void EditorRig::tick()
{
    // Calls the timer directly so that a test sets the pace; an editor must be open.
    editor->timerCallback();
}
} // namespace test
