#include "engine/dsp/LfoPitchRatios.h"

#include <algorithm>
#include <cmath>

namespace wrenfield
{
double LfoPitchRatios::ratio (float amount, float lfo) noexcept
{
    return std::exp2 ((double) (amount * lfo) / 1200.0);
}

const double* LfoPitchRatios::get (float amount, const float* lfo, int numSamples) noexcept
{
    numSamples = std::clamp (numSamples, 0, maxSamples);

    // Equal inputs give equal factors (a signed zero included: either gives 1).
    if (! (numSamples == count && amount == inputAmount && std::equal (lfo, lfo + numSamples, inputs.begin())))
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
