#include "bench/BenchmarkDisplay.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <X11/Xlib.h>

namespace bench
{
namespace
{
int ignoreXError (Display*, XErrorEvent*) { return 0; }
} // namespace

// No framework application installs an X error handler in a benchmark, and a bare X server lacks
// the window-manager atoms a window looks up: they are made first, on a connection kept open.
bool initialiseGui()
{
    static Display* const display = []
    {
        auto* d = XOpenDisplay (nullptr);
        if (d != nullptr)
        {
            XSetErrorHandler (ignoreXError);
            for (const char* name : { "WM_STATE", "WM_PROTOCOLS", "WM_DELETE_WINDOW", "_NET_WM_STATE", "_NET_WM_PING" })
                XInternAtom (d, name, False);
            XSync (d, False);
        }
        return d;
    }();
    if (display == nullptr)
        return false;

    // Kept to the end of the process: shutting the GUI down at exit, after windows have been on the
    // desktop, races the X connection's own teardown.
    static const auto* gui = new juce::ScopedJuceInitialiser_GUI();
    juce::ignoreUnused (gui);
    return true;
}

bool skippedWithoutDisplay (benchmark::State& state)
{
    if (initialiseGui())
        return false;
    state.SkipWithError ("no X display: run under xvfb-run or set DISPLAY");
    return true;
}
} // namespace bench
