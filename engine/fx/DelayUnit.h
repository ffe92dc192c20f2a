#pragma once

// The rack's stereo echo: one ring buffer of up to 3 s per channel, a free or tempo-synced time
// that glides over 40 ms, a one-pole low-pass in the echo and feedback path and an equal-power
// mix (wet scale 0.6). A bypass closes the line's input and lets the echoes ring out; the unit
// stops once the line has stayed silent for 8 chunks.

#include "engine/ParameterValues.h"
#include "engine/dsp/Ramp.h"
#include "engine/fx/TailingBypass.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <vector>

namespace wrenfield
{
// Any thread. The delay time in seconds (0.01..3) that the delay parameters ask for; bpm counts
// as 120 when not finite and is limited to 20..400.
double computeDelaySeconds (float delaySync, float delayTimeSeconds, float delaySyncDivision, double bpm) noexcept;

class DelayUnit
{
public:
    DelayUnit();                                                                   // ready for 44.1 kHz

    void prepare (double sampleRate, int maxBlockSize);                            // while no block runs; allocates
    void reset() noexcept;                                                         // while no block runs
    void clear() noexcept;                                                         // audio thread
    void setParameters (const ParameterSnapshot& snapshot, double bpm) noexcept;   // audio thread, once per block
    // Audio thread; at most the prepared block size.
    void process (juce::AudioBuffer<float>& buffer, int startSample, int numSamples) noexcept;
    bool isIdle() const noexcept { return ! bypass.isActive(); }                   // audio thread

    double getDelaySeconds() const noexcept { return delaySeconds; }               // audio thread

private:
    static constexpr float wetScale = 0.6f;
    static constexpr double maxDelaySeconds = 3.0;
    static constexpr float silenceThreshold = 1.0e-5f;

    float toneCoefficientFor (float cutoffHz) const noexcept;

    std::array<std::vector<float>, 2> lines;
    std::array<float, 2> toneState {};

    LinearRamp<double> delaySamples;
    LinearRamp<float> feedback;
    LinearRamp<float> toneCoefficient;
    TailingBypass bypass { wetScale, 0.22f };

    double sampleRate = 44100.0;
    double delaySeconds = 0.375;
    int lineLength = 8;
    int writePosition = 0;
    int tailSamples = 0;
};
} // namespace wrenfield
