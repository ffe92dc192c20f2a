/*
 * Produces the one shared LFO value per sample. setParameters turns the snapshot into a waveform
 * index, a restart mode and a target rate, either free or from tempo and division, and a
 * multiplicative ramp glides towards that rate. getNextSample reads the shape at the current
 * phase, smooths it with a one-pole filter and then advances the phase by rate over sample rate.
 * prepare must come first, since it sets the sample rate, the ramp length and the smoothing
 * coefficient, and it puts the phase back to 0.
 */
#include "engine/dsp/GlobalLfo.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace wrenfield
{
namespace
{
// Beats per cycle, in the order of the division choices "4/1" to "1/16".
constexpr std::array<double, 7> syncBeats { 16.0, 8.0, 4.0, 2.0, 1.0, 0.5, 0.25 };

constexpr double minimumRateHz = 0.02;
constexpr double maximumRateHz = 30.0;
constexpr double initialRateHz = 0.25;

// Rounds a choice parameter to the nearest index in 0..maximum: with maximum 3, 2.6 gives 3 and -1
// gives 0. A NaN or infinity gives the fallback.
int roundedChoice (float value, int maximum, int fallback) noexcept
{
    if (! std::isfinite (value))
        return fallback;
    return static_cast<int> (std::round (std::clamp (value, 0.0f, static_cast<float> (maximum))));
}

double wrapPhase (double phase) noexcept
{
    if (! std::isfinite (phase))
        return 0.0;
    // Keeps the fraction in 0..1 for either sign: 1.25 gives 0.25 and -0.25 gives 0.75.
    const double wrapped = phase - std::floor (phase);
    return wrapped < 1.0 ? wrapped : 0.0; // a tiny negative phase can round up to exactly 1
}
} // namespace

float GlobalLfo::evaluateWaveform (int shape, double atPhase) noexcept
{
    const double p = wrapPhase (atPhase);
    double value = 0.0;

    switch (shape)
    {
        case 0: value = std::sin (2.0 * juce::MathConstants<double>::pi * p); break;
        // The triangle rises from -1 at phase 0 to 1 at phase 0.5, then falls back.
        case 1: value = 1.0 - 4.0 * std::abs (p - 0.5); break;
        case 2: value = 2.0 * p - 1.0; break;
        case 3: value = p < 0.5 ? 1.0 : -1.0; break;
        default: break;
    }

    return std::isfinite (value) ? static_cast<float> (std::clamp (value, -1.0, 1.0)) : 0.0f;
}

double GlobalLfo::syncedRateHz (int division, double tempoBpm) noexcept
{
    // Beats per second over beats per cycle: at 120 BPM, division 4 (one beat) gives 2 Hz. The
    // extremes are 20 BPM at 4/1, about 0.021 Hz, and 400 BPM at 1/16, about 26.7 Hz, both inside
    // the 0.02..30 Hz clamp.
    return tempoBpm / (60.0 * syncBeats[static_cast<std::size_t> (std::clamp (division, 0, 6))]);
}

void GlobalLfo::prepare (double newSampleRate) noexcept
{
    sampleRate = std::isfinite (newSampleRate) ? std::clamp (newSampleRate, 1.0, 768000.0) : 44100.0;

    rate.prepare (sampleRate, 0.02);
    rate.snapTo (initialRateHz);

    // A one-pole smoother with a 2 ms time constant: at 48 kHz that is 96 samples, giving a
    // coefficient of about 0.0104.
    outputCoefficient = 1.0f - static_cast<float> (std::exp (-1.0 / (sampleRate * 0.002)));
    phase = 0.0;
    output = evaluateWaveform (waveform, 0.0);
}

void GlobalLfo::setParameters (const LfoParameters& parameters) noexcept
{
    waveform = roundedChoice (parameters.waveform, 3, 0);
    restartMode = roundedChoice (parameters.restartMode, 1, 1);

    // Sync counts as on from 0.5 upwards, and a NaN leaves it off.
    const bool sync = std::isfinite (parameters.sync) && parameters.sync >= 0.5f;
    const int division = roundedChoice (parameters.syncDivision, 6, 4);
    const double freeRate = std::isfinite (parameters.rate)
                                ? std::clamp (static_cast<double> (parameters.rate), 0.02, 12.0)
                                : initialRateHz;
    const double tempo = std::isfinite (parameters.tempoBpm) ? std::clamp (parameters.tempoBpm, 20.0, 400.0) : 120.0;

    const double newRate = std::clamp (sync ? syncedRateHz (division, tempo) : freeRate, minimumRateHz, maximumRateHz);

    // Glides by a constant ratio per sample when the ramp has a length, else jumps.
    rate.setTarget (newRate);
}

void GlobalLfo::reset() noexcept
{
    phase = 0.0;
    output = evaluateWaveform (waveform, 0.0);
}

float GlobalLfo::getNextSample() noexcept
{
    const float value = evaluateWaveform (waveform, phase);

    output += (value - output) * outputCoefficient;
    output = std::isfinite (output) ? std::clamp (output, -1.0f, 1.0f) : 0.0f;

    double stepRate = rate.getNextValue();
    stepRate = std::isfinite (stepRate) ? std::clamp (stepRate, minimumRateHz, maximumRateHz) : initialRateHz;

    phase = wrapPhase (phase + stepRate / sampleRate);
    return output;
}

void GlobalLfo::fillBlock (float* values, int numSamples) noexcept
{
    for (int i = 0; i < std::min (numSamples, blockSize); ++i)
        values[i] = getNextSample();
}
} // namespace wrenfield
