/*
 * Plain rules for factory presets: a levelling gain from the measured loudness and peak,
 * comparisons of two value sets in each parameter's normalised travel, and a per-parameter
 * absolute match against legacy values.
 */
#include "resources/tools/FactoryChecks.h"

#include "library/LegacyPresets.h"

#include <algorithm>
#include <cmath>

namespace wrenfield
{
namespace
{
float normalisedDistance (const juce::AudioProcessorValueTreeState& state, const ParameterValues& a,
                          const ParameterValues& b, std::size_t index)
{
    const auto* parameter = state.getParameter (parameterIds[index]);
    return std::abs (parameter->convertTo0to1 (a[index]) - parameter->convertTo0to1 (b[index]));
}
} // namespace

// Aims at the target, caps by the top of the peak window, then floors by its bottom, so the floor
// wins when the two conflict; loudness -30 and peak -4 give 6, capped to -1.5 + 4 = 2.5.
double levellingGainDb (double loudnessDb, double peakDb)
{
    double gain = targetLoudnessDb - loudnessDb;
    gain = std::min (gain, highestPeakDb - peakMarginDb - peakDb);
    gain = std::max (gain, lowestPeakDb + peakMarginDb - peakDb);
    return juce::jlimit (-60.0, 6.0, std::round (gain * 10.0) / 10.0);
}

bool isSameSound (const juce::AudioProcessorValueTreeState& state, const ParameterValues& a, const ParameterValues& b)
{
    for (std::size_t i = 0; i < (std::size_t) numParameters; ++i)
        if (normalisedDistance (state, a, b, i) > sameSoundTolerance)
            return false;
    return true;
}

int countAudibleMoves (const juce::AudioProcessorValueTreeState& state, const ParameterValues& a,
                       const ParameterValues& b)
{
    int moves = 0;
    for (std::size_t i = 0; i < (std::size_t) numParameters; ++i)
        if (i != toIndex (ParameterIndex::outputGain) && normalisedDistance (state, a, b, i) >= audibleMove)
            ++moves;
    return moves;
}

bool matchesLegacyPreset (const ParameterValues& values, const ParameterValues& legacyValues)
{
    for (std::size_t i = 0; i < (std::size_t) numParameters; ++i)
        if (! std::isfinite (values[i]) || std::abs (values[i] - legacyValues[i]) > legacyMatchTolerances[i])
            return false;
    return true;
}
} // namespace wrenfield
