// The voice's envelopes per sample: the ADSR through a whole short note (attack, decay, sustain,
// release) one sample at a time and, as the voice runs them, two side by side a chunk at a time;
// and the click's burst envelope through a whole burst.

#include "engine/dsp/AttackDecayEnvelope.h"
#include "engine/dsp/EnvelopeGenerator.h"

#include <benchmark/benchmark.h>

#include <array>

namespace
{
constexpr double sampleRate = 48000.0;

void setNanosecondsPerSample (benchmark::State& state, int samplesPerIteration)
{
    state.SetItemsProcessed (state.iterations() * samplesPerIteration);
    state.counters["ns_per_sample"] = benchmark::Counter ((double) state.iterations() * samplesPerIteration,
                                                          benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void envelopeWholeNote (benchmark::State& state)
{
    constexpr int heldSamples = 4800, releaseSamples = 2400; // 100 ms held, 50 ms released
    wrenfield::EnvelopeGenerator envelope (false);
    envelope.prepare (sampleRate);
    envelope.setParameters (0.005f, 0.05f, 0.5f, 0.04f);

    for (auto _ : state)
    {
        envelope.noteOn();
        for (int n = 0; n < heldSamples; ++n)
            benchmark::DoNotOptimize (envelope.getNextSample());
        envelope.noteOff();
        for (int n = 0; n < releaseSamples; ++n)
            benchmark::DoNotOptimize (envelope.getNextSample());
    }
    setNanosecondsPerSample (state, heldSamples + releaseSamples);
}
BENCHMARK (envelopeWholeNote);

// The voice's way: the amplitude and filter envelopes side by side, a 64-sample chunk at a time;
// ns per sample of one envelope.
void envelopePairWholeNote (benchmark::State& state)
{
    constexpr int chunk = 64, heldChunks = 75, releaseChunks = 38;
    wrenfield::EnvelopeGenerator amp (false), filter (true);
    for (auto* envelope : { &amp, &filter })
        envelope->prepare (sampleRate);
    amp.setParameters (0.005f, 0.05f, 0.5f, 0.04f);
    filter.setParameters (0.002f, 0.3f, 0.0f, 0.04f);
    std::array<float, chunk> ampOut, filterOut;

    for (auto _ : state)
    {
        amp.noteOn();
        filter.noteOn();
        for (int n = 0; n < heldChunks + releaseChunks; ++n)
        {
            if (n == heldChunks)
            {
                amp.noteOff();
                filter.noteOff();
            }
            wrenfield::EnvelopeGenerator::getNextBlocks (amp, ampOut.data(), filter, filterOut.data(), chunk);
            benchmark::DoNotOptimize (ampOut.data());
            benchmark::DoNotOptimize (filterOut.data());
        }
    }
    setNanosecondsPerSample (state, 2 * chunk * (heldChunks + releaseChunks));
}
BENCHMARK (envelopePairWholeNote);

void burstEnvelopeWholeBurst (benchmark::State& state)
{
    constexpr int burstSamples = 600; // 0.25 ms up, 12 ms down
    wrenfield::AttackDecayEnvelope envelope;
    envelope.prepare (sampleRate, 0.00025f);
    envelope.setDecayTime (0.012f);

    for (auto _ : state)
    {
        envelope.trigger();
        for (int n = 0; n < burstSamples; ++n)
            benchmark::DoNotOptimize (envelope.getNextSample());
    }
    setNanosecondsPerSample (state, burstSamples);
}
BENCHMARK (burstEnvelopeWholeBurst);
} // namespace
