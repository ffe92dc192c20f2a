/*
 * Checks how raw parameter atomics become a ParameterValues snapshot and how values are written
 * back. ParameterReader, once bound to the state, reads every atomic and cleans it according to
 * each spec's snapshot rule. The free functions canonicalise, apply, compare and set values
 * through the state. Raw values are written straight into the atomics here, so the tests can feed
 * values that the framework itself would never store.
 */
#include "engine/ParameterValues.h"
#include "tests/support/GestureCounter.h"
#include "tests/support/ProcessorHarness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
using namespace wrenfield;

constexpr float inf = std::numeric_limits<float>::infinity();
constexpr float nan = std::numeric_limits<float>::quiet_NaN();

class ParameterValuesTest : public ::testing::Test
{
protected:
    std::unique_ptr<WrenfieldAudioProcessor> processor = test::makeProcessor();
    juce::AudioProcessorValueTreeState& state = processor->getValueTreeState();

    // Stores into the raw atomic directly, which bypasses the parameter's clamping and snapping.
    void setRaw (ParameterIndex index, float value) { state.getRawParameterValue (parameterIds[toIndex (index)])->store (value); }
};

TEST_F (ParameterValuesTest, SnapshotCleansEveryKindOfRawValue)
{
    struct RawCase { ParameterIndex index; float raw; float expected; };
    // The cleaning rule depends on the kind. Non-finite values fall back to the default, for
    // example filterCutoff goes to 1800. Integer values round half away from zero, so 2.5 gives 3
    // and -2.5 gives -3. Choices are clamped, so 7.4 gives 5. Some switches cut at 0.5, while
    // filterEnabled keeps 0.3 unchanged.
    const RawCase cases[] = {
        { ParameterIndex::filterCutoff, inf, 1800.0f },
        { ParameterIndex::filterCutoff, -inf, 1800.0f },
        { ParameterIndex::filterCutoff, 1.0e9f, 20000.0f },
        { ParameterIndex::unisonVoices, nan, 2.0f },
        { ParameterIndex::unisonVoices, 0.0f, 1.0f },
        { ParameterIndex::osc2Semitone, 2.5f, 3.0f },
        { ParameterIndex::osc2Semitone, -2.5f, -3.0f },
        { ParameterIndex::fxOrder, 7.4f, 5.0f },
        { ParameterIndex::lfoRestartMode, 0.5f, 1.0f },
        { ParameterIndex::lfoRestartMode, 0.49f, 0.0f },
        { ParameterIndex::filterEnabled, 0.3f, 0.3f },
        { ParameterIndex::filterEnabled, nan, 1.0f },
        { ParameterIndex::chorusBypass, 0.3f, 0.0f },
        { ParameterIndex::chorusBypass, nan, 1.0f },
        { ParameterIndex::lfoSync, inf, 0.0f },
        { ParameterIndex::ampAttack, -1.0f, 0.001f },
        { ParameterIndex::delaySyncDivision, nan, 1.0f },
    };

    ParameterReader reader;
    reader.bind (state);
    // The same reader runs all the cases, and each case overwrites one atomic before reading
    // again.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (parameterIds[toIndex (c.index)]);
        SCOPED_TRACE (c.raw);
        setRaw (c.index, c.raw);
        EXPECT_EQ (reader.read()[c.index], c.expected);
    }
}

TEST_F (ParameterValuesTest, SnapshotFieldsFollowTheCanonicalOrder)
{
    // Every parameter gets a distinct in-range raw value; the snapshot must carry it in the field of
    // the same index.
    ParameterReader reader;
    reader.bind (state);
    ParameterValues expected {};
    for (std::size_t i = 0; i < expected.size(); ++i)
    {
        const auto& spec = parameterSpecs[i];
        // clampToRange parameters get a value 37 % of the way through their range. All others get
        // their maximum, which is already a valid position and so comes back unchanged. fxOrder,
        // for example, gets 5.
        expected[i] = spec.snapshotRule == SnapshotRule::clampToRange ? spec.minimum + (spec.maximum - spec.minimum) * 0.37f
                                                                       : spec.maximum;
        setRaw (static_cast<ParameterIndex> (i), expected[i]);
    }

    const auto snapshot = reader.read();
    EXPECT_EQ (snapshot.outputGain, expected[toIndex (ParameterIndex::outputGain)]);
    EXPECT_EQ (snapshot.filterDrive, expected[toIndex (ParameterIndex::filterDrive)]);
    EXPECT_EQ (snapshot.lfoSpreadAmount, expected[toIndex (ParameterIndex::lfoSpreadAmount)]);
    EXPECT_EQ (snapshot.reverbMix, expected[toIndex (ParameterIndex::reverbMix)]);
    EXPECT_EQ (snapshot.fxOrder, 5.0f);
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ (snapshot[static_cast<ParameterIndex> (i)], expected[i]) << parameterIds[i];
}

