// The built plug-in, loaded through real VST3 hosting: what a DAW sees and hears.

#include "tests/host/PluginHostFixture.h"

#include <gtest/gtest.h>

namespace
{
struct DefaultText { const char* id; const char* name; const char* text; };

// Every parameter a host lists, with the text it shows at the default value.
const DefaultText defaultTexts[] = {
    { "outputGain", "Output", "-3.0 dB" },
    { "masterTune", "Master Tune", "440.0 Hz" },
    { "ampAttack", "Attack", "3 ms" },
    { "ampDecay", "Decay", "320 ms" },
    { "ampSustain", "Sustain", "0 %" },
    { "ampRelease", "Release", "180 ms" },
    { "filterEnabled", "Filter", "On" },
    { "filterCutoff", "Filter Cutoff", "1.80 kHz" },
    { "filterResonance", "Filter Resonance", "18 %" },
    { "filterDrive", "Filter Drive", "3.0 dB" },
    { "filterKeyTracking", "Filter Key Track", "35 %" },
    { "filterEnvAmount", "Filter Env Amount", "+2.50 oct" },
    { "filterAttack", "Filter Attack", "2 ms" },
    { "filterDecay", "Filter Decay", "280 ms" },
    { "filterSustain", "Filter Sustain", "0 %" },
    { "filterRelease", "Filter Release", "180 ms" },
    { "transientEnabled", "Transient", "On" },
    { "transientLevel", "Transient Level", "-18.0 dB" },
    { "transientDecay", "Transient Decay", "12 ms" },
    { "transientTone", "Transient Tone", "55 %" },
    { "noiseEnabled", "Noise", "On" },
    { "noiseLevel", "Noise Level", "-27.0 dB" },
    { "noiseDecay", "Noise Decay", "120 ms" },
    { "noiseTone", "Noise Tone", "35 %" },
    { "osc2Enabled", "Oscillator 2", "On" },
    { "osc2Level", "Osc 2 Level", "-15.0 dB" },
    { "osc2Octave", "Osc 2 Octave", "0 oct" },
    { "osc2Semitone", "Osc 2 Semitone", "0 st" },
    { "osc2FineTune", "Osc 2 Fine Tune", "-7 ct" },
    { "unisonVoices", "Unison Voices", "2" },
    { "unisonDetune", "Unison Detune", "4.0 ct" },
    { "stereoSpread", "Stereo Spread", "35 %" },
    { "lfoRate", "LFO Rate", "0.25 Hz" },
    { "lfoSync", "LFO Sync", "Off" },
    { "lfoSyncDivision", "LFO Sync Division", "1/4" },
    { "lfoWaveform", "LFO Waveform", "Sine" },
    { "lfoRestartMode", "LFO Restart", "Retrigger First Note" },
    { "lfoFilterAmount", "LFO Filter Amount", "0.00 oct" },
    { "lfoPitchAmount", "LFO Pitch Amount", "0 ct" },
    { "lfoSpreadAmount", "LFO Spread Amount", "0 %" },
    { "osc1Waveform", "Osc 1 Waveform", "Saw" },
    { "osc1PulseWidth", "Osc 1 Pulse Width", "50 %" },
    { "osc2Waveform", "Osc 2 Waveform", "Saw" },
    { "osc2PulseWidth", "Osc 2 Pulse Width", "50 %" },
    { "chorusBypass", "Chorus Bypass", "On" },
    { "chorusRate", "Chorus Rate", "0.35 Hz" },
    { "chorusDepth", "Chorus Depth", "25 %" },
    { "chorusWidth", "Chorus Width", "65 %" },
    { "chorusMix", "Chorus Mix", "20 %" },
    { "delayBypass", "Delay Bypass", "On" },
    { "delaySync", "Delay Sync", "On" },
    { "delayTime", "Delay Time", "0.375 s" },
    { "delaySyncDivision", "Delay Sync Division", "1/8 D" },
    { "delayFeedback", "Delay Feedback", "32 %" },
    { "delayTone", "Delay Tone", "6.00 kHz" },
    { "delayMix", "Delay Mix", "22 %" },
    { "reverbBypass", "Reverb Bypass", "On" },
    { "reverbSize", "Reverb Size", "55 %" },
    { "reverbPreDelay", "Reverb Pre-Delay", "18 ms" },
    { "reverbDamping", "Reverb Damping", "55 %" },
    { "reverbMix", "Reverb Mix", "18 %" },
    { "fxOrder", "FX Order", "Chorus > Delay > Reverb" },
};

class Vst3HostTest : public ::testing::Test
{
protected:
    std::unique_ptr<juce::AudioPluginInstance> plugin = host::loadWrenfield();
};

TEST_F (Vst3HostTest, FactoryDescribesTheInstrument)
{
    ASSERT_NE (plugin, nullptr);
    const auto description = plugin->getPluginDescription();
    EXPECT_EQ (description.name, "Wrenfield");
    EXPECT_EQ (description.manufacturerName, "Orbisant");
    EXPECT_EQ (description.version, "0.13.0");
    EXPECT_EQ (description.category, "Instrument|Synth");
    EXPECT_TRUE (description.isInstrument);
    EXPECT_EQ (description.pluginFormatName, "VST3");
    EXPECT_EQ (plugin->getTotalNumInputChannels(), 0);
    EXPECT_EQ (plugin->getTotalNumOutputChannels(), 2);
    EXPECT_TRUE (plugin->acceptsMidi());
    EXPECT_FALSE (plugin->producesMidi());
}

TEST_F (Vst3HostTest, HostSeesEveryParameterByIdWithItsDefaultText)
{
    ASSERT_NE (plugin, nullptr);
    ASSERT_EQ (std::size (defaultTexts), 62u);
    // Ours, then the wrapper's Bypass; the wrapper's MIDI-controller parameters follow, hidden from
    // automation, because VST3 delivers controllers only that way.
    ASSERT_GE (plugin->getParameters().size(), 63);
    EXPECT_EQ (host::findBypass (*plugin), plugin->getParameters()[62]);
    for (int i = 63; i < plugin->getParameters().size(); ++i)
        ASSERT_FALSE (plugin->getParameters()[i]->isAutomatable()) << i;

    for (int i = 0; i < 62; ++i)
    {
        const auto& expected = defaultTexts[i];
        SCOPED_TRACE (expected.id);
        auto* parameter = plugin->getParameters()[i];
        EXPECT_EQ (host::findParameter (*plugin, expected.id), parameter);
        EXPECT_EQ (parameter->getName (100), expected.name);
        EXPECT_EQ (parameter->getCurrentValueAsText(), expected.text);
        EXPECT_TRUE (parameter->isAutomatable());
    }
}

TEST_F (Vst3HostTest, RendersFiniteStereoBlocks)
{
    ASSERT_NE (plugin, nullptr);
    plugin->prepareToPlay (48000.0, 512);
    const auto output = host::render (*plugin, 48000, 512);
    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < output.getNumSamples(); ++i)
            ASSERT_TRUE (std::isfinite (output.getSample (channel, i)));
    plugin->releaseResources();
}

