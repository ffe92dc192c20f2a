#pragma once

// The real editor on a real processor for editor tests: preset files under a temporary home,
// preferences in a temporary file (never the user's), the message loop pumped by hand, and the
// small lookups and snapshots the tests share. A test that builds a rig without an X display ends
// there, skipped.

#include "editor/WrenfieldAudioProcessorEditor.h"
#include "plugin/WrenfieldAudioProcessor.h"
#include "tests/support/TemporaryHome.h"

#include <memory>
#include <optional>

namespace test
{
// Handles pending messages (async updates, posted callbacks, timers that are due) until none is
// left, then keeps doing so until `milliseconds` have passed.
void pumpMessages (int milliseconds = 0);

// The first component below `root` (or root itself) with this component id, depth first.
juce::Component* findComponentById (juce::Component& root, const juce::String& id);

template <typename ComponentType>
ComponentType* findById (juce::Component& root, const juce::String& id)
{
    return dynamic_cast<ComponentType*> (findComponentById (root, id));
}

// What the component shows, rendered at scale 1 by its own paint and its children's.
juce::Image snapshotOf (juce::Component& component);

// Real input through the window's peer, as the windowing system delivers it; the component must
// be showing in a window on the desktop. Positions are in the component's own coordinates
// (default: its centre). Each call handles the messages it causes before it returns.
void moveMouseTo (juce::Component& component, std::optional<juce::Point<int>> position = {});
void click (juce::Component& component, std::optional<juce::Point<int>> position = {});
bool pressKey (juce::Component& anyInWindow, const juce::KeyPress& key);

class EditorRig
{
public:
    struct Options
    {
        bool standalone = false;                                // the processor thinks it runs standalone
        bool onDesktop = false;                                 // a real window, in front and focused
        bool welcomeSeen = true;                                // false: the first-run overlay shows
        bool presetFileAccess = true;
        juce::MidiKeyboardState::Listener* keyboardListener = nullptr;
        bool hoverHelp = true;                                  // false: the file switches hover help off
    };

    EditorRig();
    explicit EditorRig (Options options);
    ~EditorRig();

    WrenfieldAudioProcessor& getProcessor() noexcept { return *processor; }
    WrenfieldAudioProcessorEditor& getEditor() noexcept { return *editor; }
    bool hasEditor() const noexcept { return editor != nullptr; }
    const std::shared_ptr<wrenfield::gui::WrenfieldGuiPreferences>& getPreferences() const noexcept { return preferences; }
    const juce::File& getPreferencesFile() const noexcept { return preferencesFile; }
    const juce::File& getPresetRoot() const noexcept { return presetRoot; }
    const TemporaryHome& getHome() const noexcept { return home; }

    // Deletes the editor as a host closing the window would; openEditor builds a new one.
    void closeEditor();
    void openEditor();

    // The component with this id inside the editor; fails the test when absent.
    juce::Component& find (const juce::String& id);
    template <typename ComponentType>
    ComponentType& find (const juce::String& id)
    {
        auto* typed = dynamic_cast<ComponentType*> (&find (id));
        if (typed == nullptr)
            throw std::runtime_error ("component " + id.toStdString() + " has another type");
        return *typed;
    }

    // One 30 Hz tick of the editor, as its timer would run it.
    void tick();

private:
    Options options;
    TemporaryHome home;
    juce::File presetRoot;
    juce::File preferencesFile;
    std::shared_ptr<wrenfield::gui::WrenfieldGuiPreferences> preferences;
    std::unique_ptr<WrenfieldAudioProcessor> processor;
    std::unique_ptr<WrenfieldAudioProcessorEditor> editor;
};
} // namespace test
