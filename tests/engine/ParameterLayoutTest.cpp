/*
 * Checks the processor's sixty-two parameters against a table written out by hand. The table fixes
 * each parameter's id, display name, JUCE parameter class, range, step and default, all in host
 * order. The same fixture then checks the texts of every choice parameter and the skew of each
 * skewed range. It also checks that values written through the framework snap to their step, and
 * that switches report a whole position for an in-between host write.
 */
#include "engine/ParameterLayout.h"
#include "tests/support/ProcessorHarness.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using namespace wrenfield;

// Each enumerator selects the JUCE parameter class that the switch in the first test casts to.
enum class Kind { f, i, b, c };

// For switch and choice rows, min and max are 0 and the last index, with a step of 1. A step of 0
// marks a continuous range.
struct LayoutRow
{
    const char* id;
    const char* name;
    Kind kind;
    float min, max, step, defaultValue;
};

// Written out independently of the layout source, so a slip in either shows.
const LayoutRow expectedLayout[] = {
    { "outputGain", "Output", Kind::f, -60, 6, 0.1f, -3 },
    { "masterTune", "Master Tune", Kind::f, 420, 460, 0.1f, 440 },
    { "ampAttack", "Attack", Kind::f, 0.001f, 2, 0, 0.003f },
    { "ampDecay", "Decay", Kind::f, 0.001f, 5, 0, 0.32f },
    { "ampSustain", "Sustain", Kind::f, 0, 1, 0.001f, 0 },
    { "ampRelease", "Release", Kind::f, 0.001f, 10, 0, 0.18f },
    { "filterEnabled", "Filter", Kind::b, 0, 1, 1, 1 },
    { "filterCutoff", "Filter Cutoff", Kind::f, 20, 20000, 0, 1800 },
    { "filterResonance", "Filter Resonance", Kind::f, 0, 1, 0.001f, 0.18f },
    { "filterDrive", "Filter Drive", Kind::f, 0, 18, 0.1f, 3 },
    { "filterKeyTracking", "Filter Key Track", Kind::f, 0, 1, 0.001f, 0.35f },
    { "filterEnvAmount", "Filter Env Amount", Kind::f, -5, 5, 0.01f, 2.5f },
    { "filterAttack", "Filter Attack", Kind::f, 0.001f, 2, 0, 0.002f },
    { "filterDecay", "Filter Decay", Kind::f, 0.001f, 5, 0, 0.28f },
    { "filterSustain", "Filter Sustain", Kind::f, 0, 1, 0.001f, 0 },
    { "filterRelease", "Filter Release", Kind::f, 0.001f, 10, 0, 0.18f },
    { "transientEnabled", "Transient", Kind::b, 0, 1, 1, 1 },
    { "transientLevel", "Transient Level", Kind::f, -60, 0, 0.1f, -18 },
    { "transientDecay", "Transient Decay", Kind::f, 0.001f, 0.1f, 0, 0.012f },
    { "transientTone", "Transient Tone", Kind::f, 0, 1, 0.001f, 0.55f },
    { "noiseEnabled", "Noise", Kind::b, 0, 1, 1, 1 },
    { "noiseLevel", "Noise Level", Kind::f, -60, 0, 0.1f, -27 },
    { "noiseDecay", "Noise Decay", Kind::f, 0.005f, 1.5f, 0, 0.12f },
    { "noiseTone", "Noise Tone", Kind::f, 0, 1, 0.001f, 0.35f },
    { "osc2Enabled", "Oscillator 2", Kind::b, 0, 1, 1, 1 },
    { "osc2Level", "Osc 2 Level", Kind::f, -60, 0, 0.1f, -15 },
    { "osc2Octave", "Osc 2 Octave", Kind::i, -1, 1, 1, 0 },
    { "osc2Semitone", "Osc 2 Semitone", Kind::i, -12, 12, 1, 0 },
    { "osc2FineTune", "Osc 2 Fine Tune", Kind::f, -50, 50, 0.1f, -7 },
    { "unisonVoices", "Unison Voices", Kind::i, 1, 4, 1, 2 },
    { "unisonDetune", "Unison Detune", Kind::f, 0, 30, 0.1f, 4 },
    { "stereoSpread", "Stereo Spread", Kind::f, 0, 1, 0.001f, 0.35f },
    { "lfoRate", "LFO Rate", Kind::f, 0.02f, 12, 0.001f, 0.25f },
    { "lfoSync", "LFO Sync", Kind::b, 0, 1, 1, 0 },
    { "lfoSyncDivision", "LFO Sync Division", Kind::c, 0, 6, 1, 4 },
    { "lfoWaveform", "LFO Waveform", Kind::c, 0, 3, 1, 0 },
    { "lfoRestartMode", "LFO Restart", Kind::c, 0, 1, 1, 1 },
    { "lfoFilterAmount", "LFO Filter Amount", Kind::f, -2, 2, 0.01f, 0 },
    { "lfoPitchAmount", "LFO Pitch Amount", Kind::f, -50, 50, 0.1f, 0 },
    { "lfoSpreadAmount", "LFO Spread Amount", Kind::f, -1, 1, 0.001f, 0 },
    { "osc1Waveform", "Osc 1 Waveform", Kind::c, 0, 4, 1, 0 },
    { "osc1PulseWidth", "Osc 1 Pulse Width", Kind::f, 0.05f, 0.95f, 0.001f, 0.5f },
    { "osc2Waveform", "Osc 2 Waveform", Kind::c, 0, 4, 1, 0 },
    { "osc2PulseWidth", "Osc 2 Pulse Width", Kind::f, 0.05f, 0.95f, 0.001f, 0.5f },
    { "chorusBypass", "Chorus Bypass", Kind::b, 0, 1, 1, 1 },
    { "chorusRate", "Chorus Rate", Kind::f, 0.05f, 4, 0, 0.35f },
    { "chorusDepth", "Chorus Depth", Kind::f, 0, 1, 0.001f, 0.25f },
    { "chorusWidth", "Chorus Width", Kind::f, 0, 1, 0.001f, 0.65f },
    { "chorusMix", "Chorus Mix", Kind::f, 0, 1, 0.001f, 0.2f },
    { "delayBypass", "Delay Bypass", Kind::b, 0, 1, 1, 1 },
    { "delaySync", "Delay Sync", Kind::b, 0, 1, 1, 1 },
    { "delayTime", "Delay Time", Kind::f, 0.01f, 2, 0, 0.375f },
    { "delaySyncDivision", "Delay Sync Division", Kind::c, 0, 6, 1, 1 },
    { "delayFeedback", "Delay Feedback", Kind::f, 0, 0.75f, 0.001f, 0.32f },
    { "delayTone", "Delay Tone", Kind::f, 800, 18000, 0, 6000 },
    { "delayMix", "Delay Mix", Kind::f, 0, 1, 0.001f, 0.22f },
    { "reverbBypass", "Reverb Bypass", Kind::b, 0, 1, 1, 1 },
    { "reverbSize", "Reverb Size", Kind::f, 0.1f, 0.92f, 0.001f, 0.55f },
    { "reverbPreDelay", "Reverb Pre-Delay", Kind::f, 0, 0.12f, 0.0001f, 0.018f },
    { "reverbDamping", "Reverb Damping", Kind::f, 0, 1, 0.001f, 0.55f },
    { "reverbMix", "Reverb Mix", Kind::f, 0, 1, 0.001f, 0.18f },
    { "fxOrder", "FX Order", Kind::c, 0, 5, 1, 0 },
};

