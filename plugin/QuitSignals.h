#pragma once

// Ctrl+C in a terminal (SIGINT), SIGTERM (a logout, kill, a service manager) and a closed terminal
// (SIGHUP, unless the program was started with it ignored) as a quit request on the message thread,
// so the program can end the way a window close ends it instead of dying where it stands. The
// handler only writes a byte into a pipe that the framework's Linux event loop watches; everything
// else happens on the message thread. One instance at a time; the signals' earlier handlers come
// back when it goes, unless it was told to ignore them from then on.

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

    // From now on the signals do nothing at all, for the rest of the process, whether this object
    // lives on or goes: for a program on its way out with everything saved, whose clean exit a late
    // signal could only cut short.
    void ignoreFromNowOn();

    QuitSignals (const QuitSignals&) = delete;
    QuitSignals& operator= (const QuitSignals&) = delete;

private:
    std::function<void()> onQuitRequested;
    bool installed = false;
};
} // namespace wrenfield
