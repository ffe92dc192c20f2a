#pragma once

// The steady-waveform loop of four oscillator lanes in one AVX2 register per quantity: the same
// operations in the same order as PolyBlepLanes' lane-by-lane loop, four lanes at a time, so
// every sample is bit for bit what the scalar loop gives. Compiled for AVX2 (never with FMA,
// which would fuse a multiply and an add into one rounding) and used only on processors that
// report it; the plug-in still runs on any x86-64.

#include "engine/dsp/CpuFeatures.h"

namespace wrenfield
{
// The state of four lanes and the run to render, as PolyBlepLanes keeps them.
struct PolyBlepFourLanes
{
    // Per lane, four values each, read and written.
    double* phase;
    double* frequency;
    double* increment;
    double* oneMinusIncrement;
    double* inverseIncrement;
    double* triangleState;

    double sampleRate;
    double maxFrequency; // the limit a frequency is held to

    // Each lane's frequency for each sample: laneHz, four per sample with the lane fastest (lanes
    // past activeLanes are not read), or when it is null, laneRatio[lane] x baseHz[sample].
    const double* laneHz;
    const double* baseHz;
    const double* laneRatio;

    const float* pulseWidths = nullptr; // one per sample, read by the pulse only
    float* out = nullptr;               // four per sample; lanes past activeLanes get scratch values
    int numSamples = 0;
    int activeLanes = 0; // 1..4; the state of the other lanes stays as it is

    // With laneHz null and this set, lanes from secondBaseFrom on take their base from here instead
    // of baseHz: two oscillators' copies side by side.
    const double* secondBaseHz = nullptr;
    int secondBaseFrom = 4;
};

// Audio thread; only where cpuSupportsAvx2() is true. Renders the run with a steady waveform
// (0 saw .. 4 pulse) and leaves the lanes' state where the scalar loop would.
void renderFourLanesAvx2 (int waveform, const PolyBlepFourLanes& lanes) noexcept;
} // namespace wrenfield