class ParameterLayoutTest : public ::testing::Test
{
protected:
    // The state reference below is bound from this member, so it must stay declared first, because
    // members are initialised in declaration order.
    std::unique_ptr<WrenfieldAudioProcessor> processor = test::makeProcessor();
    juce::AudioProcessorValueTreeState& state = processor->getValueTreeState();

    // Dereferences the lookup without a check, so it may only be called with ids that exist in the
    // layout.
    juce::RangedAudioParameter& parameter (const char* id) { return *state.getParameter (id); }
};

TEST_F (ParameterLayoutTest, HostSeesTheSixtyTwoParametersInCanonicalOrder)
{
    const auto& parameters = processor->getParameters();
    ASSERT_EQ (parameters.size(), numParameters);
    // Both counts are checked first, so indexing either table with i below stays in bounds.
    ASSERT_EQ (std::size (expectedLayout), (size_t) numParameters);

    for (int i = 0; i < numParameters; ++i)
    {
        const auto& row = expectedLayout[i];
        SCOPED_TRACE (row.id);
        auto* withId = dynamic_cast<juce::RangedAudioParameter*> (parameters[i]);
        ASSERT_NE (withId, nullptr);
        EXPECT_EQ (withId->getParameterID(), row.id);
        // parameterIds, findParameterIndex and the host's parameter list must all agree on the
        // same index.
        EXPECT_EQ (juce::String (parameterIds[(size_t) i]), row.id);
        EXPECT_EQ (findParameterIndex (row.id), i);
        // A maximum length of 100 is enough that no expected name is truncated.
        EXPECT_EQ (withId->getName (100), row.name);
        EXPECT_EQ (withId->getVersionHint(), 1);
        EXPECT_TRUE (withId->isAutomatable());

        const auto& range = withId->getNormalisableRange();
        EXPECT_FLOAT_EQ (range.start, row.min);
        EXPECT_FLOAT_EQ (range.end, row.max);
        EXPECT_FLOAT_EQ (range.interval, row.step);
        EXPECT_FALSE (range.symmetricSkew);
        // The default is stored normalised, so it is converted back to the plain value. The
        // tolerance is relative, plus a small absolute part for defaults of 0.
        EXPECT_NEAR (withId->convertFrom0to1 (withId->getDefaultValue()), row.defaultValue,
                     1e-6f + std::abs (row.defaultValue) * 1e-6f);

        switch (row.kind)
        {
            case Kind::f: EXPECT_NE (dynamic_cast<juce::AudioParameterFloat*> (withId), nullptr); break;
            case Kind::i: EXPECT_NE (dynamic_cast<juce::AudioParameterInt*> (withId), nullptr); break;
            case Kind::b: EXPECT_NE (dynamic_cast<juce::AudioParameterBool*> (withId), nullptr); break;
            case Kind::c: EXPECT_NE (dynamic_cast<juce::AudioParameterChoice*> (withId), nullptr); break;
        }
    }
    // The id lookup is case-sensitive, and an unknown id gives -1.
    EXPECT_EQ (findParameterIndex ("OutputGain"), -1);
}

