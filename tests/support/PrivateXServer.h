#pragma once

// An Xvfb of the caller's own, on the first free display number: for a test program that keeps its
// windows away from every other program's, and for a test that ends a display under a program. The
// server goes with this object, and with the process that started it, however that ends. Header
// only, for the unit and the host test programs alike.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

namespace test
{
class PrivateXServer
{
public:
    PrivateXServer() = default;
    ~PrivateXServer() { stop(); }

    // Returns once the server accepts connections (true), or has failed to start (no Xvfb installed).
    bool start()
    {
        stop();
        int pipeEnds[2];
        if (::pipe (pipeEnds) != 0)
            return false;

        const pid_t child = ::fork();
        if (child == 0)
        {
            ::prctl (PR_SET_PDEATHSIG, SIGKILL);
            ::close (pipeEnds[0]);
            if (const int quiet = ::open ("/dev/null", O_WRONLY); quiet >= 0)
            {
                ::dup2 (quiet, STDOUT_FILENO);
                ::dup2 (quiet, STDERR_FILENO);
            }
            const auto fd = std::to_string (pipeEnds[1]);
            ::execlp ("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1920x1080x24", "-nolisten", "tcp",
                      static_cast<char*> (nullptr));
            ::_exit (127);
        }
        ::close (pipeEnds[1]);
        if (child < 0)
        {
            ::close (pipeEnds[0]);
            return false;
        }

        // The server writes its display number once it accepts connections.
        std::string number;
        pollfd waiting { pipeEnds[0], POLLIN, 0 };
        char c = 0;
        while (::poll (&waiting, 1, 10000) > 0 && ::read (pipeEnds[0], &c, 1) == 1 && c != '\n')
            number += c;
        ::close (pipeEnds[0]);

        server = child;
        if (number.empty())
            stop();
        else
            displayName = ":" + number;
        return isRunning();
    }

    bool isRunning() const noexcept { return server > 0; }
    // ":N", empty when it is not running.
    const std::string& getDisplayName() const noexcept { return displayName; }

    // Ends the server as a logout ends one; every client's connection breaks.
    void stop()
    {
        if (server <= 0)
            return;
        ::kill (server, SIGTERM);
        ::waitpid (server, nullptr, 0);
        server = -1;
        displayName.clear();
    }

    PrivateXServer (const PrivateXServer&) = delete;
    PrivateXServer& operator= (const PrivateXServer&) = delete;

private:
    pid_t server = -1;
    std::string displayName;
};
} // namespace test
