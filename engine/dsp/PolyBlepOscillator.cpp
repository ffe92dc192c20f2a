/*
 * Lets one oscillator be driven with plain scalars by wrapping a one-lane PolyBlepLanes. Each call
 * is passed on to that lane: per-lane arguments such as the phase go in by address, lane-indexed
 * calls use lane 0, and processSample renders a one-sample block into a local.
 */
#include "engine/dsp/PolyBlepOscillator.h"

namespace wrenfield
{
void PolyBlepOscillator::prepare (double sampleRate) noexcept { lane.prepare (sampleRate); }

void PolyBlepOscillator::reset (double phase) noexcept { lane.reset (&phase); }

void PolyBlepOscillator::noteOn (double phase, int waveform, float pulseWidth) noexcept
{
    lane.noteOn (&phase, waveform, pulseWidth);
}

void PolyBlepOscillator::setWaveform (int waveform) noexcept { lane.setWaveform (waveform); }

void PolyBlepOscillator::setPulseWidth (float pulseWidth) noexcept { lane.setPulseWidth (pulseWidth); }

void PolyBlepOscillator::snapWaveformWeights (int waveform) noexcept { lane.snapWaveformWeights (waveform); }

double PolyBlepOscillator::triangleStateForPhase() const noexcept { return lane.triangleStateForPhase (0); }

void PolyBlepOscillator::setFrequency (double hz) noexcept { lane.setFrequency (0, hz); }

float PolyBlepOscillator::processSample() noexcept
{
    float sample = 0.0f;
    lane.process (&sample, 1);
    return sample;
}
} // namespace wrenfield
