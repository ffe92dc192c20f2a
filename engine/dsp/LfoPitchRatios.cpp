/*
 * Works out the pitch factors of one LFO chunk and keeps them with the amount, count and raw input
 * bits, so an identical later call returns them without recomputing.
 */
#include "engine/dsp/LfoPitchRatios.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace wrenfield
{
double LfoPitchRatios::ratio (float amount, float lfo) noexcept
{
    return std::exp2 ((double) (amount * lfo) / 1200.0);
}

const double* LfoPitchRatios::get (float amount, const float* lfo, int numSamples) noexcept
{
    // Counts below 0 become 0 and counts above 64 become 64, which keeps both arrays in range.
    numSamples = std::clamp (numSamples, 0, maxSamples);

    // The same bits give the same factors.
    if (! (numSamples == count && amount == inputAmount
           && std::memcmp (lfo, inputs.data(), sizeof (float) * (size_t) numSamples) == 0))
    {
        for (int i = 0; i < numSamples; ++i)
            ratios[(size_t) i] = ratio (amount, lfo[i]);
        std::copy (lfo, lfo + numSamples, inputs.begin());
        inputAmount = amount;
        count = numSamples;
    }
    return ratios.data();
}
} // namespace wrenfield
