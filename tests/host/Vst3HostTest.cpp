// The built plug-in, loaded through real VST3 hosting: what a DAW sees and hears.

#include "tests/host/PluginHostFixture.h"
#include "tests/support/AllFinite.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// One row per parameter: the id a host finds it by, the name it lists, and its text at the default
// value. Row order must match the plug-in's parameter order, because the tests below index both by
// position.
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

// Each test gets a freshly loaded plug-in instance, null when loading fails, so every test asserts
// on it first.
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
    // No audio inputs and a stereo output, as an instrument.
    EXPECT_EQ (plugin->getTotalNumInputChannels(), 0);
    EXPECT_EQ (plugin->getTotalNumOutputChannels(), 2);
    EXPECT_TRUE (plugin->acceptsMidi());
    EXPECT_FALSE (plugin->producesMidi());
}

TEST_F (Vst3HostTest, HostSeesEveryParameterByIdWithItsDefaultText)
{
    ASSERT_NE (plugin, nullptr);
    // 62 parameters of the plug-in's own. Changing the table without the plug-in, or the reverse,
    // breaks every index check below.
    ASSERT_EQ (std::size (defaultTexts), 62u);
    // Ours, then the wrapper's Bypass; the wrapper's MIDI-controller parameters follow, hidden from
    // automation, because VST3 delivers controllers only that way.
    ASSERT_GE (plugin->getParameters().size(), 63);
    // Index 62, right after the plug-in's own 62, is where the wrapper's Bypass must sit.
    EXPECT_EQ (host::findBypass (*plugin), plugin->getParameters()[62]);
    for (int i = 63; i < plugin->getParameters().size(); ++i)
        ASSERT_FALSE (plugin->getParameters()[i]->isAutomatable()) << i;

    for (int i = 0; i < 62; ++i)
    {
        const auto& expected = defaultTexts[i];
        SCOPED_TRACE (expected.id);
        auto* parameter = plugin->getParameters()[i];
        // Lookup by id and lookup by position must agree, which ties the table's order to the
        // plug-in's.
        EXPECT_EQ (host::findParameter (*plugin, expected.id), parameter);
        // getName (100) allows up to 100 characters, more than any listed name needs, so no name
        // is cut short.
        EXPECT_EQ (parameter->getName (100), expected.name);
        EXPECT_EQ (parameter->getCurrentValueAsText(), expected.text);
        EXPECT_TRUE (parameter->isAutomatable());
    }
}

TEST_F (Vst3HostTest, RendersFiniteStereoBlocks)
{
    ASSERT_NE (plugin, nullptr);
    // 48000 samples at 48 kHz is one second with no MIDI. Both channels are then checked sample by
    // sample.
    plugin->prepareToPlay (48000.0, 512);
    const auto output = host::render (*plugin, 48000, 512);
    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < output.getNumSamples(); ++i)
            ASSERT_TRUE (std::isfinite (output.getSample (channel, i)));
    plugin->releaseResources();
}

// Notes 60, 64 and 67 on channel 1 at velocity 100, all starting at sample 0 and all released at
// noteOffAt.
juce::MidiBuffer cMajorChord (int noteOffAt)
{
    juce::MidiBuffer midi;
    for (const int note : { 60, 64, 67 })
    {
        midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), 0);
        midi.addEvent (juce::MidiMessage::noteOff (1, note), noteOffAt);
    }
    return midi;
}

// Largest absolute sample over [begin, end) across every channel of the buffer. It is 0 for an
// all-silent range.
float peakOf (const juce::AudioBuffer<float>& buffer, int begin, int end)
{
    float peak = 0.0f;
    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        peak = std::max (peak, buffer.getMagnitude (channel, begin, end - begin));
    return peak;
}

