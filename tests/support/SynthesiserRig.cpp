/*
 * Builds a synthesiser on a snapshot from a fresh ParameterReader, trims it to the requested
 * number of voices, and renders MIDI through it block by block. Each block gets only its own
 * events, with positions made relative to the block's start. Voice lookups cast the synthesiser's
 * voices to WrenfieldVoice. The free helpers set up a plain sine, copy out one channel and build a
 * MidiBuffer from message and position pairs.
 */
#include "tests/support/SynthesiserRig.h"

namespace test
{
// The header declares snapshot before synth, so the snapshot is already built when initialise
// receives its address.
SynthesiserRig::SynthesiserRig (double sampleRate, int numVoices) : snapshot (wrenfield::ParameterReader().read())
{
    synth.initialise (&snapshot);
    // Voices are removed from the end until the count is at most numVoices; asking for more than
    // exist leaves them all.
    while (synth.getNumVoices() > numVoices)
        synth.removeVoice (synth.getNumVoices() - 1);
    synth.setCurrentPlaybackSampleRate (sampleRate);
}

juce::AudioBuffer<float> SynthesiserRig::render (int numSamples, const juce::MidiBuffer& midi, int blockSize)
{
    return render (numSamples, midi, std::vector<int> { blockSize });
}

juce::AudioBuffer<float> SynthesiserRig::render (int numSamples, const juce::MidiBuffer& midi,
                                                 const std::vector<int>& blockSizes)
{
    juce::AudioBuffer<float> output (2, numSamples);
    output.clear();
    std::size_t next = 0;
    for (int start = 0; start < numSamples;)
    {
        // Block sizes cycle and the last block is cut short: with sizes {100, 37} and 250 samples
        // the blocks are 100, 37, 100 and 13.
        const int length = std::min (blockSizes[next++ % blockSizes.size()], numSamples - start);
        juce::MidiBuffer blockMidi;
        // Events before 0 or at numSamples and beyond fall in no block and are never delivered.
        for (const auto event : midi)
            if (event.samplePosition >= start && event.samplePosition < start + length)
                blockMidi.addEvent (event.getMessage(), event.samplePosition - start);

        // The block refers to output's channels from start onward, so the synthesiser writes
        // straight into output.
        juce::AudioBuffer<float> block (output.getArrayOfWritePointers(), 2, start, length);
        synth.renderNextBlock (block, blockMidi, 0, length);
        start += length;
    }
    return output;
}

wrenfield::WrenfieldVoice& SynthesiserRig::voice (int index)
{
    return *dynamic_cast<wrenfield::WrenfieldVoice*> (synth.getVoice (index));
}

int SynthesiserRig::countActiveVoices() const
{
    int count = 0;
    for (int i = 0; i < synth.getNumVoices(); ++i)
        count += synth.getVoice (i)->isVoiceActive() ? 1 : 0;
    return count;
}

// Voices are searched in index order, and the first match is returned.
wrenfield::WrenfieldVoice* SynthesiserRig::findVoicePlaying (int note, bool releasing)
{
    for (int i = 0; i < synth.getNumVoices(); ++i)
    {
        auto& v = voice (i);
        if (v.getCurrentlyPlayingNote() == note && v.isInRelease() == releasing)
            return &v;
    }
    return nullptr;
}

void makePlainSine (wrenfield::ParameterSnapshot& s)
{
    s.ampAttack = 0.001f;
    s.ampSustain = 1.0f;
    s.filterEnabled = 0.0f;
    s.transientEnabled = 0.0f;
    s.noiseEnabled = 0.0f;
    s.osc2Enabled = 0.0f;
    s.unisonVoices = 1.0f;
    s.osc1Waveform = 3.0f;
    s.osc2Waveform = 3.0f;
    s.osc2Level = 0.0f;
}

std::vector<float> channelOf (const juce::AudioBuffer<float>& buffer, int channel, int begin, int end)
{
    // A negative end means up to the last sample.
    if (end < 0)
        end = buffer.getNumSamples();
    const auto* samples = buffer.getReadPointer (channel);
    return std::vector<float> (samples + begin, samples + end);
}

juce::MidiBuffer midiOf (std::initializer_list<std::pair<juce::MidiMessage, int>> events)
{
    juce::MidiBuffer midi;
    for (const auto& [message, position] : events)
        midi.addEvent (message, position);
    return midi;
}
} // namespace test
