#pragma once

// A host as a DAW is one: the built Wrenfield.vst3 loaded through VST3 hosting, its editor opened
// through the VST3 interface in a window on the desktop (the plug-in's own X window embedded in
// ours), driven with real X input, photographed with XGetImage, and every begin/end gesture and
// value change the plug-in reports to its host written down. Message thread only.

#include "tests/host/X11InputDriver.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <map>
#include <memory>
#include <vector>

namespace host
{
// What the host hears through its parameters' listeners, in arrival order.
class HostParameterLog : private juce::AudioProcessorParameter::Listener
{
public:
    enum class Kind { begin, end, value };
    struct Event
    {
        int parameterIndex;
        Kind kind;
        float value;
    };

    // Per parameter: its gestures, its value changes, and those that came outside a gesture.
    struct Summary
    {
        int begins = 0;
        int ends = 0;
        int values = 0;
        int valuesOutsideGesture = 0;
        bool nestedBegin = false;
    };

    explicit HostParameterLog (juce::AudioPluginInstance& plugin);
    ~HostParameterLog() override;

    void clear();
    std::vector<Event> getEvents() const;
    std::map<int, Summary> summarise() const;

    // Empty when every parameter that changed did so inside exactly one begin/end gesture and every
    // gesture was closed; otherwise one line per parameter at fault, named as the host names it.
    juce::String describeGestureFaults() const;

private:
    void parameterValueChanged (int parameterIndex, float newValue) override;
    void parameterGestureChanged (int parameterIndex, bool gestureIsStarting) override;

    juce::AudioPluginInstance& plugin;
    juce::CriticalSection lock;
    std::vector<Event> events;
};

class RealInputSession
{
public:
    // The editor's own fixed size.
    static constexpr int editorWidth = 1536;
    static constexpr int editorHeight = 900;

    // Loads the plug-in. A test that starts a session without an X display ends here, skipped.
    RealInputSession();
    ~RealInputSession();

    // False (with the test failed) when the bundle, the display or XTest is missing.
    bool isReady() const noexcept { return plugin != nullptr && input.isAvailable(); }

    juce::AudioPluginInstance& getPlugin() { return *plugin; }
    HostParameterLog& getLog() { return *log; }
    X11InputDriver& getInput() { return input; }

    // Opens the editor through the VST3 interface in a host window and waits until the plug-in's
    // own window is mapped inside it and has painted. False when it never appears.
    bool openEditor();
    void closeEditor();
    bool isEditorOpen() const noexcept { return editor != nullptr; }

    // The host window's X id and where the plug-in's editor lies on screen.
    unsigned long getHostWindow() const;
    juce::Point<int> toScreen (juce::Point<int> editorPosition) const;

    // Real input at editor coordinates; each step is followed by a pump of the event loop.
    void moveTo (juce::Point<int> editorPosition);
    void click (juce::Point<int> editorPosition);
    void drag (juce::Point<int> from, juce::Point<int> to, int steps = 12);
    // The halves of a drag, for a window that closes in the middle of one.
    void pressAt (juce::Point<int> editorPosition);
    void moveWhilePressed (juce::Point<int> from, juce::Point<int> to, int steps = 12);
    void release();
    void tapKey (X11InputDriver::Key key);
    void typeText (const juce::String& text);

    // The editor's pixels as the screen shows them (from an XGetImage of the host window): all of
    // it, or an area in editor coordinates.
    juce::Image captureEditor() const;
    juce::Image captureEditor (juce::Rectangle<int> editorArea) const;

    // Runs the host's event loop, which also runs the plug-in's (its X connection, timers and
    // messages are registered with the host's run loop), for about this long.
    static void pump (int milliseconds);

    // Pumps until the condition holds or the time runs out; returns the condition's last answer.
    static bool pumpUntil (const std::function<bool()>& condition, int timeoutMilliseconds);

    // Writes a capture to the folder named by WRENFIELD_REAL_INPUT_SNAPSHOTS, when set, for a look.
    static void keepSnapshot (const juce::Image& image, const juce::String& name);

private:
    class HostWindow;

    X11InputDriver input;
    std::unique_ptr<juce::AudioPluginInstance> plugin;
    std::unique_ptr<HostParameterLog> log;
    std::unique_ptr<HostWindow> window;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
};

// Resident memory of this process in bytes, from /proc/self/statm.
std::int64_t residentBytes();
} // namespace host
