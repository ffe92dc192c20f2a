/*
 * Checks the effect-order table and its helpers together. Each of the numFxOrders rows, written as
 * effect names joined by " > ", must match the fxOrder parameter's choice texts. toFxOrderIndex
 * must round a parameter value to the nearest row. getFxPosition must give an effect's 1-based
 * slot in a row. moveFxToPosition must pick the row that puts an effect in a requested slot. The
 * last test runs every row, effect and slot through moveFxToPosition and reads the result back
 * with getFxPosition.
 */
#include "engine/fx/FxOrder.h"
#include "engine/ParameterLayout.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
using wrenfield::RackEffect;

// The fallback after the switch keeps every path returning a value.
const char* nameOf (RackEffect effect)
{
    switch (effect)
    {
        case RackEffect::chorus: return "Chorus";
        case RackEffect::delay: return "Delay";
        case RackEffect::reverb: return "Reverb";
    }
    return "?";
}

TEST (FxOrderTest, RowsMatchTheChoiceTexts)
{
    const auto texts = wrenfield::getChoiceTexts (wrenfield::ParameterIndex::fxOrder);
    ASSERT_EQ (texts.size(), wrenfield::numFxOrders);
    for (int order = 0; order < wrenfield::numFxOrders; ++order)
    {
        const auto& row = wrenfield::fxOrderTable[(std::size_t) order];
        // For row 0 this builds "Chorus > Delay > Reverb", since that row puts chorus first and
        // reverb third.
        const auto expected = juce::String (nameOf (row[0])) + " > " + nameOf (row[1]) + " > " + nameOf (row[2]);
        EXPECT_EQ (texts[order], expected) << "row " << order;
    }
}

TEST (FxOrderTest, ParameterValueSelectsTheNearestRow)
{
    struct Case { float value; int row; };
    // A half rounds up (2.5 gives 3, 4.49 gives 4), and 7 is held at the last row. NaN and
    // infinity both give row 0, unlike 7.
    const Case cases[] = { { 2.4f, 2 }, { 2.5f, 3 }, { -1.0f, 0 }, { 7.0f, 5 }, { 4.49f, 4 }, { -0.5f, 0 },
                           { std::numeric_limits<float>::quiet_NaN(), 0 },
                           { std::numeric_limits<float>::infinity(), 0 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.value);
        EXPECT_EQ (wrenfield::toFxOrderIndex (c.value), c.row);
    }
}

TEST (FxOrderTest, PositionOfAnEffect)
{
    struct Case { int order; RackEffect effect; int position; };
    // Slots count from 1. Orders outside 0..5, such as 7 and -2, must still give a slot, here
    // delay second.
    const Case cases[] = { { 0, RackEffect::chorus, 1 }, { 0, RackEffect::reverb, 3 }, { 3, RackEffect::chorus, 3 },
                           { 4, RackEffect::delay, 3 }, { 7, RackEffect::delay, 2 }, { -2, RackEffect::delay, 2 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "order " << c.order << " " << nameOf (c.effect));
        EXPECT_EQ (wrenfield::getFxPosition (c.order, c.effect), c.position);
    }
}

TEST (FxOrderTest, MovingAnEffectPicksTheMatchingRow)
{
    struct Case { int order; RackEffect effect; int position; int expected; };
    // A slot of 0 acts like 1 and 9 like 3, as the paired cases show. Row 2 with delay to slot 1
    // stays 2 because delay is already first there.
    const Case cases[] = { { 0, RackEffect::reverb, 1, 4 }, { 0, RackEffect::chorus, 3, 3 },
                           { 5, RackEffect::delay, 3, 4 }, { 2, RackEffect::delay, 1, 2 },
                           { 0, RackEffect::reverb, 0, 4 }, { 0, RackEffect::chorus, 9, 3 },
                           { 9, RackEffect::chorus, 1, 1 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "order " << c.order << " " << nameOf (c.effect) << " to " << c.position);
        EXPECT_EQ (wrenfield::moveFxToPosition (c.order, c.effect, c.position), c.expected);
    }
}

// Every move lands the effect where asked and keeps the other two in their relative order.
TEST (FxOrderTest, EveryMoveKeepsTheOtherUnitsInOrder)
{
    for (int order = 0; order < wrenfield::numFxOrders; ++order)
        for (const auto effect : { RackEffect::chorus, RackEffect::delay, RackEffect::reverb })
            for (int position = 1; position <= 3; ++position)
            {
                SCOPED_TRACE (testing::Message() << "order " << order << " " << nameOf (effect) << " to " << position);
                const int moved = wrenfield::moveFxToPosition (order, effect, position);
                EXPECT_EQ (wrenfield::getFxPosition (moved, effect), position);

                // Dropping the moved effect from both rows leaves the other two. For example, row
                // 0 with reverb moved to slot 1 gives row 4, and chorus must still come before
                // delay.
                std::vector<RackEffect> before, after;
                for (const auto other : wrenfield::fxOrderTable[(std::size_t) order])
                    if (other != effect)
                        before.push_back (other);
                for (const auto other : wrenfield::fxOrderTable[(std::size_t) moved])
                    if (other != effect)
                        after.push_back (other);
                EXPECT_EQ (before, after);
            }
}
} // namespace
