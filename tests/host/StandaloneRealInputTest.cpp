// The standalone program as a user meets it: the built program started on the test's own X display
// with a window manager running, driven by real mouse and keyboard events from the X server and
// seen through screenshots of its window.

#include "tests/host/StandaloneProgram.h"
#include "tests/support/PixelDifference.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
using host::StandaloneProgram;
using Key = host::X11InputDriver::Key;

// The header's "<" button, the first stop of the editor's Tab order, with room for its ring.
const juce::Rectangle<int> firstStopArea { 296, 10, 40, 42 };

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
        ASSERT_TRUE (program.start()) << "the program's window never appeared under openbox\n"
                                      << program.describeOutput();

        const auto dialog = program.openSettingsDialog();
        ASSERT_NE (dialog, 0u) << "the settings dialog never opened";
        c.close (program, dialog);
        ASSERT_TRUE (host::waitFor ([&] { return program.findWindowNamed ("Audio/MIDI Settings") == 0; }))
            << "the dialog stayed open";
        ASSERT_TRUE (program.waitForKeyboardFocus()) << "the keyboard never came back to the program's window";

        // The ring shows once the Tab has gone through; before, the stop looks as it did with the
        // dialog gone.
        const auto unfocused = program.captureEditor (firstStopArea);
        program.getInput().tapKey (Key::tab);
        EXPECT_TRUE (host::waitFor (
            [&] { return test::countDifferingPixels (unfocused, program.captureEditor (firstStopArea)) > 40; }, 3000))
            << "no ring appeared on the first stop";
    }
}
} // namespace
