#pragma once

// The built standalone program as a user meets it: started as its own process on the test's X
// display under a window manager (openbox), with a home of its own, driven by real mouse and
// keyboard events through the X server, seen through captures of its windows, and ended the ways
// a user ends it. Every wait is for something the program shows, and each step a busy machine can
// lose (a click that lands before a menu takes input) is tried again before it counts as failed.

#include "tests/host/X11InputDriver.h"
#include "tests/support/TemporaryHome.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <optional>
#include <string>

#include <sys/types.h>

namespace host
{
// Polls every 20 ms until the condition holds or the time runs out; returns the last answer.
bool waitFor (const std::function<bool()>& condition, int timeoutMilliseconds = 5000);

class StandaloneProgram
{
public:
    // The editor fills the window's bottom right: 1536 x 900 with the 80 px keyboard panel below.
    static constexpr int editorWidth = 1536;
    static constexpr int editorHeight = 980;

    // The program under test: the build's own, or the build WRENFIELD_STANDALONE_UNDER_TEST names
    // (a sanitizer build of the same sources).
    static juce::File getExecutable();

    // A home whose GUI preferences have the welcome screen seen and hover help off (no card or tip
    // covers a control), and openbox running on the display: the test's own, or the one named
    // (":N"). A test without a display ends here, skipped.
    explicit StandaloneProgram (const juce::String& displayName = {});
    ~StandaloneProgram();

    const juce::File& getHome() const noexcept { return home.getFolder(); }
    // Where the program keeps its device settings and its sound.
    juce::File getSettingsFile() const;
    X11InputDriver& getInput() noexcept { return input; }

    // Starts the program and waits until its window is mapped, placed and painted. False, with
    // what the program printed kept for describeOutput(), when it never is. Again once the last
    // start's process has ended: the next launch, with the same home.
    bool start();
    // The same, in a terminal of its own as a user's shell starts it: a new session whose
    // controlling terminal is a pseudo-terminal, its input and output there.
    bool startInTerminal();
    // Closes the terminal window: its master side goes, and the system hangs the terminal up.
    void closeTerminal();

    //==========================================================================
    // The process.
    void sendSignal (int signalNumber);
    // "exit status N" or "killed by signal N (name)" once the process has ended within the
    // time, "still running" otherwise.
    std::string waitForExit (int timeoutMilliseconds);
    // What the program wrote to its error stream (a sanitizer's report, say), for a failure message.
    juce::String describeOutput() const;

    //==========================================================================
    // The screen.
    unsigned long getMainWindow() const noexcept { return mainWindow; }
    unsigned long findWindowNamed (const juce::String& name) const;
    // Waits for a mapped window of this title; 0 when none appears in time.
    unsigned long waitForWindowNamed (const juce::String& name, int timeoutMilliseconds = 5000) const;
    juce::Point<int> toScreen (juce::Point<int> windowPosition) const;
    juce::Point<int> editorToScreen (juce::Point<int> editorPosition) const;
    juce::Image captureEditor (juce::Rectangle<int> editorArea) const;
    // Waits until the X server gives the keyboard to the main window (or a window inside it).
    bool waitForKeyboardFocus (int timeoutMilliseconds = 5000) const;
    // Waits until an area of the editor differs from a capture of it taken before.
    bool waitUntilEditorChanges (juce::Rectangle<int> editorArea, const juce::Image& before,
                                 int timeoutMilliseconds = 5000) const;

    //==========================================================================
    // Real input, in the program's window coordinates or the editor's.
    void click (juce::Point<int> screenPosition);
    void clickEditor (juce::Point<int> editorPosition);
    void typeText (const juce::String& text);

    // Opens the Options menu; its window, or 0 when it never opened. Returns once the menu takes
    // input: the framework ignores a click on a menu younger than a quarter of a second.
    unsigned long openOptionsMenu();
    // Options, then the menu's item at this index (from 0: "Audio/MIDI Settings...", then "Save
    // current state...", "Load a saved state...", "Reset to default state"), tried again until the
    // window of this title opens; that window, or 0.
    unsigned long chooseOptionsItem (int itemIndex, const juce::String& windowTitle);
    unsigned long openSettingsDialog() { return chooseOptionsItem (0, "Audio/MIDI Settings"); }

    // A value as a user types it: a click on a knob's value box, the text, Return, and the box shows
    // something new and settles.
    bool typeValue (juce::Rectangle<int> valueBox, const juce::String& text);
    // Waits until an area of the editor shows something other than it did, then stays still (by
    // default for long enough that a text box still being edited would have blinked its caret).
    bool waitUntilSettledDifferently (juce::Rectangle<int> editorArea, const juce::Image& before,
                                      int stillPolls = 40);
    // An area of the editor once it has looked the same for this many polls (20 ms apart; 40 outlast
    // a caret's blink); an invalid image when it never does within 5 s.
    juce::Image captureWhenStill (juce::Rectangle<int> editorArea, int stillPolls = 40) const;

    // Asks the window manager to close the program's main window, as its close button would.
    void closeThroughWindowManager();

    // Lets go of the display (input and window manager) before a test ends its server under the
    // program; nothing on the screen can be used afterwards.
    void leaveDisplay();

private:
    juce::Array<unsigned long> getShownWindows() const;
    bool spawn (const char* terminalPath);

    juce::String displayName;
    test::TemporaryHome home;
    X11InputDriver input;
    juce::ChildProcess windowManager;
    int terminalMaster = -1;
    pid_t program = -1;
    std::optional<int> waitStatus;
    unsigned long mainWindow = 0;
};
} // namespace host
