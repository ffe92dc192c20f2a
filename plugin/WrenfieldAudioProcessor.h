#pragma once

// The root object the plug-in wrappers create: owns the parameters, the synthesiser, the effects
// rack and the meters, runs the block loop and saves and restores the host state.

#include "engine/ParameterLayout.h"
#include "engine/ParameterValues.h"
#include "engine/WrenfieldSynthesiser.h"
#include "engine/dsp/Ramp.h"
#include "engine/fx/EffectsRack.h"
#include "engine/fx/OutputPeakMeter.h"
#include "library/FactoryLibrary.h"
#include "library/SoundRandomizer.h"
#include "library/WrenfieldPresetManager.h"
#include "plugin/PresetRecords.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>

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
    wrenfield::SoundRandomizer& getRandomizer() noexcept { return randomizer; }

    // The editor's way into the sound library; every function below runs on the message thread.
    // Failures return false (or a save code) and put the text to show into `error`.
    wrenfield::PresetInfo getCurrentPresetInfo() const;
    wrenfield::LoadedPreset getCurrentLoadedPreset() const;
    bool loadPresetById (const juce::String& presetId, juce::String& error);
    bool stepPreset (int direction, juce::String& error);
    // 0 saved, 1 exists and not overwritten, 2 invalid name or author, 3 other failure.
    int saveUserPreset (const juce::String& name, const juce::String& author, bool overwriteExisting,
                        bool overwriteCurrent, juce::String& error);
    bool deleteCurrentUserPreset (juce::String& error);
    void refreshPresetCatalog();
    void ensurePresetScanStarted();
    bool openPresetFolder (juce::String& error);
    bool hasPresetFileAccess() const noexcept { return presetFileAccessEnabled; }
    wrenfield::PresetCatalog getPresetCatalog() const;
    // The generation of the last published catalogue, without copying it (an atomic read).
    juce::int64 getPresetCatalogGeneration() const noexcept { return presetManager.getCatalogGeneration(); }
    const wrenfield::FactoryLibrary& getFactoryLibrary() const noexcept { return factoryLibrary; }
    bool randomizeAll();
    bool randomizeModule (wrenfield::RandomizationModule module);
    bool undoRandomization();
    void toggleRandomizationLock (wrenfield::RandomizationModule module);

    // Forgets which preset the sound came from, drops the randomiser's undo and clears the effect
    // tails at the start of the next block.
    void markSoundAsCustom();

    // The tempo the last block ran at (audio thread; read it only between blocks).
    double getHostBpm() const noexcept { return hostBpm; }

    // Message thread (editor meters): the output peaks since the last call.
    std::pair<float, float> consumeOutputPeaks() noexcept { return outputPeakMeter.consume(); }

    // The rack's order and activity, for inspection between blocks (tests); audio thread owns it.
    const wrenfield::EffectsRack& getEffectsRack() const noexcept { return effectsRack; }

private:
    wrenfield::LoadedPreset makeLoadedPresetFromFactoryEntry (const wrenfield::FactoryPresetEntry& entry) const;
    wrenfield::LoadedPreset findCurrentLoadedPreset() const;
    void setCurrentPresetFromEntry (const wrenfield::PresetCatalogEntry& entry);
    bool recordRandomization (bool changed, wrenfield::LoadedPreset taken);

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
    wrenfield::SoundRandomizer randomizer;
    wrenfield::WrenfieldPresetManager presetManager;
    wrenfield::FactoryLibrary factoryLibrary;
    wrenfield::LoadedPreset currentPreset;
    wrenfield::LoadedPreset presetBeforeRandomization;

    // The label's last answer with what it was found from. The editor asks 30 times a second, and
    // matching against every factory preset is found again only when the parameters or the
    // remembered preset differ. Message thread only, like the glue.
    struct PresetLabelMemo
    {
        wrenfield::ParameterValues rawValues {};
        wrenfield::LoadedPreset remembered;
        wrenfield::LoadedPreset found;
    };
    mutable std::optional<PresetLabelMemo> presetLabelMemo;

    double hostBpm = 120.0;
    bool presetFileAccessEnabled = true;
    bool presetScanStarted = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WrenfieldAudioProcessor)
};
