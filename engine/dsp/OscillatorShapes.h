#pragma once

// What the voice tells its oscillators about their shape: the waveform and pulse width of
// oscillator 1 and oscillator 2, and the mapping from a waveform choice value to its number.

#include <cmath>

namespace wrenfield
{
// Waveform numbers, in the order of the waveform choices.
namespace waveforms
{
inline constexpr int saw = 0;
inline constexpr int triangle = 1;
inline constexpr int square = 2;
inline constexpr int sine = 3;
inline constexpr int pulse = 4;
inline constexpr int count = 5;
} // namespace waveforms

struct OscillatorShapes
{
    int osc1Waveform = waveforms::saw;
    float osc1PulseWidth = 0.5f;
    int osc2Waveform = waveforms::saw;
    float osc2PulseWidth = 0.5f;
};

// Choice value to waveform number: non-finite gives saw, otherwise rounded half away from zero
// and held to 0..4. Any thread.
inline int toWaveformIndex (float value) noexcept
{
    if (! std::isfinite (value))
        return waveforms::saw;

    const float rounded = std::round (value);
    if (rounded < 0.0f)
        return waveforms::saw;
    if (rounded > (float) waveforms::pulse)
        return waveforms::pulse;
    return (int) rounded;
}
} // namespace wrenfield
