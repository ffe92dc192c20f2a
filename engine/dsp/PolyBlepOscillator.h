#pragma once

// One band-limited oscillator: saw, triangle (a leaky integral of the band-limited square),
// square, sine and a DC-free pulse, with a gliding pulse width and a 5 ms crossfade on every
// waveform change. PolyBLEP edges in double precision; samples leave as float.

#include "engine/dsp/PolyBlepLanes.h"

namespace wrenfield
{
class PolyBlepOscillator
{
public:
    PolyBlepOscillator() = default;                          // usable at 44.1 kHz before prepare()

    // All functions: audio thread, or any thread before playback starts. None allocates.
    void prepare (double sampleRate) noexcept;               // snaps ramps, re-limits the frequency
    void reset (double phase) noexcept;                      // keeps waveform, width and frequency
    void noteOn (double phase, int waveform, float pulseWidth) noexcept; // new shape, no crossfade
    void setWaveform (int waveform) noexcept;                // crossfades over 5 ms when it changes
    void setPulseWidth (float pulseWidth) noexcept;          // 0.05..0.95, glides over 20 ms
    void snapWaveformWeights (int waveform) noexcept;
    double triangleStateForPhase() const noexcept;

    void setFrequency (double hz) noexcept;                  // held to 0..0.49 x rate; bad values silence
    float processSample() noexcept;

private:
    PolyBlepLanes<1> lane;
};
} // namespace wrenfield
