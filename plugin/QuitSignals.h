#pragma once

// Ctrl+C in a terminal (SIGINT) and SIGTERM (a logout, kill, a service manager) as a quit request on
// the message thread, so the program can end the way a window close ends it instead of dying where
// it stands. The handler only writes a byte into a pipe that the framework's Linux event loop
// watches; everything else happens on the message thread. One instance at a time; the signals'
// earlier handlers come back when it goes.

#include <functional>

namespace wrenfield
{
class QuitSignals
{
public:
    // Needs the framework's message manager. onQuitRequested runs on the message thread, once per
    // wake-up of the loop however many signals came since.
    explicit QuitSignals (std::function<void()> onQuitRequested);
    ~QuitSignals();

    QuitSignals (const QuitSignals&) = delete;
    QuitSignals& operator= (const QuitSignals&) = delete;

private:
    std::function<void()> onQuitRequested;
};
} // namespace wrenfield
