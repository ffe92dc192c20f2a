#pragma once

// A processor built as a host would build it, with preset file access off so tests never touch
// the user's folders, plus the small block helpers most processor tests need.

#include "plugin/WrenfieldAudioProcessor.h"

#include <memory>

namespace test
{
std::unique_ptr<WrenfieldAudioProcessor> makeProcessor (double sampleRate = 44100.0, int blockSize = 512);

// Sets a parameter by id in plain units, as an automation write would.
void setPlain (WrenfieldAudioProcessor& processor, const char* id, float plainValue);

float getPlain (WrenfieldAudioProcessor& processor, const char* id);

juce::AudioBuffer<float> renderBlock (WrenfieldAudioProcessor& processor, int numSamples,
                                      const juce::MidiBuffer& midi = {});
} // namespace test
