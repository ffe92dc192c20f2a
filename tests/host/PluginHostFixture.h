#pragma once

// Loads the built Wrenfield.vst3 through the framework's own VST3 hosting, as a DAW would, and
// offers the few host-side helpers the tests share.

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace host
{
juce::File getBundle();

// Fails the calling test (and returns null) when the bundle cannot be found or loaded.
std::unique_ptr<juce::AudioPluginInstance> loadWrenfield (double sampleRate = 48000.0, int blockSize = 512);

// The VST3 parameter id the wrapper derives from one of our string ids.
juce::String vst3IdFor (const juce::String& parameterId);

juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance& plugin, const juce::String& parameterId);
juce::AudioProcessorParameter* findBypass (juce::AudioPluginInstance& plugin);

// The framework's VST3 host keeps each component's own state, base64-encoded, inside its
// "VST3PluginState" document; this builds the same wrapping around a processor's own state (what
// the plug-in's getStateInformation writes, or the standalone program keeps), so that a host can
// restore it through the VST3 interface.
juce::MemoryBlock wrapAsHostState (const juce::MemoryBlock& processorState);

// Renders numBlocks blocks into one stereo buffer, feeding `midi` (sample positions relative to
// the first block) as the host's sequencer would.
juce::AudioBuffer<float> render (juce::AudioPluginInstance& plugin, int numSamples, int blockSize,
                                 const juce::MidiBuffer& midi = {});
} // namespace host
