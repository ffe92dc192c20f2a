/*
 * Tests the per-parameter value distributions and the seeded randomizer that draws from them. For
 * each randomized sound parameter, getValueDistribution gives a law and a list of weighted
 * outcomes, each either a fixed value or a range. SoundRandomizer picks an outcome by weight and
 * then a value inside it. The checks run from the table itself, through large seeded samples
 * compared with the weights, to an exact match with the standard 64-bit Mersenne Twister. fxOrder
 * has its own keep-or-move rule.
 */
#include "library/ValueDistribution.h"
#include "library/SoundRandomizer.h"
#include "tests/support/ProcessorHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <random>
#include <vector>

namespace
{
using namespace wrenfield;

constexpr int numDraws = 10000;

// Allowed deviation of an observed share from its expected share over numDraws draws: about
// 4.5 standard deviations, so a fault shows while the seeded run never fails by chance.
double allowedDeviation (double expectedShare)
{
    // The 1 / numDraws term keeps the tolerance above zero when the expected share is 0 or 1.
    // Worked numbers: an expected 0.70 allows about 4.5 * 0.00458 + 0.0001 ≈ 0.0207, and an
    // expected 0.06 allows about 0.0108.
    return 4.5 * std::sqrt (expectedShare * (1.0 - expectedShare) / numDraws) + 1.0 / numDraws;
}

bool withinOutcome (const DistributionOutcome& outcome, float value)
{
    // A fixed outcome keeps its value in lo and has to be hit exactly.
    if (outcome.kind == OutcomeKind::fixed)
        return value == outcome.lo;
    // The slack is 1e-5 of the largest magnitude involved, and at least 1e-5, to absorb float
    // rounding at the range ends. For bounds 0.5 to 2.0 it is 2e-5.
    const float slack = 1e-5f * std::max ({ 1.0f, std::abs (outcome.lo), std::abs (outcome.hi) });
    return value >= outcome.lo - slack && value <= outcome.hi + slack;
}

// The share of a range outcome that falls into [a, b), under the outcome's law.
double shareOf (const DistributionOutcome& outcome, RangeLaw law, double a, double b)
{
    // Clips [a, b) to the outcome's own range; no overlap means a share of zero.
    const double lo = std::max ((double) outcome.lo, a);
    const double hi = std::min ((double) outcome.hi, b);
    if (hi <= lo)
        return 0.0;
    // Log-uniform shares are ratios of log widths, which needs a positive lo. For 0.001 to 0.015
    // and a stretch from 0.001 to 0.003, the share is log 3 / log 15 ≈ 0.41.
    if (law == RangeLaw::logUniform)
        return std::log (hi / lo) / std::log ((double) outcome.hi / outcome.lo);
    return (hi - lo) / ((double) outcome.hi - outcome.lo);
}

class ValueDistributionTest : public ::testing::Test
{
protected:
    // state is a reference into processor, so processor has to be declared first for the member
    // initialisers to run in the right order.
    std::unique_ptr<WrenfieldAudioProcessor> processor = test::makeProcessor();
    juce::AudioProcessorValueTreeState& state = processor->getValueTreeState();
};

TEST_F (ValueDistributionTest, OnlySoundParametersHaveDistributions)
{
    // None of these indices, negative, small or far out, has a distribution.
    for (const int index : { -1, 0, 1, 62, 1000 })
        EXPECT_EQ (getValueDistribution (index), nullptr) << index;

    // Two randomizers with the same seed give the same stream, so comparing their next unit values
    // shows whether any number was consumed.
    SoundRandomizer randomizer (state, 7);
    SoundRandomizer reference (state, 7);
    for (const int index : { 0, 1, 62, -5 })
        EXPECT_EQ (randomizer.drawParameterValue (index), 0.0f);
    // Drawing for a parameter without a distribution returns 0 and leaves the generator untouched.
    EXPECT_EQ (randomizer.nextUnit(), reference.nextUnit());   // nothing was drawn above
}

TEST_F (ValueDistributionTest, EveryOutcomeLiesInsideItsParametersRange)
{
    // The randomized span is half-open: lastRandomizedParameter itself is excluded.
    for (int index = firstRandomizedParameter; index < lastRandomizedParameter; ++index)
    {
        const auto* distribution = getValueDistribution (index);
        ASSERT_NE (distribution, nullptr);
        // Every outcome has to lie within its parameter's minimum and maximum.
        const auto& spec = parameterSpecs[(std::size_t) index];
        SCOPED_TRACE (spec.id);
        for (int k = 0; k < distribution->numOutcomes; ++k)
        {
            const auto& outcome = distribution->outcomes[(std::size_t) k];
            EXPECT_GE (outcome.lo, spec.minimum);
            EXPECT_LE (outcome.hi, spec.maximum);
        }
    }
}

// Draws every parameter many times: each value must come from a listed outcome, and the share of
// draws in every stretch between outcome bounds (and on every fixed value) must fit the weights.
TEST_F (ValueDistributionTest, DrawsFollowTheWeightsAndRanges)
{
    // One randomizer serves all parameters, so each parameter sees a stream shifted by the draws
    // before it. Only the shape of the results is checked, so that shift does not matter.
    SoundRandomizer randomizer (state, 0x5eed);

    for (int index = firstRandomizedParameter; index < lastRandomizedParameter; ++index)
    {
        const auto& distribution = *getValueDistribution (index);
        SCOPED_TRACE (parameterIds[(std::size_t) index]);

        // Every range edge goes into bounds. Fixed weights are summed per value, given in percent,
        // so two outcomes with the same value count as one. Sorted and deduplicated, the edges cut
        // the axis into stretches, and each range outcome either covers a stretch whole or misses
        // it. Ranges 0 to 1 and 0.5 to 2 give edges 0, 0.5, 1 and 2, which make three stretches.
        std::vector<double> bounds;
        std::map<float, double> expectedFixed;
        for (int k = 0; k < distribution.numOutcomes; ++k)
        {
            const auto& outcome = distribution.outcomes[(std::size_t) k];
            if (outcome.kind == OutcomeKind::fixed)
                expectedFixed[outcome.lo] += outcome.weight / 100.0;
            else
                bounds.insert (bounds.end(), { (double) outcome.lo, (double) outcome.hi });
        }
        std::sort (bounds.begin(), bounds.end());
        bounds.erase (std::unique (bounds.begin(), bounds.end()), bounds.end());

        std::map<float, int> fixedCounts;
        // n edges make n - 1 stretches, and there are none when the parameter has only fixed
        // outcomes.
        std::vector<int> stretchCounts (bounds.size() > 1 ? bounds.size() - 1 : 0, 0);
        for (int draw = 0; draw < numDraws; ++draw)
        {
            const float value = randomizer.drawParameterValue (index);
            ASSERT_TRUE (std::isfinite (value));
            const auto* end = distribution.outcomes.begin() + distribution.numOutcomes;
            ASSERT_TRUE (std::any_of (distribution.outcomes.begin(), end,
                                      [value] (const auto& outcome) { return withinOutcome (outcome, value); }))
                << value;

            // A value equal to a fixed outcome counts as fixed even if it also lies inside a
            // range.
            if (expectedFixed.count (value) != 0)
                ++fixedCounts[value];
            else if (! stretchCounts.empty())
            {
                // upper_bound finds the first edge above the value, and one step back is the
                // stretch it starts in. With edges 0, 0.5, 1, 2, the value 0.7 lands in stretch 1,
                // and 2.0 gives index 3, which jlimit pulls back to the last stretch, 2.
                const auto upper = std::upper_bound (bounds.begin(), bounds.end(), (double) value);
                const auto stretch = juce::jlimit<std::ptrdiff_t> (0, (std::ptrdiff_t) stretchCounts.size() - 1,
                                                                   upper - bounds.begin() - 1);
                ++stretchCounts[(std::size_t) stretch];
            }
        }

        for (const auto& [value, expected] : expectedFixed)
        {
            SCOPED_TRACE (value);
            EXPECT_NEAR (fixedCounts[value] / (double) numDraws, expected, allowedDeviation (expected));
        }
        for (std::size_t s = 0; s < stretchCounts.size(); ++s)
        {
            // A stretch's expected share adds, for each range outcome, its weight times the part
            // of the outcome lying in that stretch under the distribution's law.
            double expected = 0.0;
            for (int k = 0; k < distribution.numOutcomes; ++k)
            {
                const auto& outcome = distribution.outcomes[(std::size_t) k];
                if (outcome.kind == OutcomeKind::range)
                    expected += outcome.weight / 100.0 * shareOf (outcome, distribution.law, bounds[s], bounds[s + 1]);
            }
            SCOPED_TRACE (juce::String (bounds[s]) + " to " + juce::String (bounds[s + 1]));
            EXPECT_NEAR (stretchCounts[s] / (double) numDraws, expected, allowedDeviation (expected));
        }
    }
}

TEST_F (ValueDistributionTest, ListedOutcomesOfTheSteppedParameters)
{
    // Spot checks of the table against the sound it was tuned for.
    struct Weighted { float value; int weight; };
    struct StepCase { ParameterIndex parameter; std::vector<Weighted> outcomes; };
    using P = ParameterIndex;
    // osc2Semitone and unisonVoices list weights that sum to 100, so these two parameters are made
    // only of fixed outcomes. The LFO amounts hold only part of their weight on zero; the rest
    // lies in ranges.
    const StepCase cases[] = {
        { P::osc2Semitone, { { 0, 38 }, { -12, 12 }, { 12, 10 }, { 7, 10 }, { -5, 10 }, { 5, 6 }, { -7, 6 },
                             { 3, 2 }, { 4, 2 }, { -3, 2 }, { -4, 2 } } },
        { P::unisonVoices, { { 1, 25 }, { 2, 45 }, { 3, 22 }, { 4, 8 } } },
        { P::lfoFilterAmount, { { 0, 25 } } },
        { P::lfoPitchAmount, { { 0, 50 } } },
        { P::lfoSpreadAmount, { { 0, 30 } } },
    };
    for (const auto& c : cases)
    {
        const auto& distribution = *getValueDistribution ((int) toIndex (c.parameter));
        SCOPED_TRACE (parameterIds[toIndex (c.parameter)]);
        for (const auto& expected : c.outcomes)
        {
            const auto* end = distribution.outcomes.begin() + distribution.numOutcomes;
            // Only a fixed outcome with exactly that value matches, and its integer weight has to
            // equal the listed one.
            const auto found = std::find_if (distribution.outcomes.begin(), end, [&] (const auto& outcome)
                                             { return outcome.kind == OutcomeKind::fixed && outcome.lo == expected.value; });
            ASSERT_NE (found, end) << expected.value;
            EXPECT_EQ (found->weight, expected.weight) << expected.value;
        }
    }

    // The LFO amounts are otherwise symmetric around zero.
    for (const auto parameter : { P::lfoFilterAmount, P::lfoPitchAmount, P::lfoSpreadAmount })
    {
        const auto& distribution = *getValueDistribution ((int) toIndex (parameter));
        for (int k = 0; k < distribution.numOutcomes; ++k)
        {
            const auto& outcome = distribution.outcomes[(std::size_t) k];
            if (outcome.kind == OutcomeKind::range)
            {
                // Each range of an LFO amount spans from -hi to hi.
                EXPECT_EQ (outcome.lo, -outcome.hi);
            }
        }
    }
}

TEST_F (ValueDistributionTest, FxOrderKeepsOrMovesToAnotherOrder)
{
    const auto fxOrder = (int) toIndex (ParameterIndex::fxOrder);
    // The test stores into the parameter's raw atomic directly, and the randomizer reads the
    // current order from that same value.
    auto* raw = state.getRawParameterValue ("fxOrder");
    SoundRandomizer randomizer (state, 42);

    // The current order is read from the raw value: rounded half away from zero, then limited.
    struct OrderCase { float raw; int current; };
    // Worked cases: 2.5 rounds to 3, 9 is limited to 5, -3 is limited to 0, and NaN is read as 0.
    const OrderCase cases[] = { { 0.0f, 0 }, { 1.0f, 1 }, { 2.0f, 2 }, { 3.0f, 3 }, { 4.0f, 4 }, { 5.0f, 5 },
                                { 2.5f, 3 }, { 9.0f, 5 }, { -3.0f, 0 }, { std::nanf (""), 0 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.raw);
        raw->store (c.raw);
        // The randomizer is reused across cases, which is fine because each case checks only its
        // own shares.
        std::array<int, 6> counts {};
        for (int draw = 0; draw < numDraws; ++draw)
        {
            const float value = randomizer.drawParameterValue (fxOrder);
            ASSERT_EQ (value, std::round (value));
            ASSERT_GE (value, 0.0f);
            ASSERT_LE (value, 5.0f);
            // The asserts above make the value a whole number from 0 to 5, so it can serve as the
            // counter index.
            ++counts[(std::size_t) value];
        }
        // Keeping has weight 70; "another order" never lands on the current one, so each of the
        // other five gets 30 / 5.
        for (int order = 0; order < 6; ++order)
        {
            // Tolerances here come to about 0.0207 for the kept order and 0.0108 for each of the
            // others.
            const double expected = order == c.current ? 0.70 : 0.06;
            EXPECT_NEAR (counts[(std::size_t) order] / (double) numDraws, expected, allowedDeviation (expected)) << order;
        }
    }
}

TEST_F (ValueDistributionTest, OneSeedReproducesThePublishedGenerator)
{
    // The 64-bit Mersenne Twister with the standard single-word seeding; a unit value uses the top
    // 53 bits. ampAttack's first outcome (weight 70) is picked exactly when that value is below 0.70.
    const auto ampAttack = (int) toIndex (ParameterIndex::ampAttack);
    // The cumulative edges follow from the weights 70, 23, 6 and 1 of ampAttack's four ranges,
    // whose bounds are listed beside them.
    const double cumulative[] = { 0.70, 0.93, 0.99, 1.00 };
    const float los[] = { 0.001f, 0.015f, 0.08f, 0.5f };
    const float his[] = { 0.015f, 0.08f, 0.5f, 2.0f };
    int firstOutcomes = 0;

    for (std::uint64_t seed = 1; seed <= 300; ++seed)
    {
        SCOPED_TRACE (seed);
        SoundRandomizer randomizer (state, seed);
        std::mt19937_64 reference (seed);
        // Dropping the low 11 of 64 bits leaves 53, and dividing by 2^53 maps them into [0, 1).
        // The first number picks the outcome, the second places the value inside it.
        const double pick = (double) (reference() >> 11) / 9007199254740992.0;
        const double spread = (double) (reference() >> 11) / 9007199254740992.0;
        // The outcome is the first edge above pick. For example, pick 0.95 passes 0.70 and 0.93
        // and stops at 0.99, which is outcome 2.
        const auto outcome = (std::size_t) (std::find_if (std::begin (cumulative), std::end (cumulative),
                                                          [pick] (double edge) { return pick < edge; })
                                            - std::begin (cumulative));

        const float value = randomizer.drawParameterValue (ampAttack);
        // The factors allow for float rounding at the range ends.
        EXPECT_GE (value, los[outcome] * 0.99999f);
        EXPECT_LE (value, his[outcome] * 1.00001f);

        if (outcome == 0)
        {
            // Evenly spread in the logarithm: the position between the bounds is the second number.
            ++firstOutcomes;
            // Only outcome 0 is checked exactly. Its logarithmic position, 0 at 0.001 and 1 at
            // 0.015, has to equal the second number.
            EXPECT_NEAR (std::log (value / los[0]) / std::log (his[0] / los[0]), spread, 1e-5);
        }
    }
    // Around 210 of 300 seeds should pick outcome 0, and at least 150 are required, so the exact
    // check above runs many times.
    EXPECT_GT (firstOutcomes, 150);
}

TEST_F (ValueDistributionTest, PickWeightedIgnoresNegativeAndZeroWeights)
{
    SoundRandomizer randomizer (state, 99);
    SoundRandomizer reference (state, 99);

    const int none[] = { 0, -3, 0 };
    // With no positive weight, or a count of zero, the result is index 0.
    EXPECT_EQ (randomizer.pickWeighted (none, 3), 0);
    EXPECT_EQ (randomizer.pickWeighted (none, 0), 0);
    EXPECT_EQ (randomizer.nextUnit(), reference.nextUnit());   // no number was taken

    // Non-positive weights never win, and the positive ones share in proportion: 3 against 7 gives
    // 0.3 and 0.7.
    const int withGaps[] = { -5, 3, 0, 7 };
    std::array<int, 4> counts {};
    for (int draw = 0; draw < numDraws; ++draw)
        ++counts[(std::size_t) randomizer.pickWeighted (withGaps, 4)];
    EXPECT_EQ (counts[0], 0);
    EXPECT_EQ (counts[2], 0);
    EXPECT_NEAR (counts[1] / (double) numDraws, 0.3, allowedDeviation (0.3));

    // Unit values stay in the half-open interval [0, 1).
    for (int draw = 0; draw < 1000; ++draw)
    {
        const double unit = randomizer.nextUnit();
        ASSERT_GE (unit, 0.0);
        ASSERT_LT (unit, 1.0);
    }
}
} // namespace
