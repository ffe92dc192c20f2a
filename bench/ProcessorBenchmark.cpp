// The whole engine as a host drives it: 256-sample blocks at 48 kHz with a held chord.

#include "engine/WrenfieldAudioProcessor.h"

#include <benchmark/benchmark.h>

namespace
{
void setPlain (WrenfieldAudioProcessor& processor, const char* id, float value)
{
    auto* parameter = processor.getValueTreeState().getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

// 16 held voices x 4 unison copies, filter and pitch LFO on, every effect on.
void processorHeavyBlock (benchmark::State& state)
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 256;
    const juce::ScopedJuceInitialiser_GUI juceInitialiser;
    WrenfieldAudioProcessor processor (juce::File(), false);
    setPlain (processor, "unisonVoices", 4.0f);
    setPlain (processor, "ampSustain", 1.0f);
    setPlain (processor, "lfoPitchAmount", 20.0f);
    setPlain (processor, "lfoFilterAmount", 1.0f);
    setPlain (processor, "chorusBypass", state.range (0) != 0 ? 0.0f : 1.0f);
    setPlain (processor, "delayBypass", state.range (0) != 0 ? 0.0f : 1.0f);
    setPlain (processor, "reverbBypass", state.range (0) != 0 ? 0.0f : 1.0f);
    processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor.prepareToPlay (sampleRate, blockSize);

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    for (int note = 0; note < 16; ++note)
        midi.addEvent (juce::MidiMessage::noteOn (1, 36 + note * 3, (juce::uint8) 100), 0);
    processor.processBlock (buffer, midi);
    midi.clear();

    for (auto _ : state)
    {
        processor.processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    const double audioSeconds = (double) state.iterations() * blockSize / sampleRate;
    state.counters["audio_s"] = audioSeconds;
    state.counters["x_realtime"] = benchmark::Counter (audioSeconds, benchmark::Counter::kIsRate);
}
BENCHMARK (processorHeavyBlock)->Arg (0)->Arg (1)->ArgName ("effects")->Unit (benchmark::kMicrosecond);
} // namespace
