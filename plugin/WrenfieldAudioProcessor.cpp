/*
 * Implements the processor's audio side and host state. The constructor binds the parameter reader
 * to the value tree state. Each block then reads all parameters once into parameterSnapshot, so
 * the synthesiser, the effects rack and the output gain all use the same values. A block runs in a
 * fixed order: clear, read parameters, take the host tempo, render voices, run effects, then apply
 * gain and measure peaks. Host state is saved as the value tree's XML and restored through
 * migration, after which the sound counts as Custom.
 */
#include "plugin/WrenfieldAudioProcessor.h"

#include "editor/WrenfieldAudioProcessorEditor.h"
#include "engine/HostStateBlob.h"
#include "engine/SavedStateMigration.h"

#include <cmath>

namespace
{
constexpr double defaultSampleRate = 44100.0;
constexpr double defaultTempoBpm = 120.0;
constexpr double outputRampSeconds = 0.02;

float outputGainFactor (float gainDb) noexcept
{
    // Decibels to a linear factor, 10^(dB/20): 0 dB gives 1, -6 dB gives about 0.501, and -100 dB
    // or lower gives exact silence. NaN also gives 0, because the comparison fails.
    return gainDb > -100.0f ? std::pow (10.0f, gainDb * 0.05f) : 0.0f;
}
} // namespace

// The member initialisers follow declaration order, and valueTreeState is declared first, so the
// randomiser, preset manager and factory library all receive a state that already exists.
WrenfieldAudioProcessor::WrenfieldAudioProcessor (juce::File presetRootOverride, bool fileAccessEnabled)
    : juce::AudioProcessor (BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      valueTreeState (*this, nullptr, "WrenfieldState", wrenfield::createParameterLayout()),
      outputGainSmoother (0.0f),
      randomizer (valueTreeState),
      presetManager (valueTreeState, "0.13.0", std::move (presetRootOverride)),
      factoryLibrary (wrenfield::loadEmbeddedFactoryLibrary (valueTreeState)),
      presetFileAccessEnabled (fileAccessEnabled)
{
    // The reader must be bound before the first read. The synthesiser is then given the address of
    // the snapshot member that every later read overwrites.
    parameterReader.bind (valueTreeState);
    parameterSnapshot = parameterReader.read();
    synthesiser.initialise (&parameterSnapshot);

    // Without a message manager yet, the editor starts the first scan.
    if (juce::MessageManager::getInstanceWithoutCreating() != nullptr)
        ensurePresetScanStarted();
}

WrenfieldAudioProcessor::~WrenfieldAudioProcessor() = default;

const juce::String WrenfieldAudioProcessor::getName() const { return "Wrenfield"; }

void WrenfieldAudioProcessor::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    // A non-finite, zero or negative rate from the host falls back to 44100 Hz, so the rack and
    // ramp are never prepared with an unusable rate.
    if (! std::isfinite (sampleRate) || sampleRate <= 0.0)
        sampleRate = defaultSampleRate;

    synthesiser.setCurrentPlaybackSampleRate (sampleRate);
    // Until a block's play head reports a usable tempo, tempo-synced parts run at 120 BPM.
    hostBpm = defaultTempoBpm;
    synthesiser.setHostTempo (hostBpm);
    effectsRack.prepare (sampleRate, std::max (1, maximumExpectedSamplesPerBlock));
    parameterSnapshot = parameterReader.read();

    // The ramp starts at the current gain instead of gliding from an earlier target.
    outputGainSmoother.prepare (sampleRate, outputRampSeconds);
    outputGainSmoother.snapTo (outputGainFactor (parameterSnapshot.outputGain));
    outputPeakMeter.reset();
}

void WrenfieldAudioProcessor::releaseResources()
{
    synthesiser.allNotesOff (0, false);
    effectsRack.reset();
    outputPeakMeter.reset();
}

void WrenfieldAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    const juce::ScopedNoDenormals noDenormals;

    buffer.clear();
    parameterSnapshot = parameterReader.read();
    updateHostTempo();
    synthesiser.setHostTempo (hostBpm);
    synthesiser.renderNextBlock (buffer, midi, 0, buffer.getNumSamples());
    effectsRack.process (buffer, parameterSnapshot, hostBpm);
    applyOutputGainAndMeasurePeaks (buffer);
}

void WrenfieldAudioProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    buffer.clear();
    outputPeakMeter.reset();

    // A note released while bypassed must not sound on forever once the host un-bypasses.
    synthesiser.applyReleasesWhileBypassed (midi);
}

void WrenfieldAudioProcessor::updateHostTempo() noexcept
{
    const auto* hostPlayHead = getPlayHead();
    if (hostPlayHead == nullptr)
        return;

    const auto position = hostPlayHead->getPosition();
    if (! position.hasValue())
        return;

    const auto bpm = position->getBpm();
    // A tempo outside 20–400 BPM, or a missing one, keeps the last accepted value.
    if (bpm.hasValue() && std::isfinite (*bpm) && *bpm >= 20.0 && *bpm <= 400.0)
        hostBpm = *bpm;
}

void WrenfieldAudioProcessor::applyOutputGainAndMeasurePeaks (juce::AudioBuffer<float>& buffer) noexcept
{
    // Each block retargets the ramp, and the ramp reaches a new gain over 0.02 s.
    outputGainSmoother.setTarget (outputGainFactor (parameterSnapshot.outputGain));

    const int numChannels = buffer.getNumChannels();
    const int numSamples = buffer.getNumSamples();
    auto* const* channels = buffer.getArrayOfWritePointers();
    float peaks[2] = { 0.0f, 0.0f };

    for (int i = 0; i < numSamples; ++i)
    {
        const float gain = outputGainSmoother.getNextValue();
        for (int channel = 0; channel < numChannels; ++channel)
        {
            float& sample = channels[channel][i];
            sample *= gain;
            // Only the first two channels are metered. Non-finite samples are skipped so one bad
            // value cannot pin the meter. A mono buffer reports its one peak for both sides.
            if (channel < 2 && std::isfinite (sample))
                peaks[channel] = std::max (peaks[channel], std::abs (sample));
        }
    }

    outputPeakMeter.push (peaks[0], numChannels > 1 ? peaks[1] : peaks[0]);
}

double WrenfieldAudioProcessor::getTailLengthSeconds() const { return 120.0; }
bool WrenfieldAudioProcessor::acceptsMidi() const { return true; }
bool WrenfieldAudioProcessor::producesMidi() const { return false; }
bool WrenfieldAudioProcessor::isMidiEffect() const { return false; }

juce::AudioProcessorEditor* WrenfieldAudioProcessor::createEditor()
{
    return new WrenfieldAudioProcessorEditor (*this);
}

bool WrenfieldAudioProcessor::hasEditor() const { return true; }

int WrenfieldAudioProcessor::getNumPrograms() { return 1; }
int WrenfieldAudioProcessor::getCurrentProgram() { return 0; }
void WrenfieldAudioProcessor::setCurrentProgram (int) {}

// VST3 hosts validate that the one program has a name.
const juce::String WrenfieldAudioProcessor::getProgramName (int index) { return index == 0 ? "Default" : ""; }

void WrenfieldAudioProcessor::changeProgramName (int, const juce::String&) {}

void WrenfieldAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    if (const auto xml = valueTreeState.copyState().createXml())
        copyXmlToBinary (*xml, destData);
}

void WrenfieldAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // Null or empty data leaves the current sound untouched.
    if (data == nullptr || sizeInBytes <= 0)
        return;

    const auto xml = wrenfield::readHostStateXml (data, sizeInBytes);
    if (xml == nullptr)
        return;

    // The stored tree is migrated onto a copy of the current state. An invalid result is dropped,
    // keeping the present sound.
    const auto migrated = wrenfield::migrateSavedState (valueTreeState.copyState(), juce::ValueTree::fromXml (*xml));
    if (! migrated.isValid())
        return;

    valueTreeState.replaceState (migrated);
    // The restored sound is tied to no remembered preset; its label is found again by matching.
    markSoundAsCustom();
}


bool WrenfieldAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    // The synth takes no audio input and only supports a stereo output.
    return layouts.getMainInputChannelSet().size() == 0
        && layouts.getMainOutputChannelSet() == juce::AudioChannelSet::stereo();
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    // An empty File selects the default preset folder, and file access is enabled.
    return new WrenfieldAudioProcessor (juce::File(), true);
}
