#pragma once

// The instrument's one low-frequency oscillator, shared by every voice: sine, triangle, saw or
// square at a free rate or locked to the host tempo, running freely or restarted by the first note
// of a phrase. The synthesiser steps it once per sample into a 64-value block that all voices read.

#include "engine/dsp/Ramp.h"

namespace wrenfield
{
// The five LFO parameter values as the snapshot holds them, plus the host tempo.
struct LfoParameters
{
    float rate = 0.25f;        // Hz, free running
    float sync = 0.0f;         // on at 0.5 and above
    float syncDivision = 4.0f; // choice index, "4/1" .. "1/16"
    float waveform = 0.0f;     // choice index: sine, triangle, saw, square
    float restartMode = 1.0f;  // 0 free running, 1 retrigger on the first note
    double tempoBpm = 120.0;
};

class GlobalLfo
{
public:
    static constexpr int blockSize = 64; // values per render chunk

    // All functions: audio thread only (prepare also from the synthesiser's sample-rate change).
    void prepare (double newSampleRate) noexcept;
    void setParameters (const LfoParameters& parameters) noexcept;
    void reset() noexcept; // restarts the phase, jumping to the shape's first value

    float getNextSample() noexcept; // the value at the current phase, then one step on

    // Steps the LFO numSamples times into values[0 .. numSamples - 1]; at most blockSize.
    void fillBlock (float* values, int numSamples) noexcept;

    int getRestartMode() const noexcept { return restartMode; }
    double getPhase() const noexcept { return phase; }

    // Shape at phase (cycles, wrapped here): -1..1.
    static float evaluateWaveform (int waveform, double phase) noexcept;

    // Synced rate in Hz for a division choice index at a tempo.
    static double syncedRateHz (int division, double tempoBpm) noexcept;

private:
    double sampleRate = 44100.0;
    double phase = 0.0;
    MultiplicativeRamp<double> rate { 0.25 }; // Hz
    int waveform = 0;
    int restartMode = 1;
    float output = 0.0f;            // the smoothed value, -1..1
    float outputCoefficient = 1.0f; // 2 ms one-pole after prepare
};
} // namespace wrenfield