TEST_F (ParameterLayoutTest, ChoiceTextsAreInIndexOrder)
{
    // Each list must match the choice texts exactly, in index order, so stored indices keep their
    // meaning. fxOrder lists all six orderings of the three effects.
    const std::pair<const char*, juce::StringArray> cases[] = {
        { "lfoSyncDivision", { "4/1", "2/1", "1/1", "1/2", "1/4", "1/8", "1/16" } },
        { "lfoWaveform", { "Sine", "Triangle", "Saw", "Square" } },
        { "lfoRestartMode", { "Free Running", "Retrigger First Note" } },
        { "osc1Waveform", { "Saw", "Triangle", "Square", "Sine", "Pulse" } },
        { "osc2Waveform", { "Saw", "Triangle", "Square", "Sine", "Pulse" } },
        { "delaySyncDivision", { "1/4", "1/8 D", "1/8", "1/8 T", "1/16 D", "1/16", "1/16 T" } },
        { "fxOrder",
          { "Chorus > Delay > Reverb", "Chorus > Reverb > Delay", "Delay > Chorus > Reverb", "Delay > Reverb > Chorus",
            "Reverb > Chorus > Delay", "Reverb > Delay > Chorus" } },
    };
    for (const auto& [id, texts] : cases)
    {
        SCOPED_TRACE (id);
        auto* choice = dynamic_cast<juce::AudioParameterChoice*> (state.getParameter (id));
        ASSERT_NE (choice, nullptr);
        EXPECT_EQ (choice->choices, texts);
    }
}

