// A quit signal becomes a call on the message thread, and the process lives on to end the way the
// program chooses, however many signals come; the signal's earlier handler returns afterwards.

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
extern "C" void earlierHandler (int) { earlierHandlerCalls = earlierHandlerCalls + 1; }

TEST (QuitSignalsTest, EachQuitSignalBecomesOneCallOnTheMessageThread)
{
    struct Case
    {
        int signalNumber;
        int signalsSent;
    };
    const Case cases[] = { { SIGINT, 1 }, { SIGTERM, 1 }, { SIGINT, 3 }, { SIGTERM, 2 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::string (::strsignal (c.signalNumber)) + " x" + std::to_string (c.signalsSent));

        // A handler of the test's own stands in for whatever was there before, and tells if a
        // signal reached it instead.
        struct sigaction earlier {}, saved {};
        earlier.sa_handler = earlierHandler;
        ::sigemptyset (&earlier.sa_mask);
        ::sigaction (c.signalNumber, &earlier, &saved);
        earlierHandlerCalls = 0;
        {
            int calls = 0;
            bool onMessageThread = false;
            const QuitSignals signals (
                [&]
                {
                    ++calls;
                    onMessageThread = juce::MessageManager::existsAndIsCurrentThread();
                });

            // From outside, as a terminal or kill sends it: any thread of the process may take it.
            for (int i = 0; i < c.signalsSent; ++i)
                ::kill (::getpid(), c.signalNumber);
            test::pumpMessages (100);

            EXPECT_EQ (calls, 1) << "signals that come before the loop wakes are one request";
            EXPECT_TRUE (onMessageThread);
            EXPECT_EQ (earlierHandlerCalls, 0);
        }

        ::kill (::getpid(), c.signalNumber);
        test::pumpMessages (20);
        EXPECT_EQ (earlierHandlerCalls, 1) << "the earlier handler is back";
        ::sigaction (c.signalNumber, &saved, nullptr);
    }
}

TEST (QuitSignalsTest, ASignalAfterTheFirstRequestIsAnotherRequest)
{
    struct sigaction earlier {}, saved {};
    earlier.sa_handler = earlierHandler;
    ::sigemptyset (&earlier.sa_mask);
    ::sigaction (SIGTERM, &earlier, &saved);
    earlierHandlerCalls = 0;
    {
        int calls = 0;
        const QuitSignals signals ([&] { ++calls; });
        ::kill (::getpid(), SIGTERM);
        test::pumpMessages (50);
        ::kill (::getpid(), SIGTERM);
        test::pumpMessages (50);
        EXPECT_EQ (calls, 2);
        EXPECT_EQ (earlierHandlerCalls, 0);
    }
    ::sigaction (SIGTERM, &saved, nullptr);
}
// A program on its way out with everything saved: a late signal neither reaches the program nor
// the earlier handler, and the process lives on to its clean exit, with the object gone or not.
TEST (QuitSignalsTest, IgnoredFromNowOnASignalDoesNothingAtAll)
{
    struct sigaction earlier {}, saved {};
    earlier.sa_handler = earlierHandler;
    ::sigemptyset (&earlier.sa_mask);
    ::sigaction (SIGTERM, &earlier, &saved);
    earlierHandlerCalls = 0;
    {
        int calls = 0;
        QuitSignals signals ([&] { ++calls; });
        signals.ignoreFromNowOn();
        ::kill (::getpid(), SIGTERM);
        test::pumpMessages (50);
        EXPECT_EQ (calls, 0);
    }
    ::kill (::getpid(), SIGTERM);
    test::pumpMessages (20);
    EXPECT_EQ (earlierHandlerCalls, 0);
    ::sigaction (SIGTERM, &saved, nullptr);
}
} // namespace
