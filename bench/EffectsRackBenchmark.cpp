// The master effects rack on its own: 256-sample blocks of noise at 48 kHz, with every unit
// running, with every unit idle, and through an order change that keeps the fade running.

#include "engine/ParameterLayout.h"
#include "engine/ParameterValues.h"
#include "engine/fx/EffectsRack.h"

#include <benchmark/benchmark.h>

#include <cstdint>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 256;

wrenfield::ParameterSnapshot defaultSnapshot()
{
    wrenfield::ParameterValues values {};
    for (std::size_t i = 0; i < values.size(); ++i)
        values[i] = wrenfield::parameterSpecs[i].defaultValue;
    return wrenfield::makeSnapshot (values);
}

// Bit 0 chorus, bit 1 delay, bit 2 reverb.
wrenfield::ParameterSnapshot unitsOn (std::int64_t units)
{
    auto snapshot = defaultSnapshot();
    snapshot.chorusBypass = (units & 1) != 0 ? 0.0f : 1.0f;
    snapshot.delayBypass = (units & 2) != 0 ? 0.0f : 1.0f;
    snapshot.reverbBypass = (units & 4) != 0 ? 0.0f : 1.0f;
    snapshot.chorusMix = 0.4f;
    snapshot.delayMix = 0.3f;
    snapshot.reverbMix = 0.3f;
    return snapshot;
}

juce::AudioBuffer<float> noiseBlock()
{
    juce::Random random (42);
    juce::AudioBuffer<float> buffer (2, blockSize);
    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < blockSize; ++i)
            buffer.setSample (channel, i, 0.25f * (2.0f * random.nextFloat() - 1.0f));
    return buffer;
}

void reportRealtime (benchmark::State& state)
{
    const double audioSeconds = (double) state.iterations() * blockSize / sampleRate;
    state.counters["audio_s"] = audioSeconds;
    state.counters["x_realtime"] = benchmark::Counter (audioSeconds, benchmark::Counter::kIsRate);
}

// Arg: the running units as a bit mask (0 every unit idle, 7 all three).
void effectsRackBlock (benchmark::State& state)
{
    const juce::ScopedNoDenormals noDenormals;
    wrenfield::EffectsRack rack;
    rack.prepare (sampleRate, blockSize);
    const auto snapshot = unitsOn (state.range (0));
    const auto source = noiseBlock();
    juce::AudioBuffer<float> buffer (2, blockSize);

    for (auto _ : state)
    {
        buffer.makeCopyOf (source, true);
        rack.process (buffer, snapshot, 120.0);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }
    reportRealtime (state);
}
BENCHMARK (effectsRackBlock)
    ->Arg (0)
    ->Arg (1)
    ->Arg (2)
    ->Arg (4)
    ->Arg (7)
    ->ArgName ("units")
    ->Unit (benchmark::kMicrosecond);

// Every unit running and the order stepping every block, so the rack is always fading.
void effectsRackFadingBlock (benchmark::State& state)
{
    const juce::ScopedNoDenormals noDenormals;
    wrenfield::EffectsRack rack;
    rack.prepare (sampleRate, blockSize);
    auto snapshot = unitsOn (7);
    const auto source = noiseBlock();
    juce::AudioBuffer<float> buffer (2, blockSize);
    int block = 0;

    for (auto _ : state)
    {
        snapshot.fxOrder = (float) ((block++ / 2) % wrenfield::numFxOrders);
        buffer.makeCopyOf (source, true);
        rack.process (buffer, snapshot, 120.0);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }
    reportRealtime (state);
}
BENCHMARK (effectsRackFadingBlock)->Unit (benchmark::kMicrosecond);
} // namespace