TEST_F (Vst3HostTest, StateRoundTripsThroughTheVst3Interface)
{
    ASSERT_NE (plugin, nullptr);
    struct Edit { const char* id; float normalised; };
    const Edit edits[] = { { "filterCutoff", 0.25f }, { "unisonVoices", 1.0f }, { "fxOrder", 0.6f },
                           { "reverbBypass", 0.0f }, { "masterTune", 0.75f } };
    for (const auto& edit : edits)
        host::findParameter (*plugin, edit.id)->setValueNotifyingHost (edit.normalised);

    juce::MemoryBlock state;
    plugin->getStateInformation (state);
    ASSERT_GT (state.getSize(), 0u);

    const auto restored = host::loadWrenfield();
    ASSERT_NE (restored, nullptr);
    restored->setStateInformation (state.getData(), (int) state.getSize());

    for (int i = 0; i < 62; ++i)
    {
        SCOPED_TRACE (defaultTexts[i].id);
        EXPECT_NEAR (restored->getParameters()[i]->getValue(), plugin->getParameters()[i]->getValue(), 1e-6f);
        EXPECT_EQ (restored->getParameters()[i]->getCurrentValueAsText(),
                   plugin->getParameters()[i]->getCurrentValueAsText());
    }
    EXPECT_EQ (host::findParameter (*restored, "filterCutoff")->getCurrentValueAsText(),
               host::findParameter (*plugin, "filterCutoff")->getCurrentValueAsText());
}
} // namespace
