#pragma once

// A synthesiser driven the way the processor drives it, on a snapshot that the test edits
// directly, with helpers to render blocks and to reach its voices.

#include "engine/WrenfieldSynthesiser.h"
#include "engine/WrenfieldVoice.h"

#include <vector>

namespace test
{
struct SynthesiserRig
{
    explicit SynthesiserRig (double sampleRate = 44100.0, int numVoices = wrenfield::WrenfieldSynthesiser::numVoices);

    // Renders numSamples of stereo in blocks of at most blockSize, feeding the events of `midi`
    // (positions relative to the first sample) to the block they fall in.
    juce::AudioBuffer<float> render (int numSamples, const juce::MidiBuffer& midi = {}, int blockSize = 512);
    // The same with block lengths taken from `blockSizes` in turn, cycling.
    juce::AudioBuffer<float> render (int numSamples, const juce::MidiBuffer& midi, const std::vector<int>& blockSizes);

    wrenfield::WrenfieldVoice& voice (int index);
    int countActiveVoices() const;
    // The voice playing this note on channel 1 and not releasing, or else releasing; null if none.
    wrenfield::WrenfieldVoice* findVoicePlaying (int note, bool releasing = false);

    wrenfield::ParameterSnapshot snapshot;
    wrenfield::WrenfieldSynthesiser synth;
};

// A steady, plain tone for pitch work: one unison copy of an oscillator-1 sine, everything else
// that colours or moves the sound off, full sustain.
void makePlainSine (wrenfield::ParameterSnapshot& snapshot);

std::vector<float> channelOf (const juce::AudioBuffer<float>& buffer, int channel, int begin = 0, int end = -1);

juce::MidiBuffer midiOf (std::initializer_list<std::pair<juce::MidiMessage, int>> events);
} // namespace test
