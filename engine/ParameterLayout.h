#pragma once

// The 62 automatable parameters: their stable ids in canonical order, their ranges and defaults,
// and the framework objects built from them. The ids key the saved state and every preset file,
// so neither their spelling nor their order may change.

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <cstddef>

namespace wrenfield
{
constexpr int numParameters = 62;

enum class ParameterIndex : int
{
    outputGain, masterTune,
    ampAttack, ampDecay, ampSustain, ampRelease,
    filterEnabled, filterCutoff, filterResonance, filterDrive, filterKeyTracking, filterEnvAmount,
    filterAttack, filterDecay, filterSustain, filterRelease,
    transientEnabled, transientLevel, transientDecay, transientTone,
    noiseEnabled, noiseLevel, noiseDecay, noiseTone,
    osc2Enabled, osc2Level, osc2Octave, osc2Semitone, osc2FineTune,
    unisonVoices, unisonDetune, stereoSpread,
    lfoRate, lfoSync, lfoSyncDivision, lfoWaveform, lfoRestartMode,
    lfoFilterAmount, lfoPitchAmount, lfoSpreadAmount,
    osc1Waveform, osc1PulseWidth, osc2Waveform, osc2PulseWidth,
    chorusBypass, chorusRate, chorusDepth, chorusWidth, chorusMix,
    delayBypass, delaySync, delayTime, delaySyncDivision, delayFeedback, delayTone, delayMix,
    reverbBypass, reverbSize, reverbPreDelay, reverbDamping, reverbMix,
    fxOrder
};

constexpr std::size_t toIndex (ParameterIndex index) noexcept { return static_cast<std::size_t> (index); }

extern const std::array<const char*, numParameters> parameterIds;

// Returns -1 when no parameter has this id (exact, case-sensitive).
int findParameterIndex (const juce::String& parameterId) noexcept;

enum class ParameterKind
{
    floating,
    integer,
    toggle,
    choice
};

enum class RangeShape
{
    linear,      // skew 1
    centredLog,  // continuous, the geometric mean of the ends at mid-travel
    centred      // the given centre value at mid-travel
};

// How the per-block snapshot cleans a raw value.
enum class SnapshotRule
{
    clampToRange,    // missing or bad: default
    sectionSwitch,   // missing or bad: 1; otherwise clamped to 0..1
    twoState,        // missing or bad: default; otherwise 0 or 1 split at 0.5
    wholeNumber      // missing or bad: default; otherwise clamped and rounded
};

struct ParameterSpec
{
    const char* id;
    const char* name;
    ParameterKind kind;
    float minimum;
    float maximum;
    float step;           // 0: continuous
    RangeShape shape;
    float centre;         // only for RangeShape::centred
    float defaultValue;   // plain units; a choice's index
    SnapshotRule snapshotRule;
};

extern const std::array<ParameterSpec, numParameters> parameterSpecs;

inline const ParameterSpec& specOf (ParameterIndex index) noexcept { return parameterSpecs[toIndex (index)]; }

// The choice texts of a choice parameter in index order; empty for any other kind.
juce::StringArray getChoiceTexts (ParameterIndex index);

juce::NormalisableRange<float> makeCentredLogRange (float min, float max);

// The normalisable range of a float parameter, exactly as the layout builds it.
juce::NormalisableRange<float> makeFloatRange (const ParameterSpec& spec);

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();
} // namespace wrenfield
