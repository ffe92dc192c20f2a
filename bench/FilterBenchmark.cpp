// The voice's filter pair as the voice drives it: a new cutoff and resonance every sample, both
// channels filtered together. The reference runs the same maths as two independent mono filters
// with the library's tanh and a coefficient each, to show what sharing buys.

#include "engine/dsp/LadderFilter.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <vector>

namespace
{
constexpr int blockSize = 256;
constexpr double sampleRate = 48000.0;

struct Signals
{
    std::array<float, blockSize> left {}, right {}, cutoffHz {};

    Signals()
    {
        std::mt19937 generator (1);
        std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
        for (int n = 0; n < blockSize; ++n)
        {
            left[(size_t) n] = noise (generator);
            right[(size_t) n] = noise (generator);
            // An envelope-like cutoff sweep, 200 Hz to 6.4 kHz.
            cutoffHz[(size_t) n] = 200.0f * std::exp2 (5.0f * (1.0f - (float) n / blockSize));
        }
    }
};

void setNanosecondsPerSample (benchmark::State& state)
{
    state.SetItemsProcessed (state.iterations() * blockSize);
    state.counters["ns_per_sample"] = benchmark::Counter ((double) state.iterations() * blockSize,
                                                          benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Arguments: drive in dB; whether the cutoff moves every sample (an envelope or the LFO at work)
// or holds still (a sustained note), which spares the coefficient's exponential.
void filterPair (benchmark::State& state)
{
    const Signals signals;
    const bool cutoffMoves = state.range (1) != 0;
    wrenfield::LadderFilter filter;
    filter.prepare (sampleRate);
    filter.setResonance (0.6f);
    filter.setDrive ((float) state.range (0));
    filter.reset();

    for (auto _ : state)
    {
        for (int n = 0; n < blockSize; ++n)
        {
            filter.setCutoff (cutoffMoves ? signals.cutoffHz[(size_t) n] : 1000.0f);
            filter.setResonance (0.6f);
            float left = signals.left[(size_t) n], right = signals.right[(size_t) n];
            filter.processSample (left, right);
            benchmark::DoNotOptimize (left);
            benchmark::DoNotOptimize (right);
        }
    }
    setNanosecondsPerSample (state);
}
BENCHMARK (filterPair)->ArgsProduct ({ { 0, 6 }, { 0, 1 } })->ArgNames ({ "driveDb", "cutoffMoves" });

// As the voice runs it: a block at a time, the cutoff moving every sample. Arguments: filters side
// by side (1: one voice, 2: two voices' filters in one pass; ns per sample of one voice), and
// whether the AVX2 build may run (it does where the processor has it).
void filterBlock (benchmark::State& state)
{
    const Signals signals;
    const bool together = state.range (0) == 2;
    std::array<wrenfield::LadderFilter, 2> filters;
    for (auto& filter : filters)
    {
        filter.setVectorKernelAllowed (state.range (1) != 0);
        filter.prepare (sampleRate);
        filter.setDrive (3.0f);
        filter.reset();
    }

    std::array<float, blockSize> resonance;
    resonance.fill (0.6f);
    std::array<std::array<float, blockSize>, 2> left, right;
    for (auto _ : state)
    {
        for (size_t v = 0; v < 2; ++v)
        {
            left[v] = signals.left;
            right[v] = signals.right;
        }

        if (together)
        {
            wrenfield::LadderFilter::processPair (
                filters[0], { signals.cutoffHz.data(), resonance.data(), left[0].data(), right[0].data(), blockSize },
                filters[1], { signals.cutoffHz.data(), resonance.data(), left[1].data(), right[1].data(), blockSize });
        }
        else
        {
            for (size_t v = 0; v < 2; ++v)
                filters[v].processBlock (signals.cutoffHz.data(), resonance.data(), left[v].data(), right[v].data(),
                                         blockSize);
        }
        benchmark::DoNotOptimize (left.data());
        benchmark::DoNotOptimize (right.data());
    }
    state.SetItemsProcessed (state.iterations() * blockSize * 2);
    state.counters["ns_per_sample"] = benchmark::Counter ((double) state.iterations() * blockSize * 2,
                                                          benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK (filterBlock)->ArgsProduct ({ { 1, 2 }, { 1, 0 } })->ArgNames ({ "voices", "avx2" });

// The per-sample maths written out plainly for one channel, once per channel.
struct PlainMonoLadder
{
    float s0 = 0, s1 = 0, s2 = 0, s3 = 0, s4 = 0;
    float cutoff = 1000.0f, resonance = 0.6f, drive = 0.0f;

    float process (float x)
    {
        const float g = std::exp (-6.2831855f * cutoff / (float) sampleRate);
        const float l = (1.0f - g) * 0.23076923f, m = (1.0f - g) * 0.7692308f;
        if (drive > 1.0e-6f)
            x = (drive + 1.0f) * x / (drive * std::abs (x) + 1.0f);
        const float u = x - std::tanh (s4) * resonance * 3.8f;
        const float n1 = g * s1 + l * s0 + m * u;
        const float n2 = g * s2 + l * s1 + m * n1;
        const float n3 = g * s3 + l * s2 + m * n2;
        const float n4 = g * s4 + l * s3 + m * n3;
        s0 = u;
        s1 = n1;
        s2 = n2;
        s3 = n3;
        s4 = n4;
        const float y = s4 * 1.2f * (1.0f + 1.5f * resonance * resonance);
        return std::isfinite (y) ? y : 0.0f;
    }
};

void referenceTwoMonoFilters (benchmark::State& state)
{
    const Signals signals;
    std::array<PlainMonoLadder, 2> filters;
    for (auto& filter : filters)
        filter.drive = (std::pow (10.0f, (float) state.range (0) / 20.0f) - 1.0f) * 0.35f;

    for (auto _ : state)
    {
        for (int n = 0; n < blockSize; ++n)
        {
            for (auto& filter : filters)
                filter.cutoff = signals.cutoffHz[(size_t) n];
            float left = filters[0].process (signals.left[(size_t) n]);
            float right = filters[1].process (signals.right[(size_t) n]);
            benchmark::DoNotOptimize (left);
            benchmark::DoNotOptimize (right);
        }
    }
    setNanosecondsPerSample (state);
}
BENCHMARK (referenceTwoMonoFilters)->Arg (0)->Arg (6)->ArgName ("driveDb");
} // namespace
