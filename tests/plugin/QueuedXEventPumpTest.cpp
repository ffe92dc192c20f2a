// A close request from the window manager that Xlib read ahead while the message thread waited for
// a reply still reaches the window, though nothing more ever comes over the wire.

#include "plugin/QueuedXEventPump.h"
#include "tests/support/EditorRig.h"
#include "tests/support/RequireDisplay.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <chrono>
#include <thread>

// Last: Xlib's macros (None, Bool, Status) would clash with the names above.
#include <X11/Xlib.h>

namespace
{
class CountingWindow : public juce::DocumentWindow
{
public:
    CountingWindow() : juce::DocumentWindow ("Queued events", juce::Colours::black, 0)
    {
        setBounds (100, 100, 300, 200);
        addToDesktop();
        setVisible (true);
    }

    void closeButtonPressed() override { ++closeRequests; }

    int closeRequests = 0;
};

TEST (QueuedXEventPumpTest, ACloseRequestXlibReadAheadReachesTheWindow)
{
    test::requireDisplay();
    CountingWindow window;
    // Every event that mapping the window brings has come and gone.
    test::pumpMessages (300);
    const wrenfield::QueuedXEventPump pump;

    // A second client sends what a window manager sends for its close button...
    auto* other = XOpenDisplay (nullptr);
    ASSERT_NE (other, nullptr);
    XEvent close {};
    close.xclient.type = ClientMessage;
    close.xclient.window = reinterpret_cast<::Window> (window.getWindowHandle());
    close.xclient.message_type = XInternAtom (other, "WM_PROTOCOLS", False);
    close.xclient.format = 32;
    close.xclient.data.l[0] = static_cast<long> (XInternAtom (other, "WM_DELETE_WINDOW", False));
    close.xclient.data.l[1] = CurrentTime;
    XSendEvent (other, close.xclient.window, False, NoEventMask, &close);
    XSync (other, False);
    XCloseDisplay (other);
    std::this_thread::sleep_for (std::chrono::milliseconds (50));

    // ... and before the loop looks at the connection, the message thread asks the server something
    // and waits for the answer, which brings the request into Xlib's queue.
    juce::Desktop::getMousePosition();

    for (int i = 0; i < 100 && window.closeRequests == 0; ++i)
        test::pumpMessages (10);
    EXPECT_EQ (window.closeRequests, 1);
}
} // namespace