TEST_F (ParameterValuesTest, MissingParametersReadAsDefaults)
{
    // A reader that was never bound has no atomics, so every field holds its spec default.
    ParameterReader unbound;
    const auto snapshot = unbound.read();
    EXPECT_EQ (snapshot.filterCutoff, 1800.0f);
    EXPECT_EQ (snapshot.filterEnabled, 1.0f);
    EXPECT_EQ (snapshot.unisonVoices, 2.0f);
    EXPECT_EQ (snapshot.lfoRestartMode, 1.0f);
    EXPECT_EQ (snapshot.delaySyncDivision, 1.0f);
}

TEST_F (ParameterValuesTest, CanonicalizeSnapsClampsAndRefusesNonFinite)
{
    auto values = readDefaultParameterValues (state);
    values[toIndex (ParameterIndex::outputGain)] = -3.04f;
    values[toIndex (ParameterIndex::ampAttack)] = 5.0f;
    values[toIndex (ParameterIndex::osc2Semitone)] = 30.0f;
    // outputGain snaps -3.04 to -3.0 on its 0.1 step. ampAttack clamps 5 to 2, and osc2Semitone
    // clamps 30 to 12.
    ASSERT_TRUE (canonicalizeParameterValues (state, values));
    EXPECT_NEAR (values[toIndex (ParameterIndex::outputGain)], -3.0f, 1e-6f);
    EXPECT_FLOAT_EQ (values[toIndex (ParameterIndex::ampAttack)], 2.0f);
    EXPECT_FLOAT_EQ (values[toIndex (ParameterIndex::osc2Semitone)], 12.0f);

    for (const float bad : { nan, inf })
    {
        auto withBad = readDefaultParameterValues (state);
        withBad[toIndex (ParameterIndex::reverbMix)] = bad;
        EXPECT_FALSE (canonicalizeParameterValues (state, withBad));
    }
}

TEST_F (ParameterValuesTest, ApplyIsAllOrNothing)
{
    // Counts gesture notifications, so the test can prove that a refused apply touched no
    // parameter at all.
    const test::GestureCounter counter (*processor);

    auto values = readDefaultParameterValues (state);
    values[toIndex (ParameterIndex::filterCutoff)] = 500.0f;
    values[toIndex (ParameterIndex::fxOrder)] = nan;
    // A single NaN refuses the whole set, so filterCutoff keeps its default even though it came
    // before fxOrder.
    EXPECT_FALSE (applyParameterValues (state, values));
    EXPECT_EQ (counter.getCount(), 0);
    EXPECT_FLOAT_EQ (test::getPlain (*processor, "filterCutoff"), 1800.0f);

    values[toIndex (ParameterIndex::fxOrder)] = 3.0f;
    EXPECT_TRUE (applyParameterValues (state, values));
    // A successful apply makes one gesture per parameter, sixty-two in total.
    EXPECT_EQ (counter.getCount(), numParameters);
    EXPECT_NEAR (test::getPlain (*processor, "filterCutoff"), 500.0f, 0.01f);
    EXPECT_FLOAT_EQ (test::getPlain (*processor, "fxOrder"), 3.0f);

}

TEST_F (ParameterValuesTest, MatchComparesInNormalisedSpace)
{
    const auto current = readParameterValues (state);
    EXPECT_TRUE (parameterValuesMatch (state, current, 0.0f));
    // A negative tolerance still counts identical values as matching.
    EXPECT_TRUE (parameterValuesMatch (state, current, -1.0f));

    auto nudged = current;
    // masterTune spans 420..460, so adding 0.1 moves it 0.0025 normalised. That fails against 1e-5
    // and passes at 0.003.
    nudged[toIndex (ParameterIndex::masterTune)] += 0.1f;   // 1/400 of the travel
    EXPECT_FALSE (parameterValuesMatch (state, nudged, 1e-5f));
    EXPECT_TRUE (parameterValuesMatch (state, nudged, 0.003f));

    auto withNan = current;
    withNan[toIndex (ParameterIndex::ampDecay)] = nan;
    // NaN never matches, whatever the tolerance.
    EXPECT_FALSE (parameterValuesMatch (state, withNan, 1.0f));
}

TEST_F (ParameterValuesTest, SetOneValueByIndex)
{
    EXPECT_TRUE (setParameterValue (state, toIndex (ParameterIndex::delayMix), 0.5f));
    EXPECT_FLOAT_EQ (test::getPlain (*processor, "delayMix"), 0.5f);

    const auto before = readParameterValues (state);
    // Index 62 is one past the last parameter, and -1 is below the first. Both are refused, as is
    // NaN, and the values read back must show that none of these calls changed anything.
    EXPECT_FALSE (setParameterValue (state, 62, 0.5f));
    EXPECT_FALSE (setParameterValue (state, -1, 0.5f));
    EXPECT_FALSE (setParameterValue (state, 0, nan));
    EXPECT_EQ (readParameterValues (state), before);
}
} // namespace
