#include "plugin/QuitSignals.h"

#include <juce_events/juce_events.h>

#include <cerrno>
#include <csignal>
#include <iterator>

#include <fcntl.h>
#include <unistd.h>

namespace wrenfield
{
namespace
{
// Ctrl+C, a kill or a logout, and a closed terminal (the hang-up).
constexpr int quitSignals[] = { SIGINT, SIGTERM, SIGHUP };

// One pipe for the process's whole life, never closed: a handler still running on another thread
// while an instance goes can only ever write into it.
int pipeEnds[2] = { -1, -1 };

struct sigaction earlierActions[std::size (quitSignals)];
bool handled[std::size (quitSignals)] = {};

extern "C" void onQuitSignal (int)
{
    // Only what is async-signal-safe: one byte, errno kept for whatever the signal interrupted. A
    // full pipe already holds a request.
    const auto savedErrno = errno;
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write (pipeEnds[1], &byte, 1);
    errno = savedErrno;
}

bool openPipeOnce()
{
    if (pipeEnds[0] < 0 && ::pipe2 (pipeEnds, O_CLOEXEC | O_NONBLOCK) != 0)
        pipeEnds[0] = pipeEnds[1] = -1;
    return pipeEnds[0] >= 0;
}

void drainPipe()
{
    char bytes[64];
    while (::read (pipeEnds[0], bytes, sizeof (bytes)) > 0)
    {
    }
}
} // namespace

QuitSignals::QuitSignals (std::function<void()> callback) : onQuitRequested (std::move (callback))
{
    if (! openPipeOnce())
        return;

    // Requests left from an earlier instance are not this one's.
    drainPipe();
    juce::LinuxEventLoop::registerFdCallback (pipeEnds[0],
                                              [this] (int)
                                              {
                                                  drainPipe();
                                                  onQuitRequested();
                                              });

    struct sigaction action {};
    action.sa_handler = onQuitSignal;
    ::sigemptyset (&action.sa_mask);
    // Other threads' blocking calls go on as if nothing had happened.
    action.sa_flags = SA_RESTART;
    for (size_t i = 0; i < std::size (quitSignals); ++i)
    {
        ::sigaction (quitSignals[i], nullptr, &earlierActions[i]);
        // Started with hang-ups ignored (nohup), the program is meant to outlive its terminal.
        handled[i] = ! (quitSignals[i] == SIGHUP && earlierActions[i].sa_handler == SIG_IGN);
        if (handled[i])
            ::sigaction (quitSignals[i], &action, nullptr);
    }
    installed = true;
}

QuitSignals::~QuitSignals()
{
    if (pipeEnds[0] < 0)
        return;

    if (installed)
        for (size_t i = 0; i < std::size (quitSignals); ++i)
            if (handled[i])
                ::sigaction (quitSignals[i], &earlierActions[i], nullptr);
    juce::LinuxEventLoop::unregisterFdCallback (pipeEnds[0]);
}

void QuitSignals::ignoreFromNowOn()
{
    for (const auto signalNumber : quitSignals)
        ::signal (signalNumber, SIG_IGN);
    installed = false;
}
} // namespace wrenfield
