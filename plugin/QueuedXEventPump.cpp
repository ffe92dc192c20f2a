// The framework's X11 internals are declared only with this set.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "plugin/QueuedXEventPump.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <juce_events/native/juce_linux_EventLoopInternal.h>

namespace wrenfield
{
namespace
{
// How long a read-ahead event may wait at most; a close request needs no quicker answer.
constexpr int checkIntervalMilliseconds = 100;
} // namespace

QueuedXEventPump::QueuedXEventPump() { startTimer (checkIntervalMilliseconds); }

QueuedXEventPump::~QueuedXEventPump() { stopTimer(); }

void QueuedXEventPump::timerCallback()
{
    auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
    auto* display = windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;
    if (display == nullptr)
        return;

    auto& x11 = *juce::X11Symbols::getInstance();
    int queued = 0;
    int connection = -1;
    {
        // Counts what Xlib already holds, without reading the socket or asking the server.
        const juce::XWindowSystemUtilities::ScopedXLock lock;
        queued = x11.xEventsQueued (display, QueuedAlready);
        connection = x11.xConnectionNumber (display);
    }

    // The framework's own handler of the connection takes every queued event, as it does when the
    // socket has data.
    if (queued > 0)
        juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd (connection);
}
} // namespace wrenfield
