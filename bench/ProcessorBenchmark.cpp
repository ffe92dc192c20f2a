// The whole engine as a host drives it: 256-sample blocks at 48 kHz with a held chord.

#include "plugin/WrenfieldAudioProcessor.h"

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

namespace
{
// The peer comparison's workload in process: 8-note chords at velocity 100 over four roots, a new
// chord every 250 ms held 200 ms, the default sound; one iteration is 60 s of audio.
void processorChordWorkload (benchmark::State& state)
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 256;
    constexpr int chordPeriod = 12000;
    constexpr int chordLength = 9600;
    constexpr int totalSamples = 60 * 48000;
    const juce::ScopedJuceInitialiser_GUI juceInitialiser;
    WrenfieldAudioProcessor processor (juce::File(), false);
    setPlain (processor, "chorusBypass", state.range (0) != 0 ? 0.0f : 1.0f);
    setPlain (processor, "delayBypass", state.range (0) != 0 ? 0.0f : 1.0f);
    setPlain (processor, "reverbBypass", state.range (0) != 0 ? 0.0f : 1.0f);
    processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor.prepareToPlay (sampleRate, blockSize);

    const int intervals[] = { -24, -12, -5, 0, 4, 7, 12, 19 };
    const int roots[] = { 60, 57, 53, 55 };
    std::vector<juce::MidiBuffer> blocks ((size_t) (totalSamples / blockSize));
    for (int chord = 0; chord * chordPeriod < totalSamples; ++chord)
    {
        const int root = roots[chord % 4];
        for (const int interval : intervals)
        {
            const int on = chord * chordPeriod;
            const int off = on + chordLength;
            const auto note = root + interval;
            if (on / blockSize < (int) blocks.size())
                blocks[(size_t) (on / blockSize)].addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100),
                                                            on % blockSize);
            if (off / blockSize < (int) blocks.size())
                blocks[(size_t) (off / blockSize)].addEvent (juce::MidiMessage::noteOff (1, note), off % blockSize);
        }
    }

    juce::AudioBuffer<float> buffer (2, blockSize);
    for (auto _ : state)
    {
        for (auto& midi : blocks)
        {
            processor.processBlock (buffer, midi);   // leaves the events as they came
            benchmark::DoNotOptimize (buffer.getReadPointer (0));
        }
    }

    const double audioSeconds = (double) state.iterations() * totalSamples / sampleRate;
    // The share of one core the performance takes: the peer comparison prints it as CPU ms per second.
    state.counters["cpu_share"] =
        benchmark::Counter (audioSeconds, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK (processorChordWorkload)->Arg (0)->Arg (1)->ArgName ("effects")->Unit (benchmark::kMillisecond);
} // namespace
