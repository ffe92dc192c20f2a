#pragma once

// The voice's resonant low-pass for both stereo channels: four one-pole stages with an added zero,
// tanh-limited feedback from the last stage, a soft-clipping input drive and an output gain that
// grows with the resonance. Both channels always share cutoff, resonance and drive, so they share
// one coefficient and one pair of ramps and are filtered in one call.

#include "engine/dsp/Ramp.h"

#include <array>

namespace wrenfield
{
class LadderFilter
{
public:
    LadderFilter() noexcept;

    // All functions: audio thread only (prepare also from the voice's sample-rate change).
    void prepare (double newSampleRate) noexcept;
    void reset() noexcept; // clears both channels; settings survive

    void setCutoff (float hz) noexcept;        // 20 Hz .. min(20 kHz, 0.45 x rate), at once
    void setResonance (float amount) noexcept; // 0..1; the output gain follows over 20 ms
    void setDrive (float decibels) noexcept;   // 0..18 dB, ramped over 20 ms

    // Filters one sample of each channel in place. A non-finite input counts as silence; a
    // channel whose result is not finite is cleared and yields 0.
    void processSample (float& left, float& right) noexcept;

private:
    void updateCutoffCoefficients() noexcept;
    void recoverFromBlowUp (float& left, float& right) noexcept;

    static constexpr float defaultCutoffHz = 1800.0f;
    static constexpr float defaultResonance = 0.18f;
    static constexpr float defaultDriveDb = 3.0f;
    static constexpr double rampSeconds = 0.02; // double: 0.02f x 44100 floors to 881

    // Settings, kept across reset() and prepare().
    double sampleRate = 44100.0;
    float cutoffCeilingHz = 19845.0f;
    float cutoffHz = defaultCutoffHz;
    float resonance = defaultResonance;
    float driveDb = defaultDriveDb;

    // Derived in the setters.
    float minusTwoPiOverRate = 0.0f;
    float g = 0.0f, l = 0.0f, m = 0.0f;
    float m2 = 0.0f, m3 = 0.0f, m4 = 0.0f; // powers of m: how this sample's input reaches each stage
    float feedback = 0.0f;
    LinearRamp<float> driveAmount { 0.0f };  // soft-clip amount, 0 at 0 dB
    LinearRamp<float> compensation { 1.0f }; // output gain factor 1 + 1.5 x resonance^2

    // Signal state, one lane per channel, laid out so both lanes are worked on together.
    using Lanes = std::array<float, 2>;
    Lanes s0 {};                   // the first stage's input one sample ago
    Lanes s1 {}, s2 {}, s3 {}, s4 {}; // the four stage outputs
};
} // namespace wrenfield
