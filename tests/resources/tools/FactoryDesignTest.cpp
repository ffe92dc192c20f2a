/*
 * Tests the text parser for the factory design table against a live parameter state. The first
 * test feeds a small table with one archetype and two presets and checks how each preset's values
 * layer over its archetype and then over the parameter defaults. The second feeds rows the parser
 * must refuse and checks the exact error text, which names the line and, for settings, the record.
 * The fixture builds a processor only so the parser can read parameter ranges, grids and choice
 * names from its value-tree state.
 */
#include "resources/tools/FactoryDesign.h"
#include "tests/support/ProcessorHarness.h"

#include <gtest/gtest.h>

namespace
{
using namespace wrenfield;

class FactoryDesignTest : public ::testing::Test
{
protected:
    std::unique_ptr<WrenfieldAudioProcessor> processor = test::makeProcessor();
    juce::AudioProcessorValueTreeState& state = processor->getValueTreeState();

    static float valueOf (const PresetDesign& preset, ParameterIndex index) { return preset.values[toIndex (index)]; }
};

TEST_F (FactoryDesignTest, RowsLayerOverTheirArchetypeOverTheDefaults)
{
    const juce::String text = "# comment\n"
                              "archetype deep  Dark plucks.\n"
                              "    filterCutoff=400 osc2Octave=-1\n"
                              "    osc1Waveform=Square lfoRestartMode=Free Running\n"
                              "\n"
                              "preset DEEP_001  Sub pluck.\n"
                              "    filterCutoff=300.5 chorusBypass=off delaySyncDivision=1/8 d fxOrder=reverb>delay>chorus\n"
                              "preset DEEP_002  Plain archetype.\n";
    FactoryDesign design;
    juce::String error;
    // "Free Running" holds a space, so it reads as two tokens: the table must squeeze it.
    EXPECT_FALSE (parseFactoryDesign (state, text, design, error));
    EXPECT_EQ (error, "line 4 (deep): lfoRestartMode has no choice Free (choices: Free Running, Retrigger First Note)");

    // "1/8 d" splits into two tokens for the same reason, so both values are squeezed before the
    // parse is expected to pass.
    ASSERT_TRUE (parseFactoryDesign (state, text.replace ("Free Running", "FreeRunning").replace ("1/8 d", "1/8D"), design, error))
        << error;
    ASSERT_EQ (design.presets.size(), 2u);
    const auto& first = design.presets[0];
    EXPECT_EQ (first.name, "DEEP_001");
    EXPECT_EQ (first.intent, "Sub pluck.");
    // The DEEP_ prefix ties the preset to the deep archetype's category, which is index 0 here.
    EXPECT_EQ (first.categoryIndex, 0);
    // Only the four settings in DEEP_001's own row count: filterCutoff, chorusBypass,
    // delaySyncDivision and fxOrder, not the two the archetype adds.
    EXPECT_EQ (first.changedParameters, 4);
    EXPECT_NEAR (valueOf (first, ParameterIndex::filterCutoff), 300.5f, 1e-3f);
    EXPECT_EQ (valueOf (first, ParameterIndex::osc2Octave), -1.0f);
    // Choices are stored as their index: in Saw, Triangle, Square, Sine, Pulse, Square is 2.
    EXPECT_EQ (valueOf (first, ParameterIndex::osc1Waveform), 2.0f);
    // FreeRunning matches the first choice, "Free Running", so the match ignores the space.
    EXPECT_EQ (valueOf (first, ParameterIndex::lfoRestartMode), 0.0f);
    EXPECT_EQ (valueOf (first, ParameterIndex::chorusBypass), 0.0f);
    EXPECT_EQ (valueOf (first, ParameterIndex::delaySyncDivision), 1.0f);
    EXPECT_EQ (valueOf (first, ParameterIndex::fxOrder), 5.0f);
    // Neither the row nor the archetype sets ampDecay, so it keeps the parameter's default.
    EXPECT_FLOAT_EQ (valueOf (first, ParameterIndex::ampDecay), 0.32f);

    // A preset with no row of its own is its archetype's values, and counts no changes of its own.
    EXPECT_NEAR (valueOf (design.presets[1], ParameterIndex::filterCutoff), 400.0f, 1e-3f);
    EXPECT_EQ (design.presets[1].changedParameters, 0);
}

TEST_F (FactoryDesignTest, RefusesWhatWouldNotShipAsWritten)
{
    struct ErrorCase { juce::String row; juce::String expectedError; };
    const ErrorCase cases[] = {
        { "    ampSustain=0.2345", "line 3 (DEEP_001): ampSustain=0.2345 is off the parameter's grid (it would become 0.235)" },
        { "    ampSustain=1.5", "line 3 (DEEP_001): ampSustain=1.5 lies outside 0..1" },
        { "    ampSustain=abc", "line 3 (DEEP_001): ampSustain=abc is not a number" },
        { "    unisonVoices=2.5", "line 3 (DEEP_001): unisonVoices=2.5 is off the parameter's grid (it would become 2)" },
        { "    outputGain=-6", "line 3 (DEEP_001): outputGain is set by the levelling, not by the table" },
        { "    filterCutof=300", "line 3 (DEEP_001): unknown parameter filterCutof" },
        { "    filterEnabled=1", "line 3 (DEEP_001): filterEnabled takes on or off" },
        { "    osc1Waveform=Noise",
          "line 3 (DEEP_001): osc1Waveform has no choice Noise (choices: Saw, Triangle, Square, Sine, Pulse)" },
        { "    ampDecay=1 ampDecay=2", "line 3 (DEEP_001): ampDecay is set twice" },
        { "preset DEEP_001  Again.", "line 3: bad or repeated preset name DEEP_001" },
        { "preset DEEP_1  Short number.", "line 3: bad or repeated preset name DEEP_1" },
        { "preset WARM_001  No archetype yet.", "line 3: WARM_001 comes before its category's archetype" },
        { "archetype deep  Again.", "line 3: unknown or repeated archetype deep" },
        { "archetype ambient  Unknown.", "line 3: unknown or repeated archetype ambient" },
        { "patch DEEP_002  Unknown kind.", "line 3: a record starts with archetype or preset" },
        { "preset DEEP_002", "line 3: a record needs a name and a line of intent" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.row);
        FactoryDesign design;
        juce::String error;
        EXPECT_FALSE (parseFactoryDesign (state, "archetype deep  Dark.\npreset DEEP_001  Pluck.\n" + c.row + "\n", design, error));
        EXPECT_EQ (error, c.expectedError);
    }

    FactoryDesign design;
    juce::String error;
    EXPECT_FALSE (parseFactoryDesign (state, "    ampDecay=1\n", design, error));
    EXPECT_EQ (error, "line 1: settings before the first record");
}
} // namespace
