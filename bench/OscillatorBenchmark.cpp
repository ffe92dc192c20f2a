// The oscillator section of one voice at full load: 4 unison copies x 2 oscillators at 48 kHz,
// driven sample by sample (as the voice's per-sample loop does) and in blocks.

#include "engine/dsp/PolyBlepOscillator.h"
#include "engine/dsp/UnisonOscillatorBank.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
using namespace wrenfield;

// All benchmarks here share this rate, which is passed to prepare on both the bank and the single
// oscillator.
constexpr double sampleRate = 48000.0;
// One timed iteration covers 64 samples: 64 renderSample calls, one renderBlock call, or 64
// processSample calls.
constexpr int blockSize = 64;

// Both oscillator slots get the same waveform. Note 57 and the other noteOn values are fixed, so
// the only things that vary between runs are waveform, copies and the kernel flag.
UnisonOscillatorBank makeBank (int waveform, int copies, bool vectorKernel = true)
{
    UnisonOscillatorBank bank (0);
    bank.setVectorKernelAllowed (vectorKernel);
    bank.prepare (sampleRate);
    bank.noteOn (57, copies, 12.0f, 0.8f, { waveform, 0.3f, waveform, 0.3f });
    return bank;
}

void reportPerSample (benchmark::State& state)
{
    // Each iteration renders blockSize samples, so items per second reads as samples per second.
    state.SetItemsProcessed (state.iterations() * blockSize);
    // kIsRate divides the count by elapsed time, and kInvert flips the result to seconds per
    // sample. For example, 1000 iterations × 64 = 64000 samples in 1.28 ms gives 2e-8, which is
    // printed as 20n.
    state.counters["ns_per_sample"] = benchmark::Counter ((double) state.iterations() * blockSize,
                                                          benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Args: waveform, copies.
void unisonOscillatorBankRenderSample (benchmark::State& state)
{
    auto bank = makeBank ((int) state.range (0), (int) state.range (1));
    double hz = 220.0;
    for (auto _ : state)
    {
        for (int s = 0; s < blockSize; ++s)
        {
            // The second frequency is always 1.5 times the first, e.g. 220 and 330, so the two
            // oscillators never share an increment.
            const auto frame = bank.renderSample (hz, hz * 1.5, 0.5f, 1.0f);
            benchmark::DoNotOptimize (frame);
        }
        // Starting from 220, the glide reaches 880 after about ln 4 / ln 1.0001 ≈ 13863 blocks and
        // then wraps back to 220.
        hz = hz < 880.0 ? hz * 1.0001 : 220.0; // a slow glide keeps the increment moving
    }
    reportPerSample (state);
}

// Args: waveform, copies, and whether the AVX2 kernel may run (it does where the processor has it).
void unisonOscillatorBankRenderBlock (benchmark::State& state)
{
    // A third argument of 0 turns the vector kernel off, so each case is also timed on the other
    // path.
    auto bank = makeBank ((int) state.range (0), (int) state.range (1), state.range (2) != 0);
    std::vector<double> f1 (blockSize, 220.0), f2 (blockSize, 330.0);
    std::vector<float> gain (blockSize, 0.5f), enable (blockSize, 1.0f), left (blockSize), right (blockSize);
    for (auto _ : state)
    {
        bank.renderBlock (f1.data(), f2.data(), gain.data(), enable.data(), left.data(), right.data(), blockSize);
        benchmark::DoNotOptimize (left.data());
        benchmark::DoNotOptimize (right.data());
        // Only f1 glides, once per block and identically for every sample; f2 stays at 330
        // throughout.
        for (auto& hz : f1)
            hz = hz < 880.0 ? hz * 1.0001 : 220.0;
    }
    reportPerSample (state);
}

void applyArgs (benchmark::internal::Benchmark* b)
{
    b->ArgNames ({ "waveform", "copies" });
    b->Args ({ waveforms::saw, 4 });
    b->Args ({ waveforms::saw, 2 });
    b->Args ({ waveforms::saw, 1 });
    b->Args ({ waveforms::triangle, 4 });
    b->Args ({ waveforms::square, 4 });
    b->Args ({ waveforms::sine, 4 });
    b->Args ({ waveforms::pulse, 4 });
}

void applyBlockArgs (benchmark::internal::Benchmark* b)
{
    b->ArgNames ({ "waveform", "copies", "avx2" });
    // Every waveform/copies case is registered twice, with avx2 set to 1 and then to 0, giving 14
    // block cases beside the 7 per-sample ones.
    for (const int avx2 : { 1, 0 })
    {
        b->Args ({ waveforms::saw, 4, avx2 });
        b->Args ({ waveforms::saw, 2, avx2 });
        b->Args ({ waveforms::saw, 1, avx2 });
        b->Args ({ waveforms::triangle, 4, avx2 });
        b->Args ({ waveforms::square, 4, avx2 });
        b->Args ({ waveforms::sine, 4, avx2 });
        b->Args ({ waveforms::pulse, 4, avx2 });
    }
}

BENCHMARK (unisonOscillatorBankRenderSample)->Apply (applyArgs);
BENCHMARK (unisonOscillatorBankRenderBlock)->Apply (applyBlockArgs);

void polyBlepOscillatorSaw (benchmark::State& state)
{
    PolyBlepOscillator osc;
    osc.prepare (sampleRate);
    osc.noteOn (0.0, waveforms::saw, 0.5f);
    osc.setFrequency (440.0);
    for (auto _ : state)
        for (int s = 0; s < blockSize; ++s)
            benchmark::DoNotOptimize (osc.processSample());
    reportPerSample (state);
}
BENCHMARK (polyBlepOscillatorSaw);
} // namespace
