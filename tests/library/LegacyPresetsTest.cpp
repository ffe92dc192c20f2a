/*
 * Checks the legacy preset table: each row applies and is recognised again, a fresh processor
 * matches row 0, bad indices do nothing, matching stops at set edges, and a state lacking an id is
 * handled. PartialState is a minimal processor that exists only to own such a state.
 */
#include "library/LegacyPresets.h"
#include "tests/support/GestureCounter.h"
#include "tests/support/ProcessorHarness.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
using namespace wrenfield;

class LegacyPresetsTest : public ::testing::Test
{
protected:
    std::unique_ptr<WrenfieldAudioProcessor> processor = test::makeProcessor();
    juce::AudioProcessorValueTreeState& state = processor->getValueTreeState();

    // Writes the raw value directly, as a host automating between steps could leave it.
    void setRaw (ParameterIndex index, float value) { state.getRawParameterValue (parameterIds[toIndex (index)])->store (value); }
};

TEST_F (LegacyPresetsTest, EachRowAppliesAndIsThenRecognised)
{
    const char* const names[] = { "Low Strum", "Soft Pluck", "Tight Pluck", "Long Pluck" };
    // Runs from the last row down so every apply changes something: a fresh instance already
    // matches row 0, so applying row 0 first would prove nothing.
    for (int row = numLegacyPresets - 1; row >= 0; --row)
    {
        SCOPED_TRACE (row);
        EXPECT_STREQ (legacyFactoryPresets[(size_t) row].name, names[row]);
        applyLegacyPreset (state, row);
        EXPECT_EQ (findMatchingLegacyPreset (state), row);

        // Every value is one the parameter can hold, so applying it is exact.
        auto canonical = legacyFactoryPresets[(size_t) row].values;
        ASSERT_TRUE (canonicalizeParameterValues (state, canonical));
        EXPECT_TRUE (parameterValuesMatch (state, canonical, 1e-6f));
    }
}

TEST_F (LegacyPresetsTest, AFreshInstanceIsTheFirstLegacyPreset)
{
    EXPECT_EQ (findMatchingLegacyPreset (state), 0);
}

TEST_F (LegacyPresetsTest, IndicesOutsideTheTableChangeNothing)
{
    // Counts gestures from here on, so indices 4 (one past the last row), -1 and 1000 must neither
    // change values nor start a gesture; a valid row then brings the count to numParameters.
    const test::GestureCounter counter (*processor);
    const auto before = readParameterValues (state);
    for (const int index : { 4, -1, 1000 })
        applyLegacyPreset (state, index);
    EXPECT_EQ (readParameterValues (state), before);
    EXPECT_EQ (counter.getCount(), 0);

    applyLegacyPreset (state, 1);
    EXPECT_EQ (counter.getCount(), numParameters);
}

TEST_F (LegacyPresetsTest, ToleranceEdges)
{
    struct EdgeCase { int row; ParameterIndex index; float value; int expected; };
    // Each case reapplies its row before one raw write, so cases do not carry over; pairs sit
    // either side of the match tolerance, a discrete parameter off by 0.02 fails, and NaN never
    // matches.
    const EdgeCase cases[] = {
        { 2, ParameterIndex::outputGain, -2.45f, 2 },
        { 2, ParameterIndex::outputGain, -2.44f, -1 },
        { 0, ParameterIndex::ampAttack, 0.003f + 0.00002f, -1 },
        { 3, ParameterIndex::filterCutoff, 1500.1f, 3 },
        { 1, ParameterIndex::filterEnvAmount, 1.76f, 1 },
        { 1, ParameterIndex::unisonVoices, 3.02f, -1 },
        { 0, ParameterIndex::reverbMix, std::numeric_limits<float>::quiet_NaN(), -1 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (parameterIds[toIndex (c.index)]);
        applyLegacyPreset (state, c.row);
        setRaw (c.index, c.value);
        EXPECT_EQ (findMatchingLegacyPreset (state), c.expected);
    }
}

// A parameter state that lacks one id; every other id is a continuous float over its range.
struct PartialState : juce::AudioProcessor
{
    // The parameter tree is owned by this processor and built from the layout without an undo
    // manager.
    explicit PartialState (ParameterIndex missing) : state (*this, nullptr, "WrenfieldState", makeLayout (missing)) {}

    // Every id except the missing one becomes an AudioParameterFloat with version hint 1, spanning
    // the spec's minimum and maximum with the spec's default, so no parameter here is a choice or
    // a switch.
    static juce::AudioProcessorValueTreeState::ParameterLayout makeLayout (ParameterIndex missing)
    {
        juce::AudioProcessorValueTreeState::ParameterLayout layout;
        for (std::size_t i = 0; i < (std::size_t) numParameters; ++i)
            if (i != toIndex (missing))
                layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { parameterIds[i], 1 }, parameterIds[i],
                                                                         juce::NormalisableRange<float> (parameterSpecs[i].minimum, parameterSpecs[i].maximum),
                                                                         parameterSpecs[i].defaultValue));
        return layout;
    }

    // These overrides are the minimum juce::AudioProcessor needs; none does any work.
    const juce::String getName() const override { return "PartialState"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    using juce::AudioProcessor::processBlock;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}

    juce::AudioProcessorValueTreeState state;
};

TEST (LegacyPresetsPartialStateTest, AMissingParameterReadsAsZero)
{
    // lfoSync is 0 in every row, so its absence changes nothing; masterTune is never 0.
    const std::pair<ParameterIndex, int> cases[] = { { ParameterIndex::lfoSync, 2 }, { ParameterIndex::masterTune, -1 } };
    for (const auto& [missing, expected] : cases)
    {
        SCOPED_TRACE (parameterIds[toIndex (missing)]);
        PartialState partial (missing);
        // Applying the row must skip the absent id, which getParameter confirms by returning
        // nullptr.
        applyLegacyPreset (partial.state, 2);
        EXPECT_EQ (partial.state.getParameter (parameterIds[toIndex (missing)]), nullptr);
        EXPECT_EQ (findMatchingLegacyPreset (partial.state), expected);
    }
}
} // namespace
