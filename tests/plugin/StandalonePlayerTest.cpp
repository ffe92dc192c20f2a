// The standalone program runs the processor inside the framework's AudioProcessorPlayer, fed by the
// audio device's callback and by MIDI input devices. With no sound card or MIDI port on a build
// machine, a stand-in device drives the same player the way the program's device manager does,
// and MIDI arrives as an input device hands it over, stamped with the time it came in.

#include "plugin/WrenfieldAudioProcessor.h"

#include <gtest/gtest.h>
#include <juce_audio_utils/juce_audio_utils.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace
{
using namespace wrenfield;

class StandInDevice : public juce::AudioIODevice
{
public:
    StandInDevice() : juce::AudioIODevice ("Stand-in", "Test") {}

    juce::StringArray getOutputChannelNames() override { return { "Left", "Right" }; }
    juce::StringArray getInputChannelNames() override { return {}; }
    juce::Array<double> getAvailableSampleRates() override { return { sampleRate }; }
    juce::Array<int> getAvailableBufferSizes() override { return { blockSize }; }
    int getDefaultBufferSize() override { return blockSize; }
    juce::String open (const juce::BigInteger&, const juce::BigInteger&, double, int) override { return {}; }
    void close() override {}
    bool isOpen() override { return true; }
    void start (juce::AudioIODeviceCallback*) override {}
    void stop() override {}
    bool isPlaying() override { return true; }
    juce::String getLastError() override { return {}; }
    int getCurrentBufferSizeSamples() override { return blockSize; }
    double getCurrentSampleRate() override { return sampleRate; }
    int getCurrentBitDepth() override { return 32; }
    juce::BigInteger getActiveOutputChannels() const override { return 3; }
    juce::BigInteger getActiveInputChannels() const override { return 0; }
    int getOutputLatencyInSamples() override { return 0; }
    int getInputLatencyInSamples() override { return 0; }

    static constexpr double sampleRate = 48000.0;
    static constexpr int blockSize = 256;
};

struct Rendered
{
    float peak = 0.0f;
    bool finite = true;
};

// One device callback's worth of audio, as the device manager asks the player for it.
Rendered renderBlock (juce::AudioProcessorPlayer& player)
{
    std::vector<float> left ((size_t) StandInDevice::blockSize, 1.0f), right ((size_t) StandInDevice::blockSize, 1.0f);
    std::array<float*, 2> outputs { left.data(), right.data() };
    player.audioDeviceIOCallbackWithContext (nullptr, 0, outputs.data(), 2, StandInDevice::blockSize, {});

    Rendered r;
    for (const auto* channel : { &left, &right })
        for (const float sample : *channel)
        {
            r.finite = r.finite && std::isfinite (sample);
            r.peak = std::max (r.peak, std::abs (sample));
        }
    return r;
}

void sendFromMidiInput (juce::AudioProcessorPlayer& player, const juce::MidiMessage& message)
{
    auto stamped = message;
    stamped.setTimeStamp (juce::Time::getMillisecondCounterHiRes() * 0.001);
    player.handleIncomingMidiMessage (nullptr, stamped);
}

TEST (StandalonePlayerTest, PlaysNotesFromAMidiInputAndStopsOnRelease)
{
    const juce::ScopedJuceInitialiser_GUI juceInitialiser;
    WrenfieldAudioProcessor processor (juce::File(), false);
    StandInDevice device;
    juce::AudioProcessorPlayer player;
    player.setProcessor (&processor);
    player.audioDeviceAboutToStart (&device);
    ASSERT_EQ (processor.getSampleRate(), StandInDevice::sampleRate);

    // Before any note the program is silent (the device's buffers start full of 1s).
    for (int block = 0; block < 8; ++block)
        EXPECT_EQ (renderBlock (player).peak, 0.0f) << "block " << block;

    // A chord played on a keyboard: it sounds within the next block, at the default sound's level.
    for (const int note : { 60, 64, 67 })
        sendFromMidiInput (player, juce::MidiMessage::noteOn (1, note, (juce::uint8) 100));
    float chordPeak = 0.0f;
    for (int block = 0; block < 4; ++block)
    {
        const auto r = renderBlock (player);
        ASSERT_TRUE (r.finite);
        chordPeak = std::max (chordPeak, r.peak);
    }
    EXPECT_GT (chordPeak, 0.02f);
    EXPECT_LT (chordPeak, 1.0f);

    // Released and left to ring out (a pluck: well under a second), then silent again.
    for (const int note : { 60, 64, 67 })
        sendFromMidiInput (player, juce::MidiMessage::noteOff (1, note));
    for (int block = 0; block < 400; ++block)
        ASSERT_TRUE (renderBlock (player).finite);
    EXPECT_LT (renderBlock (player).peak, 1.0e-4f);

    // The panic controller from a keyboard silences a held note at once.
    sendFromMidiInput (player, juce::MidiMessage::noteOn (1, 69, (juce::uint8) 127));
    EXPECT_GT (std::max (renderBlock (player).peak, renderBlock (player).peak), 0.01f);
    sendFromMidiInput (player, juce::MidiMessage::allSoundOff (1));
    renderBlock (player);
    EXPECT_EQ (renderBlock (player).peak, 0.0f);

    player.audioDeviceStopped();
    player.setProcessor (nullptr);
}
} // namespace
