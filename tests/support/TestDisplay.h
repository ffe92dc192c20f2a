#pragma once

// The X display a test program puts its windows on. ctest runs test programs side by side, where
// windows on one shared server would take the keyboard focus (and with it the framework's
// foreground state) from each other; so a program that runs tests starts an Xvfb of its own
// whenever one is installed, with or without DISPLAY, and uses DISPLAY only when it cannot. With
// neither, the tests that need windows skip (RequireDisplay.h). A test program is no framework
// application either, so nothing installs an X error handler: on a bare X server the first window
// would die of a BadAtom for window-manager atoms nobody has made yet. Header only, for the unit
// and the host test programs alike.

#include "tests/support/PrivateXServer.h"
#include "tests/support/RequireDisplay.h"

#include <X11/Xlib.h>

#include <cstdlib>

namespace test
{
class TestDisplay
{
public:
    // Before the framework starts, on the only thread there is: it may change DISPLAY.
    explicit TestDisplay (bool runsTests)
    {
        if (runsTests)
        {
            server.start();
            if (server.isRunning())
                ::setenv ("DISPLAY", server.getDisplayName().c_str(), 1);
        }

        display = XOpenDisplay (nullptr);
        if (display == nullptr)
        {
            // Without DISPLAY the framework would try ":0", which may be another session's server,
            // or one that goes away mid-run: naming none keeps it as displayless as the tests think.
            if (runsTests)
                ::setenv ("DISPLAY", "none", 1);
            return;
        }
        displayAvailable() = true;
        XSetErrorHandler (ignoreXError);
        for (const char* name : { "WM_STATE", "WM_PROTOCOLS", "WM_DELETE_WINDOW", "_NET_WM_STATE", "_NET_WM_PING" })
            XInternAtom (display, name, False);
        // The pointer rests in the far corner, away from every test window, so the server's own
        // enter and motion events never compete with the input a test sends.
        const auto screen = DefaultScreen (display);
        XWarpPointer (display, None, RootWindow (display, screen), 0, 0, 0, 0, DisplayWidth (display, screen) - 1,
                      DisplayHeight (display, screen) - 1);
        XSync (display, False);
    }

    // After the framework has shut down. The connection was kept open so the atoms stay.
    ~TestDisplay()
    {
        if (display != nullptr)
            XCloseDisplay (display);
    }

private:
    static int ignoreXError (Display*, XErrorEvent*) { return 0; }

    PrivateXServer server;
    Display* display = nullptr;
};
} // namespace test
