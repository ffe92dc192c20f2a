#include "library/LegacyPresets.h"
#include "resources/tools/FactoryChecks.h"
#include "tests/support/ProcessorHarness.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
using namespace wrenfield;

TEST (FactoryChecksTest, LevellingAimsAtTheLoudnessInsideThePeakWindow)
{
    struct LevelCase { double loudnessDb, peakDb, expectedGainDb; };
    const LevelCase cases[] = {
        { -20.0, -5.0, -4.0 },     // loud: turned down to the target
        { -20.0, -10.0, -1.5 },    // but never below half a dB over the -12 dBFS floor
        { -27.04, -12.0, 3.0 },    // quiet: raised, rounded to the 0.1 dB step
        { -30.0, -4.0, 2.5 },      // peaky: the peak stops the raise half a dB under -1
        { -16.0, -9.0, -2.5 },     // dense: the peak floor stops the cut half a dB over -12
        { -40.0, -20.0, 6.0 },     // far too quiet: the control's end, which the render check then refuses
        { 20.0, 30.0, -41.5 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.loudnessDb);
        EXPECT_NEAR (levellingGainDb (c.loudnessDb, c.peakDb), c.expectedGainDb, 1e-9);
    }
}

class FactoryValueChecksTest : public ::testing::Test
{
protected:
    std::unique_ptr<WrenfieldAudioProcessor> processor = test::makeProcessor();
    juce::AudioProcessorValueTreeState& state = processor->getValueTreeState();
    const ParameterValues defaults = readDefaultParameterValues (state);

    ParameterValues with (ParameterIndex index, float value) const
    {
        auto values = defaults;
        values[toIndex (index)] = value;
        return values;
    }
};

TEST_F (FactoryValueChecksTest, SameSoundWithinTheLabelTolerance)
{
    EXPECT_TRUE (isSameSound (state, defaults, defaults));
    // 66 dB of travel: 0.0005 dB is far inside 1e-5 of it, one 0.1 dB step is not.
    EXPECT_TRUE (isSameSound (state, defaults, with (ParameterIndex::outputGain, -3.0005f)));
    EXPECT_FALSE (isSameSound (state, defaults, with (ParameterIndex::outputGain, -3.1f)));
    EXPECT_FALSE (isSameSound (state, defaults, with (ParameterIndex::fxOrder, 1.0f)));
}

TEST_F (FactoryValueChecksTest, AudibleMovesLeaveTheOutputLevelAside)
{
    auto moved = with (ParameterIndex::outputGain, -40.0f);
    EXPECT_EQ (countAudibleMoves (state, defaults, moved), 0);

    moved[toIndex (ParameterIndex::reverbMix)] = 0.18f + 0.049f;          // under 5 % of the travel
    EXPECT_EQ (countAudibleMoves (state, defaults, moved), 0);
    moved[toIndex (ParameterIndex::chorusMix)] = 0.2f + 0.06f;
    moved[toIndex (ParameterIndex::osc1Waveform)] = 3.0f;
    moved[toIndex (ParameterIndex::filterCutoff)] = 20000.0f;
    EXPECT_EQ (countAudibleMoves (state, defaults, moved), 3);
}

TEST_F (FactoryValueChecksTest, LegacyMatchUsesEachParametersOwnTolerance)
{
    const auto& tight = legacyFactoryPresets[2].values;
    EXPECT_TRUE (matchesLegacyPreset (tight, tight));

    auto near = tight;
    near[toIndex (ParameterIndex::outputGain)] = -2.45f;
    EXPECT_TRUE (matchesLegacyPreset (near, tight));
    near[toIndex (ParameterIndex::outputGain)] = -2.44f;
    EXPECT_FALSE (matchesLegacyPreset (near, tight));

    auto broken = tight;
    broken[toIndex (ParameterIndex::reverbMix)] = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FALSE (matchesLegacyPreset (broken, tight));
    EXPECT_TRUE (matchesLegacyPreset (defaults, legacyFactoryPresets[0].values));
}
} // namespace