// RMS over [begin, end) of all channels pooled together. The squares are summed in double and
// divided by channels times samples.
double rmsOf (const juce::AudioBuffer<float>& buffer, int begin, int end)
{
    double sum = 0.0;
    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        for (int i = begin; i < end; ++i)
            sum += (double) buffer.getSample (channel, i) * buffer.getSample (channel, i);
    return std::sqrt (sum / (buffer.getNumChannels() * (end - begin)));
}

// RMS of a - b over [begin, end), relative to the RMS of b.
double relativeDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, int begin, int end)
{
    // Copy a, then subtract b from it on the first two channels only.
    juce::AudioBuffer<float> difference (a);
    for (int channel = 0; channel < 2; ++channel)
        difference.addFrom (channel, 0, b, channel, 0, b.getNumSamples(), -1.0f);
    // The 1e-12 floor keeps a silent b from giving a division by zero. Example: a difference RMS
    // of 0.01 against a b RMS of 0.1 gives 0.1.
    return rmsOf (difference, begin, end) / std::max (rmsOf (b, begin, end), 1.0e-12);
}

TEST_F (Vst3HostTest, PlaysAChordAtAPlausibleLevel)
{
    ASSERT_NE (plugin, nullptr);
    plugin->prepareToPlay (48000.0, 512);
    // Two seconds at 48 kHz, with the chord released after the first second.
    const auto output = host::render (*plugin, 96000, 512, cMajorChord (48000));
    plugin->releaseResources();

    ASSERT_TRUE (test::allFinite (output));
    // A silent buffer maps to -200 dB instead of minus infinity, so it fails the thresholds with a
    // finite number.
    const double peakDb = juce::Decibels::gainToDecibels ((double) peakOf (output, 0, 96000), -200.0);
    // The first 24000 samples, the first half second, measure the attack and early body.
    const double rmsDb = juce::Decibels::gainToDecibels (rmsOf (output, 0, 24000), -200.0);
    // The measured levels go into the test report, so they can be read even when the test passes.
    RecordProperty ("peakDbfs", juce::String (peakDb, 2).toStdString());
    RecordProperty ("rmsDbfsFirstHalfSecond", juce::String (rmsDb, 2).toStdString());
    EXPECT_GT (peakDb, -30.0);
    EXPECT_LT (peakDb, -1.0);
    EXPECT_GT (rmsDb, -45.0);

    // A pluck: loud at the start, far quieter half a second on, silent once released.
    EXPECT_LT (rmsOf (output, 20000, 24000), 0.25 * rmsOf (output, 0, 4000));
    // Silent means a peak below 1e-4, about -80 dB, over the last 6000 samples, which start 42000
    // samples after the release at 48000.
    EXPECT_LT (peakOf (output, 90000, 96000), 1.0e-4f);
}

TEST_F (Vst3HostTest, AutomationThroughTheHostChangesTheSound)
{
    ASSERT_NE (plugin, nullptr);
    const auto other = host::loadWrenfield();
    ASSERT_NE (other, nullptr);

    // Both instances are played alike, with sustain at full so the chord keeps sounding through
    // both halves. Only the automated instance has its cutoff moved between the halves.
    const auto play = [] (juce::AudioPluginInstance& instance, bool automate)
    {
        host::findParameter (instance, "ampSustain")->setValueNotifyingHost (1.0f);
        instance.prepareToPlay (48000.0, 512);
        // The note-offs are placed at 48000, later than the 8192 samples rendered here.
        auto first = host::render (instance, 8192, 512, cMajorChord (48000));
        if (automate)
            host::findParameter (instance, "filterCutoff")->setValueNotifyingHost (0.2f);
        auto second = host::render (instance, 8192, 512);
        instance.releaseResources();

        // Joins the two 8192-sample renders into one 16384-sample buffer so both halves are
        // measured on one time line.
        juce::AudioBuffer<float> all (2, 16384);
        for (int channel = 0; channel < 2; ++channel)
        {
            all.copyFrom (channel, 0, first, channel, 0, 8192);
            all.copyFrom (channel, 8192, second, channel, 0, 8192);
        }
        return all;
    };
    const auto automated = play (*plugin, true);
    const auto untouched = play (*other, false);

    ASSERT_TRUE (test::allFinite (automated));
    // Before the change the two instances must match to within 1e-6, so any later difference comes
    // from the automation alone.
    EXPECT_LT (relativeDifference (automated, untouched, 0, 8192), 1.0e-6);
    // Samples 12288 to 16384 are the last quarter, starting 4096 samples after the change. There
    // the difference must exceed 30% of the untouched RMS.
    EXPECT_GT (relativeDifference (automated, untouched, 12288, 16384), 0.3);
    EXPECT_LT (rmsOf (automated, 12288, 16384), rmsOf (untouched, 12288, 16384));
}

