// Host test entry point: the framework's message manager exists for the whole run, as in a host.
// A test program is no framework application, so nothing installs an X error handler: on a bare
// X server the first window would die of a BadAtom for window-manager atoms nobody has made yet.

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <X11/Xlib.h>

namespace
{
int ignoreXError (Display*, XErrorEvent*) { return 0; }

// Kept open for the whole run so the interned atoms stay.
Display* prepareDisplay()
{
    auto* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return nullptr;
    XSetErrorHandler (ignoreXError);
    for (const char* name : { "WM_STATE", "WM_PROTOCOLS", "WM_DELETE_WINDOW", "_NET_WM_STATE", "_NET_WM_PING" })
        XInternAtom (display, name, False);
    XSync (display, False);
    return display;
}
} // namespace

int main (int argc, char** argv)
{
    testing::InitGoogleTest (&argc, argv);
    auto* display = prepareDisplay();
    int result = 0;
    {
        const juce::ScopedJuceInitialiser_GUI juceInitialiser;
        result = RUN_ALL_TESTS();
    }
    if (display != nullptr)
        XCloseDisplay (display);
    return result;
}
