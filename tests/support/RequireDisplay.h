#pragma once

// Whether the test program has an X display for its windows, and what a test that needs one does
// without: it ends skipped, saying why, where the framework would crash in its windowing code
// (it takes a missing X connection for granted). Header only, for the unit and the host test
// programs alike; the program's TestDisplay records the answer before any test runs.

#include <gtest/gtest.h>

namespace test
{
inline constexpr const char* noDisplayMessage = "no X display: install Xvfb or set DISPLAY";

inline bool& displayAvailable() noexcept
{
    static bool available = false;
    return available;
}

// Called where a test is about to build a window (the editor rig, a host's editor window). Without
// a display it records the skip, then leaves by the exception Google Test takes for a result already
// reported: the test ends there however deep the call, and nothing fails. That relies on Google
// Test catching the exception, which it does by default: run with --gtest_catch_exceptions=0, a
// skip without a display ends the whole program (std::terminate) instead.
inline void requireDisplay()
{
    if (displayAvailable())
        return;
    [] { GTEST_SKIP() << noDisplayMessage; }();
    throw testing::AssertionException (
        testing::TestPartResult (testing::TestPartResult::kSkip, __FILE__, __LINE__, noDisplayMessage));
}
} // namespace test
