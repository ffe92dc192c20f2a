#pragma once

// Whole sets of parameter values: the plain-unit array that presets, the factory library and the
// randomiser pass around on the message thread, and the sanitised per-block snapshot that the
// audio thread reads without locks.

#include "engine/ParameterLayout.h"

#include <array>
#include <atomic>

namespace wrenfield
{
using ParameterValues = std::array<float, numParameters>;

// Every field finite and inside its parameter's range; same layout as ParameterValues.
struct ParameterSnapshot
{
    float outputGain, masterTune;
    float ampAttack, ampDecay, ampSustain, ampRelease;
    float filterEnabled, filterCutoff, filterResonance, filterDrive, filterKeyTracking, filterEnvAmount;
    float filterAttack, filterDecay, filterSustain, filterRelease;
    float transientEnabled, transientLevel, transientDecay, transientTone;
    float noiseEnabled, noiseLevel, noiseDecay, noiseTone;
    float osc2Enabled, osc2Level, osc2Octave, osc2Semitone, osc2FineTune;
    float unisonVoices, unisonDetune, stereoSpread;
    float lfoRate, lfoSync, lfoSyncDivision, lfoWaveform, lfoRestartMode;
    float lfoFilterAmount, lfoPitchAmount, lfoSpreadAmount;
    float osc1Waveform, osc1PulseWidth, osc2Waveform, osc2PulseWidth;
    float chorusBypass, chorusRate, chorusDepth, chorusWidth, chorusMix;
    float delayBypass, delaySync, delayTime, delaySyncDivision, delayFeedback, delayTone, delayMix;
    float reverbBypass, reverbSize, reverbPreDelay, reverbDamping, reverbMix;
    float fxOrder;

    float operator[] (ParameterIndex index) const noexcept;
};

// The rule the audio thread applies to one raw value (missing: null pointer).
float sanitiseRawValue (const ParameterSpec& spec, const std::atomic<float>* raw) noexcept;

ParameterSnapshot makeSnapshot (const ParameterValues& cleanValues) noexcept;

// Holds the parameter state's atomic raw values, resolved once; reads a snapshot lock-free.
class ParameterReader
{
public:
    void bind (const juce::AudioProcessorValueTreeState& state);   // message thread
    ParameterSnapshot read() const noexcept;                       // audio thread
    ParameterValues readRaw() const noexcept;                      // any thread; as stored, unsanitised

private:
    std::array<const std::atomic<float>*, numParameters> rawValues {};
};

// Message-thread helpers over the parameter state. Values are plain units; comparisons are in
// normalised space so one tolerance means the same share of every control's travel.
ParameterValues readParameterValues (const juce::AudioProcessorValueTreeState& state);
ParameterValues readDefaultParameterValues (const juce::AudioProcessorValueTreeState& state);
bool canonicalizeParameterValues (const juce::AudioProcessorValueTreeState& state, ParameterValues& values);
bool applyParameterValues (juce::AudioProcessorValueTreeState& state, const ParameterValues& values);
bool parameterValuesMatch (const juce::AudioProcessorValueTreeState& state, const ParameterValues& values,
                           float tolerance);
bool setParameterValue (juce::AudioProcessorValueTreeState& state, int index, float plainValue);
} // namespace wrenfield
