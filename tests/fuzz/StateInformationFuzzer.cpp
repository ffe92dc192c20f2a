// A project file can be damaged or hostile: arbitrary bytes go to the host-state restore, with its
// migration, through a real processor. Whatever it accepts must leave every parameter finite and in
// range, survive a save and restore, and render finite audio.

#include "engine/HostStateBlob.h"
#include "engine/ParameterLayout.h"
#include "plugin/WrenfieldAudioProcessor.h"
#include "tests/fuzz/FuzzSupport.h"

#include <array>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdint>

namespace
{
using namespace wrenfield;

std::array<float, numParameters> rawValuesOf (WrenfieldAudioProcessor& processor)
{
    std::array<float, numParameters> values {};
    for (std::size_t i = 0; i < values.size(); ++i)
        values[i] = processor.getValueTreeState().getRawParameterValue (parameterIds[i])->load();
    return values;
}

float normalised (WrenfieldAudioProcessor& processor, std::size_t index, float plainValue)
{
    return processor.getValueTreeState().getParameter (parameterIds[index])->convertTo0to1 (plainValue);
}

// Two processors, built once: building one per input would cost most of the fuzzing time. Every
// input starts from the default state, so no input depends on the ones before it.
struct Processors
{
    WrenfieldAudioProcessor restored { juce::File(), false };
    WrenfieldAudioProcessor reloaded { juce::File(), false };
    juce::MemoryBlock defaultState;
};

Processors* processors = nullptr;   // kept until exit, like the framework

void restoreState (WrenfieldAudioProcessor& processor, const juce::MemoryBlock& state)
{
    processor.setStateInformation (state.getData(), static_cast<int> (state.getSize()));
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    fuzz::initialiseFramework();
    processors = new Processors();
    processors->restored.getStateInformation (processors->defaultState);
    processors->restored.prepareToPlay (44100.0, 256);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    if (size > INT_MAX)
        return 0;

    auto& processor = processors->restored;
    restoreState (processor, processors->defaultState);
    processor.setStateInformation (data, static_cast<int> (size));

    const auto restoredValues = rawValuesOf (processor);
    for (std::size_t i = 0; i < restoredValues.size(); ++i)
    {
        const auto& spec = parameterSpecs[i];
        fuzz::require (std::isfinite (restoredValues[i]), "a restored parameter is finite");
        fuzz::require (restoredValues[i] >= spec.minimum && restoredValues[i] <= spec.maximum,
                       "a restored parameter lies in its range");
    }

    // Saving and restoring again gives the same sound; the framework's float round trip through
    // the normalised range may move a value by a rounding step, nothing more.
    juce::MemoryBlock saved;
    processor.getStateInformation (saved);
    fuzz::require (readHostStateXml (saved.getData(), static_cast<int> (saved.getSize())) != nullptr,
                   "the processor reads back the state it writes");
    // A saved state carries every parameter, so what the reloading processor held before is irrelevant.
    auto& reloaded = processors->reloaded;
    restoreState (reloaded, saved);
    const auto reloadedValues = rawValuesOf (reloaded);
    for (std::size_t i = 0; i < reloadedValues.size(); ++i)
        fuzz::require (std::abs (normalised (processor, i, restoredValues[i]) - normalised (processor, i, reloadedValues[i]))
                           <= 1.0e-5f,
                       "a saved state restores to the same values");

    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, 0.8f), 0);
    processor.processBlock (buffer, midi);
    midi.clear();
    midi.addEvent (juce::MidiMessage::allNotesOff (1), 0);
    processor.processBlock (buffer, midi);
    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            fuzz::require (std::isfinite (buffer.getSample (channel, i)), "the restored sound renders finite samples");

    return 0;
}
