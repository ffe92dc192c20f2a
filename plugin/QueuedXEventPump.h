#pragma once

// Xlib reads ahead: while the message thread waits for a reply from the X server (a pointer query,
// a sync), the events that arrive first are moved into Xlib's own queue. The framework's event loop
// only looks at the connection's socket, which is empty by then, so those events wait until
// something else comes over the wire; in an idle program a window manager's close request could
// wait for ever. This looks ten times a second and hands them to the framework's own X event
// handler.
// Message thread; for the standalone program, whose event loop is the framework's.

#include <juce_events/juce_events.h>

namespace wrenfield
{
class QueuedXEventPump : private juce::Timer
{
public:
    QueuedXEventPump();
    ~QueuedXEventPump() override;

private:
    void timerCallback() override;
};
} // namespace wrenfield
