/*
 * Builds a processor with no preset folder and file access off, and offers setters, getters and a
 * one-block render in plain parameter units.
 */
#include "tests/support/ProcessorHarness.h"

namespace test
{
std::unique_ptr<WrenfieldAudioProcessor> makeProcessor (double sampleRate, int blockSize)
{
    auto processor = std::make_unique<WrenfieldAudioProcessor> (juce::File(), false);
    // Sets the rate and block size before prepareToPlay, so the processor reports them during
    // preparation.
    processor->setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor->prepareToPlay (sampleRate, blockSize);
    return processor;
}

void setPlain (WrenfieldAudioProcessor& processor, const char* id, float plainValue)
{
    auto* parameter = processor.getValueTreeState().getParameter (id);
    jassert (parameter != nullptr);
    // Converts plain units to the normalised range, then notifies listeners as a host automation
    // write would.
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
}

float getPlain (WrenfieldAudioProcessor& processor, const char* id)
{
    return processor.getValueTreeState().getRawParameterValue (id)->load();
}

juce::AudioBuffer<float> renderBlock (WrenfieldAudioProcessor& processor, int numSamples, const juce::MidiBuffer& midi)
{
    juce::AudioBuffer<float> buffer (2, numSamples);
    // processBlock takes a mutable MIDI buffer, so the caller's buffer is copied.
    auto midiCopy = midi;
    processor.processBlock (buffer, midiCopy);
    return buffer;
}
} // namespace test
