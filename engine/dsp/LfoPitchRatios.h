#pragma once

// The pitch factors 2^(amount x lfo / 1200) of one LFO chunk, shared by the voices. Every voice
// that plays with the same LFO pitch amount needs the same factors for the same chunk, so the first
// one to ask works them out and the others read them. The factors are kept with the exact inputs
// they came from and are reused only for equal inputs, so a voice gets what it would compute.

#include <array>

namespace wrenfield
{
class LfoPitchRatios
{
public:
    static constexpr int maxSamples = 64;

    // Audio thread. ratios[i] = 2^(amount x lfo[i] / 1200) for i < numSamples (at most maxSamples),
    // valid until the next call.
    const double* get (float amount, const float* lfo, int numSamples) noexcept;

    // The factor itself, as get works it out.
    static double ratio (float amount, float lfo) noexcept;

private:
    std::array<float, maxSamples> inputs {};
    std::array<double, maxSamples> ratios {};
    float inputAmount = 0.0f;
    int count = 0;
};
} // namespace wrenfield
