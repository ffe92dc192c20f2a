/*
 * Defines the table of every parameter spec in ParameterIndex order and builds the framework
 * parameter objects from it. Small constexpr helpers fill each ParameterSpec with the kind, range
 * shape and snapshot rule suited to its role. parameterIds and findParameterIndex derive from the
 * same table, so a row's position fixes its index, its id and its choice texts together.
 * createParameterLayout walks the table once. Float rows become AudioParameterFloat with a range
 * from makeFloatRange and text callbacks from ParameterText, integer rows become
 * AudioParameterInt, toggles become SwitchParameter, and choices become AudioParameterChoice.
 */
#include "engine/ParameterLayout.h"

#include "engine/ParameterText.h"
#include "engine/SwitchParameter.h"

#include <cmath>

namespace wrenfield
{
namespace
{
using K = ParameterKind;
using S = RangeShape;
using R = SnapshotRule;

// A linear float with a snapping step; centre is unused for linear shapes and left 0, and a
// missing or bad snapshot value falls back to the default.
constexpr ParameterSpec floatParam (const char* id, const char* name, float min, float max, float step,
                                    float defaultValue) noexcept
{
    return { id, name, K::floating, min, max, step, S::linear, 0.0f, defaultValue, R::clampToRange };
}

// Step 0 makes the range continuous; its skew is computed later by makeCentredLogRange from the
// two ends.
constexpr ParameterSpec logParam (const char* id, const char* name, float min, float max, float defaultValue) noexcept
{
    return { id, name, K::floating, min, max, 0.0f, S::centredLog, 0.0f, defaultValue, R::clampToRange };
}

// centre must lie strictly between min and max for skewForCentre to give a finite positive skew.
constexpr ParameterSpec centredParam (const char* id, const char* name, float min, float max, float step,
                                      float centre, float defaultValue) noexcept
{
    return { id, name, K::floating, min, max, step, S::centred, centre, defaultValue, R::clampToRange };
}

// Integers are stored as floats with step 1 under the wholeNumber rule; such small bounds are
// exact in float.
constexpr ParameterSpec intParam (const char* id, const char* name, int min, int max, int defaultValue) noexcept
{
    return { id, name, K::integer, (float) min, (float) max, 1.0f, S::linear, 0.0f, (float) defaultValue, R::wholeNumber };
}

// Toggles span 0..1 in steps of 1; the caller picks the rule, sectionSwitch for section enables
// and twoState for the rest.
constexpr ParameterSpec switchParam (const char* id, const char* name, bool defaultOn, SnapshotRule rule) noexcept
{
    return { id, name, K::toggle, 0.0f, 1.0f, 1.0f, S::linear, 0.0f, defaultOn ? 1.0f : 0.0f, rule };
}

// The range is 0..numChoices-1 in index units, so 7 choices give 0..6. numChoices must equal the
// length of the text table that getChoiceTexts returns for that index.
constexpr ParameterSpec choiceParam (const char* id, const char* name, int numChoices, int defaultIndex,
                                     SnapshotRule rule = R::wholeNumber) noexcept
{
    return { id, name, K::choice, 0.0f, (float) (numChoices - 1), 1.0f, S::linear, 0.0f, (float) defaultIndex, rule };
}

// Stored values are indices into these tables, so reordering entries changes what saved states and
// presets mean.
const char* const lfoDivisionChoices[] = { "4/1", "2/1", "1/1", "1/2", "1/4", "1/8", "1/16" };
const char* const lfoWaveformChoices[] = { "Sine", "Triangle", "Saw", "Square" };
const char* const lfoRestartChoices[] = { "Free Running", "Retrigger First Note" };
const char* const oscWaveformChoices[] = { "Saw", "Triangle", "Square", "Sine", "Pulse" };
const char* const delayDivisionChoices[] = { "1/4", "1/8 D", "1/8", "1/8 T", "1/16 D", "1/16", "1/16 T" };
const char* const fxOrderChoices[] = { "Chorus > Delay > Reverb", "Chorus > Reverb > Delay", "Delay > Chorus > Reverb",
                                       "Delay > Reverb > Chorus", "Reverb > Chorus > Delay", "Reverb > Delay > Chorus" };

// The array length is deduced at compile time, so the count passed to StringArray always matches
// the table.
template <std::size_t size>
juce::StringArray toStringArray (const char* const (&texts)[size])
{
    return juce::StringArray (texts, (int) size);
}

// Skew that puts `centre` at mid-travel, in single precision as the framework computes it.
float skewForCentre (float start, float end, float centre) noexcept
{
    // Solves 0.5 = ((centre - start) / (end - start))^skew for skew. For lfoRate (0.02..12, centre
    // 0.5), the proportion is 0.48 / 11.98 ≈ 0.0401, its log is ≈ -3.217, and skew ≈ -0.693 /
    // -3.217 ≈ 0.215.
    return std::log (0.5f) / std::log ((centre - start) / (end - start));
}

// The id is captured by value as a juce::String, so each callback owns its copy. Value-to-text
// goes through formatParameterValue, and text-to-value through parseParameterText, which yields 0
// for unreadable text.
juce::AudioParameterFloatAttributes floatAttributes (const char* parameterId)
{
    const juce::String id (parameterId);
    return juce::AudioParameterFloatAttributes()
        .withStringFromValueFunction ([id] (float value, int) { return formatParameterValue (id, value); })
        .withValueFromStringFunction ([id] (const juce::String& text) { return parseParameterText (id, text); });
}

// Pairs the same formatting and parsing for integer parameters, adding a clamp to the parameter's
// own bounds on the parsing side.
juce::AudioParameterIntAttributes intAttributes (const char* parameterId, int minimum, int maximum)
{
    const juce::String id (parameterId);
    return juce::AudioParameterIntAttributes()
        .withStringFromValueFunction ([id] (int value, int) { return formatParameterValue (id, (float) value); })
        .withValueFromStringFunction ([id, minimum, maximum] (const juce::String& text)
                                      {
                                          // Clamp before rounding: typed "3e9" must not overflow the int.
                                          const auto value = juce::jlimit ((float) minimum, (float) maximum,
                                                                           parseParameterText (id, text));
                                          // For osc2Semitone (-12..12), "3e9" clamps to 12 and
                                          // gives 12, while "-0.6" rounds to -1.
                                          return (int) std::round (value);
                                      });
}
} // namespace

// Row order must match ParameterIndex: createParameterLayout casts each row's position to
// ParameterIndex to fetch choice texts, and parameterIds and findParameterIndex rely on the same
// order. Too many rows fail to compile against numParameters.
const std::array<ParameterSpec, numParameters> parameterSpecs {
    floatParam ("outputGain", "Output", -60.0f, 6.0f, 0.1f, -3.0f),
    floatParam ("masterTune", "Master Tune", 420.0f, 460.0f, 0.1f, 440.0f),
    logParam ("ampAttack", "Attack", 0.001f, 2.0f, 0.003f),
    logParam ("ampDecay", "Decay", 0.001f, 5.0f, 0.32f),
    floatParam ("ampSustain", "Sustain", 0.0f, 1.0f, 0.001f, 0.0f),
    logParam ("ampRelease", "Release", 0.001f, 10.0f, 0.18f),
    switchParam ("filterEnabled", "Filter", true, R::sectionSwitch),
    logParam ("filterCutoff", "Filter Cutoff", 20.0f, 20000.0f, 1800.0f),
    floatParam ("filterResonance", "Filter Resonance", 0.0f, 1.0f, 0.001f, 0.18f),
    floatParam ("filterDrive", "Filter Drive", 0.0f, 18.0f, 0.1f, 3.0f),
    floatParam ("filterKeyTracking", "Filter Key Track", 0.0f, 1.0f, 0.001f, 0.35f),
    floatParam ("filterEnvAmount", "Filter Env Amount", -5.0f, 5.0f, 0.01f, 2.5f),
    logParam ("filterAttack", "Filter Attack", 0.001f, 2.0f, 0.002f),
    logParam ("filterDecay", "Filter Decay", 0.001f, 5.0f, 0.28f),
    floatParam ("filterSustain", "Filter Sustain", 0.0f, 1.0f, 0.001f, 0.0f),
    logParam ("filterRelease", "Filter Release", 0.001f, 10.0f, 0.18f),
    switchParam ("transientEnabled", "Transient", true, R::sectionSwitch),
    floatParam ("transientLevel", "Transient Level", -60.0f, 0.0f, 0.1f, -18.0f),
    logParam ("transientDecay", "Transient Decay", 0.001f, 0.1f, 0.012f),
    floatParam ("transientTone", "Transient Tone", 0.0f, 1.0f, 0.001f, 0.55f),
    switchParam ("noiseEnabled", "Noise", true, R::sectionSwitch),
    floatParam ("noiseLevel", "Noise Level", -60.0f, 0.0f, 0.1f, -27.0f),
    logParam ("noiseDecay", "Noise Decay", 0.005f, 1.5f, 0.12f),
    floatParam ("noiseTone", "Noise Tone", 0.0f, 1.0f, 0.001f, 0.35f),
    switchParam ("osc2Enabled", "Oscillator 2", true, R::twoState),
    floatParam ("osc2Level", "Osc 2 Level", -60.0f, 0.0f, 0.1f, -15.0f),
    intParam ("osc2Octave", "Osc 2 Octave", -1, 1, 0),
    intParam ("osc2Semitone", "Osc 2 Semitone", -12, 12, 0),
    floatParam ("osc2FineTune", "Osc 2 Fine Tune", -50.0f, 50.0f, 0.1f, -7.0f),
    intParam ("unisonVoices", "Unison Voices", 1, 4, 2),
    centredParam ("unisonDetune", "Unison Detune", 0.0f, 30.0f, 0.1f, 5.0f, 4.0f),
    floatParam ("stereoSpread", "Stereo Spread", 0.0f, 1.0f, 0.001f, 0.35f),
    centredParam ("lfoRate", "LFO Rate", 0.02f, 12.0f, 0.001f, 0.5f, 0.25f),
    switchParam ("lfoSync", "LFO Sync", false, R::twoState),
    choiceParam ("lfoSyncDivision", "LFO Sync Division", 7, 4),
    choiceParam ("lfoWaveform", "LFO Waveform", 4, 0),
    choiceParam ("lfoRestartMode", "LFO Restart", 2, 1, R::twoState),
    floatParam ("lfoFilterAmount", "LFO Filter Amount", -2.0f, 2.0f, 0.01f, 0.0f),
    floatParam ("lfoPitchAmount", "LFO Pitch Amount", -50.0f, 50.0f, 0.1f, 0.0f),
    floatParam ("lfoSpreadAmount", "LFO Spread Amount", -1.0f, 1.0f, 0.001f, 0.0f),
    choiceParam ("osc1Waveform", "Osc 1 Waveform", 5, 0),
    floatParam ("osc1PulseWidth", "Osc 1 Pulse Width", 0.05f, 0.95f, 0.001f, 0.5f),
    choiceParam ("osc2Waveform", "Osc 2 Waveform", 5, 0),
    floatParam ("osc2PulseWidth", "Osc 2 Pulse Width", 0.05f, 0.95f, 0.001f, 0.5f),
    switchParam ("chorusBypass", "Chorus Bypass", true, R::twoState),
    centredParam ("chorusRate", "Chorus Rate", 0.05f, 4.0f, 0.0f, 1.0f, 0.35f),
    floatParam ("chorusDepth", "Chorus Depth", 0.0f, 1.0f, 0.001f, 0.25f),
    floatParam ("chorusWidth", "Chorus Width", 0.0f, 1.0f, 0.001f, 0.65f),
    floatParam ("chorusMix", "Chorus Mix", 0.0f, 1.0f, 0.001f, 0.2f),
    switchParam ("delayBypass", "Delay Bypass", true, R::twoState),
    switchParam ("delaySync", "Delay Sync", true, R::twoState),
    logParam ("delayTime", "Delay Time", 0.01f, 2.0f, 0.375f),
    choiceParam ("delaySyncDivision", "Delay Sync Division", 7, 1),
    floatParam ("delayFeedback", "Delay Feedback", 0.0f, 0.75f, 0.001f, 0.32f),
    logParam ("delayTone", "Delay Tone", 800.0f, 18000.0f, 6000.0f),
    floatParam ("delayMix", "Delay Mix", 0.0f, 1.0f, 0.001f, 0.22f),
    switchParam ("reverbBypass", "Reverb Bypass", true, R::twoState),
    floatParam ("reverbSize", "Reverb Size", 0.1f, 0.92f, 0.001f, 0.55f),
    centredParam ("reverbPreDelay", "Reverb Pre-Delay", 0.0f, 0.12f, 0.0001f, 0.04f, 0.018f),
    floatParam ("reverbDamping", "Reverb Damping", 0.0f, 1.0f, 0.001f, 0.55f),
    floatParam ("reverbMix", "Reverb Mix", 0.0f, 1.0f, 0.001f, 0.18f),
    choiceParam ("fxOrder", "FX Order", 6, 0),
};

// Built once during static initialisation; parameterSpecs is defined earlier in this translation
// unit, so it is already filled when this lambda runs.
const std::array<const char*, numParameters> parameterIds = []
{
    std::array<const char*, numParameters> ids {};
    for (std::size_t i = 0; i < ids.size(); ++i)
        ids[i] = parameterSpecs[i].id;
    return ids;
}();

// Linear search over the table; comparing a juce::String with a const char* is exact and
// case-sensitive.
int findParameterIndex (const juce::String& parameterId) noexcept
{
    for (int i = 0; i < numParameters; ++i)
        if (parameterId == parameterSpecs[(std::size_t) i].id)
            return i;
    return -1;
}

// osc1Waveform and osc2Waveform share one table; every non-choice index falls to the empty
// default.
juce::StringArray getChoiceTexts (ParameterIndex index)
{
    switch (index)
    {
        case ParameterIndex::lfoSyncDivision: return toStringArray (lfoDivisionChoices);
        case ParameterIndex::lfoWaveform: return toStringArray (lfoWaveformChoices);
        case ParameterIndex::lfoRestartMode: return toStringArray (lfoRestartChoices);
        case ParameterIndex::osc1Waveform:
        case ParameterIndex::osc2Waveform: return toStringArray (oscWaveformChoices);
        case ParameterIndex::delaySyncDivision: return toStringArray (delayDivisionChoices);
        case ParameterIndex::fxOrder: return toStringArray (fxOrderChoices);
        default: return {};
    }
}

// Puts the geometric mean of the ends at mid-travel, which needs min * max > 0. For filterCutoff
// (20..20000), the mean is sqrt(400000) ≈ 632.5 Hz, the proportion is 612.5 / 19980 ≈ 0.0307, and
// skew ≈ 0.693 / 3.485 ≈ 0.199. The step is 0, so the range stays continuous.
juce::NormalisableRange<float> makeCentredLogRange (float min, float max)
{
    const float geometricMean = std::sqrt (min * max);
    return { min, max, 0.0f, skewForCentre (min, max, geometricMean), false };
}

// centredLog ignores the spec's step, while centred and linear keep it; chorusRate has step 0 and
// so stays continuous despite its centred skew.
juce::NormalisableRange<float> makeFloatRange (const ParameterSpec& spec)
{
    switch (spec.shape)
    {
        case RangeShape::centredLog: return makeCentredLogRange (spec.minimum, spec.maximum);
        case RangeShape::centred:
            return { spec.minimum, spec.maximum, spec.step, skewForCentre (spec.minimum, spec.maximum, spec.centre), false };
        case RangeShape::linear: break;
    }
    // Linear rows reach here with skew 1, so the mapping between value and normalised position is
    // proportional.
    return { spec.minimum, spec.maximum, spec.step, 1.0f, false };
}

// The loop index serves both as the table row and as the ParameterIndex for choice texts, so the
// table's order matters. Every parameter gets version 1 in its ParameterID.
juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    for (std::size_t i = 0; i < parameterSpecs.size(); ++i)
    {
        const auto& spec = parameterSpecs[i];
        const juce::ParameterID parameterId { spec.id, 1 };

        switch (spec.kind)
        {
            case ParameterKind::floating:
                layout.add (std::make_unique<juce::AudioParameterFloat> (parameterId, spec.name, makeFloatRange (spec),
                                                                         spec.defaultValue, floatAttributes (spec.id)));
                break;
            case ParameterKind::integer:
                // Bounds and default are cast back from float, which is exact for these small
                // whole numbers.
                layout.add (std::make_unique<juce::AudioParameterInt> (
                    parameterId, spec.name, (int) spec.minimum, (int) spec.maximum, (int) spec.defaultValue,
                    intAttributes (spec.id, (int) spec.minimum, (int) spec.maximum)));
                break;
            case ParameterKind::toggle:
                // The 0.5 threshold turns a stored 1.0 default into on and 0.0 into off.
                layout.add (std::make_unique<SwitchParameter> (parameterId, spec.name, spec.defaultValue >= 0.5f));
                break;
            case ParameterKind::choice:
                // The number of choices comes from the text table, not from spec.maximum, so the
                // two must agree; the default index is cast from its float.
                layout.add (std::make_unique<juce::AudioParameterChoice> (
                    parameterId, spec.name, getChoiceTexts (static_cast<ParameterIndex> (i)), (int) spec.defaultValue));
                break;
        }
    }

    return layout;
}
} // namespace wrenfield
