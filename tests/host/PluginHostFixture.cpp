/*
 * Helpers for tests that host the built plug-in as a VST3 client. loadWrenfield opens the bundle
 * through the framework's VST3 format, and findParameter and findBypass locate hosted parameters.
 * wrapAsHostState packs processor state the way that host keeps it, and render drives processBlock
 * in blocks.
 */
#include "tests/host/PluginHostFixture.h"

#include <gtest/gtest.h>

namespace host
{
juce::File getBundle() { return juce::File (WRENFIELD_VST3_BUNDLE); }

// Failures are recorded with EXPECT and a null instance is returned, so callers must check it.
// Exactly one plug-in type is expected in the bundle.
std::unique_ptr<juce::AudioPluginInstance> loadWrenfield (double sampleRate, int blockSize)
{
    const auto bundle = getBundle();
    EXPECT_TRUE (bundle.isDirectory()) << bundle.getFullPathName();

    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile (types, bundle.getFullPathName());
    EXPECT_EQ (types.size(), 1);
    if (types.isEmpty())
        return {};

    juce::String error;
    auto plugin = format.createInstanceFromDescription (*types[0], sampleRate, blockSize, error);
    EXPECT_NE (plugin, nullptr) << error;
    return plugin;
}

// Takes the 32-bit string hash and clears its top bit, so the decimal text is never negative; a
// hash of 0xFFFFFFFF gives "2147483647". findParameter compares this text with each hosted
// parameter's ID.
juce::String vst3IdFor (const juce::String& parameterId)
{
    const auto hash = static_cast<juce::uint32> (parameterId.hashCode()) & 0x7fffffffu;
    return juce::String (hash);
}

juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance& plugin, const juce::String& parameterId)
{
    const auto wanted = vst3IdFor (parameterId);
    for (auto* parameter : plugin.getParameters())
        if (auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (parameter))
            if (hosted->getParameterID() == wanted)
                return parameter;
    return nullptr;
}

juce::AudioProcessorParameter* findBypass (juce::AudioPluginInstance& plugin)
{
    if (auto* bypass = plugin.getBypassParameter())
        return bypass;
    // Falls back to a name match when the plug-in reports no bypass parameter.
    for (auto* parameter : plugin.getParameters())
        if (parameter->getName (100) == "Bypass")
            return parameter;
    return nullptr;
}

juce::MemoryBlock wrapAsHostState (const juce::MemoryBlock& processorState)
{
    juce::XmlElement hostState ("VST3PluginState");
    hostState.createNewChildElement ("IComponent")->addTextElement (processorState.toBase64Encoding());

    juce::MemoryBlock blob;
    juce::AudioProcessor::copyXmlToBinary (hostState, blob);
    return blob;
}

juce::AudioBuffer<float> render (juce::AudioPluginInstance& plugin, int numSamples, int blockSize,
                                 const juce::MidiBuffer& midi)
{
    juce::AudioBuffer<float> output (2, numSamples);
    output.clear();
    juce::AudioBuffer<float> block (2, blockSize);

    // The last block may be shorter: 1000 samples at 512 run as 512 then 488. MIDI events move to
    // block-relative positions, so an event at sample 600 lands at 88 in the second block.
    for (int start = 0; start < numSamples; start += blockSize)
    {
        const int length = std::min (blockSize, numSamples - start);
        block.setSize (2, length, false, false, true);
        block.clear();

        juce::MidiBuffer blockMidi;
        for (const auto event : midi)
            if (event.samplePosition >= start && event.samplePosition < start + length)
                blockMidi.addEvent (event.getMessage(), event.samplePosition - start);

        plugin.processBlock (block, blockMidi);
        for (int channel = 0; channel < 2; ++channel)
            output.copyFrom (channel, start, block, channel, 0, length);
    }
    return output;
}
} // namespace host
