/*
 * Tests a two-channel peak holder that push fills and consume drains. Push keeps the larger value
 * per channel and holds 5 at 4. It ignores NaN, infinity and negatives. Consume returns the held
 * pair and clears it, and reset clears it too. The threaded test consumes in a loop on one thread
 * while the main thread pushes. Afterwards each channel's consumed values must equal its pushed
 * values as a set with repeats.
 */
#include "engine/fx/OutputPeakMeter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <limits>
#include <thread>
#include <vector>

namespace
{
using wrenfield::OutputPeakMeter;

TEST (OutputPeakMeterTest, PushKeepsTheLargestCleanPeak)
{
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    constexpr float inf = std::numeric_limits<float>::infinity();
    // Each value goes to one channel with 0 on the other, so the stored peak must show on that
    // channel only.
    struct Case { const char* name; std::vector<float> pushes; float stored; };
    const Case cases[] = {
        { "above full range", { 5.0f }, 4.0f },
        { "NaN over a peak", { 0.5f, nan }, 0.5f },
        { "infinity over a peak", { 0.5f, inf }, 0.5f },
        { "NaN alone", { nan }, 0.0f },
        { "negative", { -2.0f }, 0.0f },
        { "smaller later", { 0.75f, 0.25f }, 0.75f },
        { "larger later", { 0.25f, 0.75f }, 0.75f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        OutputPeakMeter leftOnly, rightOnly;
        for (const float value : c.pushes)
        {
            leftOnly.push (value, 0.0f);
            rightOnly.push (0.0f, value);
        }
        EXPECT_EQ (leftOnly.consume(), std::make_pair (c.stored, 0.0f));
        EXPECT_EQ (rightOnly.consume(), std::make_pair (0.0f, c.stored));
    }
}

TEST (OutputPeakMeterTest, ConsumeAndResetClearThePeaks)
{
    OutputPeakMeter meter;
    meter.push (0.3f, 0.6f);
    EXPECT_EQ (meter.consume(), std::make_pair (0.3f, 0.6f));
    // Consume clears the peaks, so a second read with no push between gives zeros.
    EXPECT_EQ (meter.consume(), std::make_pair (0.0f, 0.0f));

    meter.push (0.3f, 0.6f);
    meter.reset();
    EXPECT_EQ (meter.consume(), std::make_pair (0.0f, 0.0f));
}

// The audio thread pushes while the editor consumes: every pushed peak must come out of exactly one
// consume. The pusher waits until a whole consume has run after its push, so no peak may merge
// into another and a lost one shows up as a missing value.
TEST (OutputPeakMeterTest, NoPeakIsLostBetweenTwoThreads)
{
    constexpr int numPushes = 20000;
    OutputPeakMeter meter;
    std::atomic<int> consumesDone { 0 };
    std::atomic<bool> pushingDone { false };
    std::vector<float> consumedLeft, consumedRight;

    std::thread editor ([&]
    {
        while (! pushingDone.load())
        {
            const auto [left, right] = meter.consume();
            if (left > 0.0f)
                consumedLeft.push_back (left);
            if (right > 0.0f)
                consumedRight.push_back (right);
            consumesDone.fetch_add (1);
        }
    });

    std::vector<float> pushedLeft, pushedRight;
    for (int i = 0; i < numPushes; ++i)
    {
        // All values are positive multiples of 1/256, exact in float, so the editor's "> 0" filter
        // drops only empty reads. Repeats are fine because the lists are compared sorted.
        const float left = (float) (1 + i % 997) / 256.0f;
        const float right = (float) (1 + i % 503) / 128.0f;
        meter.push (left, right);
        pushedLeft.push_back (left);
        pushedRight.push_back (right);

        // Two more consumes are needed. The first may have read before this push landed, but the
        // second started after it, so the peak is taken before the next push.
        const int seen = consumesDone.load();
        while (consumesDone.load() < seen + 2)
            std::this_thread::yield();
    }
    pushingDone.store (true);
    editor.join();

    // After the join nothing may be left: a held value here would be a peak that no consume
    // returned.
    const auto [lastLeft, lastRight] = meter.consume();
    EXPECT_EQ (lastLeft, 0.0f);
    EXPECT_EQ (lastRight, 0.0f);

    for (auto* values : { &pushedLeft, &pushedRight, &consumedLeft, &consumedRight })
        std::sort (values->begin(), values->end());
    EXPECT_EQ (consumedLeft, pushedLeft);
    EXPECT_EQ (consumedRight, pushedRight);
}
} // namespace