TEST_F (Vst3HostTest, EachEffectUnitChangesTheSound)
{
    ASSERT_NE (plugin, nullptr);
    // Each run loads a fresh instance, so a unit switched in one run does not carry into the next.
    // nullptr plays the defaults.
    const auto play = [] (const char* unitBypassId)
    {
        auto instance = host::loadWrenfield();
        if (unitBypassId != nullptr)
            host::findParameter (*instance, unitBypassId)->setValueNotifyingHost (0.0f);
        instance->prepareToPlay (48000.0, 512);
        // The chord is released after 12000 samples, a quarter second, so the one-second render
        // also holds each unit's tail.
        auto output = host::render (*instance, 48000, 512, cMajorChord (12000));
        instance->releaseResources();
        return output;
    };

    const auto dry = play (nullptr);
    for (const auto* id : { "chorusBypass", "delayBypass", "reverbBypass" })
    {
        SCOPED_TRACE (id);
        const auto wet = play (id);
        ASSERT_TRUE (test::allFinite (wet));
        // In the first half second the sound must differ from the default run by over 2%. Over the
        // whole second it must keep at least half the default level.
        EXPECT_GT (relativeDifference (wet, dry, 0, 24000), 0.02);
        EXPECT_GT (rmsOf (wet, 0, 48000), 0.5 * rmsOf (dry, 0, 48000));
    }
}

TEST_F (Vst3HostTest, StateRoundTripsThroughTheVst3Interface)
{
    ASSERT_NE (plugin, nullptr);
    struct Edit { const char* id; float normalised; };
    // One edit of each kind: a continuous knob, a stepped count, a choice, a switch and the
    // tuning.
    const Edit edits[] = { { "filterCutoff", 0.25f }, { "unisonVoices", 1.0f }, { "fxOrder", 0.6f },
                           { "reverbBypass", 0.0f }, { "masterTune", 0.75f } };
    for (const auto& edit : edits)
        host::findParameter (*plugin, edit.id)->setValueNotifyingHost (edit.normalised);

    juce::MemoryBlock state;
    plugin->getStateInformation (state);
    ASSERT_GT (state.getSize(), 0u);

    const auto restored = host::loadWrenfield();
    ASSERT_NE (restored, nullptr);
    // Restoring into a second fresh instance shows that the saved state alone carries the edits.
    restored->setStateInformation (state.getData(), (int) state.getSize());

    for (int i = 0; i < 62; ++i)
    {
        SCOPED_TRACE (defaultTexts[i].id);
        // For each of the 62 own parameters, values within 1e-6 and identical display text.
        EXPECT_NEAR (restored->getParameters()[i]->getValue(), plugin->getParameters()[i]->getValue(), 1e-6f);
        EXPECT_EQ (restored->getParameters()[i]->getCurrentValueAsText(),
                   plugin->getParameters()[i]->getCurrentValueAsText());
    }
    EXPECT_EQ (host::findParameter (*restored, "filterCutoff")->getCurrentValueAsText(),
               host::findParameter (*plugin, "filterCutoff")->getCurrentValueAsText());
}
} // namespace
