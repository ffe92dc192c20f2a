#pragma once

// The root object the plug-in wrappers create: owns the parameters, the synthesiser, the effects
// rack and the meters, runs the block loop and saves and restores the host state.

#include "engine/ParameterLayout.h"
#include "engine/ParameterValues.h"
#include "engine/WrenfieldSynthesiser.h"
#include "engine/dsp/Ramp.h"
#include "engine/fx/EffectsRack.h"
#include "engine/fx/OutputPeakMeter.h"

#include <juce_audio_processors/juce_audio_processors.h>

class WrenfieldAudioProcessor : public juce::AudioProcessor
{
public:
    // An empty override selects the default preset folder.
    WrenfieldAudioProcessor (juce::File presetRootOverride, bool presetFileAccessEnabled);
    ~WrenfieldAudioProcessor() override;

    const juce::String getName() const override;

    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    using juce::AudioProcessor::processBlock;
    using juce::AudioProcessor::processBlockBypassed;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    void processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;

    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool isMidiEffect() const override;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    juce::AudioProcessorValueTreeState& getValueTreeState() noexcept { return valueTreeState; }

    // Message thread: forgets which preset the sound came from and clears the effect tails at the
    // start of the next block.
    void markSoundAsCustom();

    // The tempo the last block ran at (audio thread; read it only between blocks).
    double getHostBpm() const noexcept { return hostBpm; }

    // Message thread (editor meters): the output peaks since the last call.
    std::pair<float, float> consumeOutputPeaks() noexcept { return outputPeakMeter.consume(); }

    // The rack's order and activity, for inspection between blocks (tests); audio thread owns it.
    const wrenfield::EffectsRack& getEffectsRack() const noexcept { return effectsRack; }

private:
    // Audio thread: the block's output gain and peak pass.
    void applyOutputGainAndMeasurePeaks (juce::AudioBuffer<float>& buffer) noexcept;
    void updateHostTempo() noexcept;

    juce::AudioProcessorValueTreeState valueTreeState;
    wrenfield::ParameterReader parameterReader;
    wrenfield::ParameterSnapshot parameterSnapshot;
    wrenfield::WrenfieldSynthesiser synthesiser;
    wrenfield::EffectsRack effectsRack;
    wrenfield::LinearRamp<float> outputGainSmoother;
    wrenfield::OutputPeakMeter outputPeakMeter;

    double hostBpm = 120.0;
    bool presetFileAccessEnabled = true;
    bool presetScanStarted = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WrenfieldAudioProcessor)
};
