// The standalone program as a user meets it: the built program started on the test's own X display
// with a window manager running, driven by real mouse and keyboard events from the X server and
// seen through screenshots of its window.

#include "tests/host/X11InputDriver.h"
#include "tests/support/PixelDifference.h"
#include "tests/support/RequireDisplay.h"
#include "tests/support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

namespace
{
using Key = host::X11InputDriver::Key;

// The program's window: its own title bar with the Options button at the left, the editor filling
// the rest from the bottom right (1536 x 900, with the 80 px keyboard panel below).
constexpr int editorWidth = 1536;
constexpr int editorHeightWithKeyboard = 980;
const juce::Point<int> optionsButton { 38, 15 };
// The header's "<" button, the first stop of the editor's Tab order, with room for its ring.
const juce::Rectangle<int> firstStopArea { 296, 10, 40, 42 };
// Below a popup menu's top edge, inside its first item ("Audio/MIDI Settings...").
constexpr int firstMenuItemY = 12;

bool waitFor (const std::function<bool()>& condition, int timeoutMilliseconds = 5000)
{
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMilliseconds;
    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() > deadline)
            return false;
        std::this_thread::sleep_for (std::chrono::milliseconds (20));
    }
    return true;
}

// The program on a display of the test's own, under openbox, with a home of its own whose
// preferences have the welcome screen seen and hover help off (no card or tip covers a control).
class StandaloneProgram
{
public:
    StandaloneProgram()
    {
        test::requireDisplay();
        test::TemporaryHome::writeFile (home.getFolder().getChildFile (".config/Orbisant/Wrenfield/GUI.properties"),
                                        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                        "<WrenfieldGuiPreferences format=\"1\" hoverHelp=\"0\" welcomeEnabled=\"1\" "
                                        "welcomeSeen=\"1\"/>\n");
        if (! input.isAvailable() || ! windowManager.start ("openbox --sm-disable", 0)
            || ! waitFor ([this] { return input.hasWindowManager(); }))
            return;
        if (! program.start (juce::StringArray { WRENFIELD_STANDALONE_PROGRAM }, 0))
            return;
        waitFor ([this] { return (window = findWindowNamed ("Wrenfield")) != 0; }, 10000);
        // The first frames and the audio device's start-up settle before anything is pressed.
        std::this_thread::sleep_for (std::chrono::milliseconds (1500));
    }

    ~StandaloneProgram()
    {
        for (auto* process : { &program, &windowManager })
        {
            process->kill();
            process->waitForProcessToFinish (5000);
        }
        waitFor ([this] { return ! input.hasWindowManager(); });
    }

    bool isRunning() const noexcept { return window != 0; }
    host::X11InputDriver& getInput() { return input; }

    unsigned long findWindowNamed (const juce::String& name) const
    {
        for (auto candidate : input.getDescendants (input.getRootWindow(), true))
            if (input.getName (candidate) == name)
                return candidate;
        return 0;
    }

    juce::Array<unsigned long> getShownWindows() const { return input.getDescendants (input.getRootWindow(), true); }

    void click (juce::Point<int> screenPosition)
    {
        input.moveTo (screenPosition);
        input.pressButton();
        input.releaseButton();
        std::this_thread::sleep_for (std::chrono::milliseconds (300));
    }

    juce::Point<int> toScreen (juce::Point<int> windowPosition) const
    {
        return input.getScreenBounds (window).getPosition() + windowPosition;
    }

    juce::Image captureEditor (juce::Rectangle<int> editorArea) const
    {
        const auto bounds = input.getScreenBounds (window);
        return input.capture (window, editorArea.translated (bounds.getWidth() - editorWidth,
                                                             bounds.getHeight() - editorHeightWithKeyboard));
    }

    // Options, then the menu's first item; the settings dialog's window, or 0 when none opened.
    unsigned long openSettingsDialog()
    {
        const auto before = getShownWindows();
        click (toScreen (optionsButton));
        unsigned long menu = 0;
        waitFor ([&]
                 {
                     for (auto candidate : getShownWindows())
                         if (! before.contains (candidate) && input.getScreenBounds (candidate).getHeight() > 40)
                             menu = candidate;
                     return menu != 0;
                 });
        if (menu == 0)
            return 0;
        const auto menuBounds = input.getScreenBounds (menu);
        click ({ menuBounds.getCentreX(), menuBounds.getY() + firstMenuItemY });

        unsigned long dialog = 0;
        waitFor ([&] { return (dialog = findWindowNamed ("Audio/MIDI Settings")) != 0; });
        std::this_thread::sleep_for (std::chrono::milliseconds (500));
        return dialog;
    }

private:
    test::TemporaryHome home;
    host::X11InputDriver input;
    juce::ChildProcess windowManager;
    juce::ChildProcess program;
    unsigned long window = 0;
};

// After the audio and MIDI settings close, the keyboard is where a user left it: the first Tab
// reaches the editor's first stop and draws its ring, with no click in the window first.
TEST (StandaloneRealInputTest, AfterTheSettingsDialogClosesTheFirstTabShowsTheEditorsFirstStop)
{
    struct Case
    {
        const char* name;
        std::function<void (StandaloneProgram&, unsigned long dialog)> close;
    };
    const Case cases[] = {
        { "closed with Escape", [] (StandaloneProgram& p, unsigned long) { p.getInput().tapKey (Key::escape); } },
        { "closed by the window manager",
          [] (StandaloneProgram& p, unsigned long dialog) { p.getInput().askWindowManagerToClose (dialog); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        StandaloneProgram program;
        ASSERT_TRUE (program.isRunning()) << "the program's window never appeared under openbox";

        const auto dialog = program.openSettingsDialog();
        ASSERT_NE (dialog, 0u) << "the settings dialog never opened";
        c.close (program, dialog);
        ASSERT_TRUE (waitFor ([&] { return program.findWindowNamed ("Audio/MIDI Settings") == 0; }))
            << "the dialog stayed open";
        std::this_thread::sleep_for (std::chrono::milliseconds (500));

        const auto unfocused = program.captureEditor (firstStopArea);
        program.getInput().tapKey (Key::tab);
        EXPECT_TRUE (waitFor ([&] { return test::countDifferingPixels (unfocused, program.captureEditor (firstStopArea)) > 40; },
                              3000))
            << "no ring appeared on the first stop";
    }
}
} // namespace