TEST_F (ParameterLayoutTest, SkewedRangesPutTheirCentreAtMidTravel)
{
    // This is the plain value at half travel. For ampAttack, 0.0447214 is sqrt (0.001 × 2), the
    // geometric mean of its range, and filterCutoff's 632.456 is sqrt (20 × 20000). Others use a
    // chosen centre instead, such as 5 on unisonDetune's 0..30.
    const std::pair<const char*, float> cases[] = {
        { "ampAttack", 0.0447214f }, { "filterAttack", 0.0447214f }, { "ampDecay", 0.0707107f },
        { "filterDecay", 0.0707107f }, { "ampRelease", 0.1f }, { "filterRelease", 0.1f },
        { "filterCutoff", 632.456f }, { "transientDecay", 0.01f }, { "noiseDecay", 0.0866025f },
        { "delayTime", 0.141421f }, { "delayTone", 3794.73f }, { "unisonDetune", 5.0f },
        { "lfoRate", 0.5f }, { "chorusRate", 1.0f }, { "reverbPreDelay", 0.04f },
    };
    for (const auto& [id, centre] : cases)
    {
        SCOPED_TRACE (id);
        EXPECT_NEAR (parameter (id).convertFrom0to1 (0.5f), centre, centre * 2e-5f);
    }

    // Each skew follows from its centre as log 0.5 / log ((centre - min) / (max - min)). For
    // example, unisonDetune gives ln 0.5 / ln (5 / 30) = 0.6931 / 1.7918 = 0.386853.
    const std::pair<const char*, float> skews[] = {
        { "ampAttack", 0.181330f }, { "ampDecay", 0.162229f }, { "ampRelease", 0.150190f },
        { "filterCutoff", 0.198894f }, { "transientDecay", 0.289065f }, { "noiseDecay", 0.238357f },
        { "delayTime", 0.255070f }, { "delayTone", 0.396525f }, { "unisonDetune", 0.386853f },
        { "lfoRate", 0.215450f }, { "chorusRate", 0.486416f }, { "reverbPreDelay", 0.630930f },
    };
    for (const auto& [id, skew] : skews)
    {
        SCOPED_TRACE (id);
        EXPECT_NEAR (parameter (id).getNormalisableRange().skew, skew, 1e-6f);
    }
}

TEST_F (ParameterLayoutTest, ValuesSetThroughTheFrameworkSnapToTheirStep)
{
    struct SnapCase { const char* id; float set; float expected; };
    // outputGain has a step of 0.1, so -3.04 becomes -3.0. reverbPreDelay has a step of 0.0001, so
    // 0.01834 becomes 0.0183. osc2Semitone has integer steps, so 6.6 becomes 7.
    const SnapCase cases[] = {
        { "outputGain", -3.04f, -3.0f },
        { "reverbPreDelay", 0.01834f, 0.0183f },
        { "filterCutoff", 1234.5f, 1234.5f },   // continuous: only clamped
        { "filterCutoff", 50000.0f, 20000.0f },
        { "osc2Semitone", 6.6f, 7.0f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        test::setPlain (*processor, c.id, c.set);
        EXPECT_NEAR (test::getPlain (*processor, c.id), c.expected, std::abs (c.expected) * 1e-5f + 1e-7f);
    }
}

TEST_F (ParameterLayoutTest, AnInBetweenHostWriteToASwitchReportsTheSwitchPosition)
{
    struct WriteCase { float written; float reported; };
    // The switch flips at 0.5: 0.5 reports 1, while 0.49 reports 0.
    const WriteCase cases[] = { { 0.7f, 1.0f }, { 0.5f, 1.0f }, { 0.49f, 0.0f }, { 0.3f, 0.0f }, { 1.0f, 1.0f } };
    for (const char* id : { "filterEnabled", "chorusBypass", "delaySync" })
        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (id) + " " + juce::String (c.written));
            parameter (id).setValueNotifyingHost (c.written);
            EXPECT_EQ (parameter (id).getValue(), c.reported);
            // The raw atomic that the engine reads must hold the same whole position that the host
            // sees.
            EXPECT_EQ (state.getRawParameterValue (id)->load(), c.reported);
        }
}
} // namespace
