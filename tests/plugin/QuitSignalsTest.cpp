// A quit signal (Ctrl+C, SIGTERM, a closed terminal) becomes a call on the message thread, and the
// process lives on to end the way the program chooses, however many signals come; the signal's
// earlier handler returns afterwards.

#include "plugin/QuitSignals.h"
#include "tests/support/EditorRig.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>

#include <unistd.h>

namespace
{
using wrenfield::QuitSignals;

volatile std::sig_atomic_t earlierHandlerCalls = 0;
extern "C" void countEarlierHandlerCall (int) { earlierHandlerCalls = earlierHandlerCalls + 1; }

// A handler of the test's own stands in for whatever was there before QuitSignals, and tells when a
// signal reached it instead; the test program's own handling comes back when it goes.
class EarlierHandler
{
public:
    explicit EarlierHandler (int signalToHandle) : signalNumber (signalToHandle)
    {
        struct sigaction counting {};
        counting.sa_handler = countEarlierHandlerCall;
        ::sigemptyset (&counting.sa_mask);
        ::sigaction (signalNumber, &counting, &saved);
        earlierHandlerCalls = 0;
    }

    ~EarlierHandler() { ::sigaction (signalNumber, &saved, nullptr); }

private:
    int signalNumber;
    struct sigaction saved {};
};

// From outside, as a terminal or kill sends it: any thread of the process may take it.
void sendToThisProcess (int signalNumber, int times = 1)
{
    for (int i = 0; i < times; ++i)
        ::kill (::getpid(), signalNumber);
}

TEST (QuitSignalsTest, EachQuitSignalBecomesOneCallOnTheMessageThread)
{
    struct Case
    {
        int signalNumber;
        int signalsSent;
    };
    const Case cases[] = { { SIGINT, 1 }, { SIGTERM, 1 }, { SIGHUP, 1 }, { SIGINT, 3 }, { SIGTERM, 2 }, { SIGHUP, 2 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::string (::strsignal (c.signalNumber)) + " x" + std::to_string (c.signalsSent));
        const EarlierHandler earlier (c.signalNumber);
        {
            int calls = 0;
            bool onMessageThread = false;
            const QuitSignals signals (
                [&]
                {
                    ++calls;
                    onMessageThread = juce::MessageManager::existsAndIsCurrentThread();
                });

            sendToThisProcess (c.signalNumber, c.signalsSent);
            test::pumpMessages (100);

            EXPECT_EQ (calls, 1) << "signals that come before the loop wakes are one request";
            EXPECT_TRUE (onMessageThread);
            EXPECT_EQ (earlierHandlerCalls, 0);
        }

        sendToThisProcess (c.signalNumber);
        test::pumpMessages (20);
        EXPECT_EQ (earlierHandlerCalls, 1) << "the earlier handler is back";
    }
}

TEST (QuitSignalsTest, ASignalAfterTheFirstRequestIsAnotherRequest)
{
    const EarlierHandler earlier (SIGTERM);
    int calls = 0;
    const QuitSignals signals ([&] { ++calls; });
    sendToThisProcess (SIGTERM);
    test::pumpMessages (50);
    sendToThisProcess (SIGTERM);
    test::pumpMessages (50);
    EXPECT_EQ (calls, 2);
    EXPECT_EQ (earlierHandlerCalls, 0);
}

// Started with hang-ups ignored (nohup), the program outlives its terminal as it always did: a
// closed terminal is no quit request then, and the ignore stays when the object goes.
TEST (QuitSignalsTest, AHangUpIgnoredFromTheStartStaysIgnored)
{
    struct sigaction ignoring {};
    ignoring.sa_handler = SIG_IGN;
    ::sigemptyset (&ignoring.sa_mask);
    struct sigaction saved {};
    ::sigaction (SIGHUP, &ignoring, &saved);
    {
        int calls = 0;
        const QuitSignals signals ([&] { ++calls; });
        sendToThisProcess (SIGHUP);
        test::pumpMessages (50);
        EXPECT_EQ (calls, 0);
    }
    struct sigaction after {};
    ::sigaction (SIGHUP, &saved, &after);
    EXPECT_EQ (after.sa_handler, SIG_IGN);
}

// A program on its way out with everything saved: a late signal neither reaches the program nor
// the earlier handler, and the process lives on to its clean exit, with the object gone or not.
TEST (QuitSignalsTest, IgnoredFromNowOnASignalDoesNothingAtAll)
{
    const EarlierHandler earlier (SIGTERM);
    {
        int calls = 0;
        QuitSignals signals ([&] { ++calls; });
        signals.ignoreFromNowOn();
        sendToThisProcess (SIGTERM);
        test::pumpMessages (50);
        EXPECT_EQ (calls, 0);
    }
    sendToThisProcess (SIGTERM);
    test::pumpMessages (20);
    EXPECT_EQ (earlierHandlerCalls, 0);
}
} // namespace
