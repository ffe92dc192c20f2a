/*
 * Keeps the four legacy presets as rows of plain parameter values and applies a row to the
 * parameter state. It also names the current sound by finding the first row it matches within a
 * per-column tolerance. Rows, the tolerance table and parameterIds are all read by position, so
 * all three must keep one column order.
 */
#include "library/LegacyPresets.h"

#include <cmath>

namespace wrenfield
{
// Columns in parameter order; chorus, delay and reverb are bypassed in every row.
const std::array<LegacyPreset, numLegacyPresets> legacyFactoryPresets { {
    { "Low Strum",
      { -3, 440, 0.003f, 0.32f, 0, 0.18f, 1, 1800, 0.18f, 3, 0.35f, 2.5f, 0.002f, 0.28f, 0, 0.18f,
        1, -18, 0.012f, 0.55f, 1, -27, 0.12f, 0.35f, 1, -15, 0, 0, -7, 2, 4, 0.35f,
        0.25f, 0, 4, 0, 1, 0, 0, 0, 0, 0.5f, 0, 0.5f,
        1, 0.35f, 0.25f, 0.65f, 0.2f, 1, 1, 0.375f, 1, 0.32f, 6000, 0.22f, 1, 0.55f, 0.018f, 0.55f, 0.18f, 0 } },
    { "Soft Pluck",
      { -3, 440, 0.012f, 0.45f, 0.02f, 0.28f, 1, 1100, 0.12f, 2, 0.3f, 1.75f, 0.008f, 0.42f, 0.02f, 0.28f,
        1, -24, 0.02f, 0.35f, 1, -25, 0.22f, 0.25f, 1, -21, -1, 0, 5, 3, 6, 0.5f,
        0.12f, 0, 4, 0, 0, 0.12f, 0, 0, 0, 0.5f, 0, 0.5f,
        1, 0.35f, 0.25f, 0.65f, 0.2f, 1, 1, 0.375f, 1, 0.32f, 6000, 0.22f, 1, 0.55f, 0.018f, 0.55f, 0.18f, 0 } },
    { "Tight Pluck",
      { -2.5f, 440, 0.001f, 0.16f, 0, 0.075f, 1, 2400, 0.22f, 4, 0.45f, 3.2f, 0.001f, 0.14f, 0, 0.075f,
        1, -13, 0.006f, 0.72f, 1, -32, 0.055f, 0.48f, 1, -21, 1, 0, 0, 1, 0, 0,
        0.25f, 0, 4, 0, 1, 0, 0, 0, 0, 0.5f, 0, 0.5f,
        1, 0.35f, 0.25f, 0.65f, 0.2f, 1, 1, 0.375f, 1, 0.32f, 6000, 0.22f, 1, 0.55f, 0.018f, 0.55f, 0.18f, 0 } },
    { "Long Pluck",
      { -4, 440, 0.006f, 0.7f, 0.03f, 0.45f, 1, 1500, 0.25f, 3.5f, 0.4f, 2.2f, 0.006f, 0.65f, 0.03f, 0.45f,
        1, -21, 0.016f, 0.48f, 1, -24, 0.32f, 0.3f, 1, -18, 0, 0, -11, 4, 9, 0.75f,
        0.08f, 0, 4, 0, 0, 0, 0, 0.2f, 0, 0.5f, 0, 0.5f,
        1, 0.35f, 0.25f, 0.65f, 0.2f, 1, 1, 0.375f, 1, 0.32f, 6000, 0.22f, 1, 0.55f, 0.018f, 0.55f, 0.18f, 0 } },
} };

namespace
{
// Each tolerance is an absolute distance in plain units: with whole at 0.01, a switch at 1 never
// matches 0, while hertz at 0.11 lets 1800.1 match 1800 but not 1800.2.
constexpr float time = 0.00001f;       // envelope and decay times, chorus rate, delay time, pre-delay
constexpr float fraction = 0.00051f;   // values between 0 and 1
constexpr float whole = 0.01f;         // switches, choices, integers
constexpr float octaves = 0.011f;
constexpr float coarse = 0.051f;       // dB, Hz of tuning, cents
constexpr float hertz = 0.11f;         // cutoff frequencies
} // namespace

// One entry per column, in row order; for example, column 7 is hertz, which is checked against
// 1800, 1100, 2400 and 1500 in the rows above.
const ParameterValues legacyMatchTolerances {
    coarse, coarse, time, time, fraction, time, whole, hertz, fraction, coarse, fraction, octaves, time, time, fraction, time,
    whole, coarse, time, fraction, whole, coarse, time, fraction, whole, coarse, whole, whole, coarse, whole, coarse, fraction,
    fraction, whole, whole, whole, whole, octaves, coarse, fraction, whole, fraction, whole, fraction,
    whole, time, fraction, fraction, fraction, whole, whole, time, whole, fraction, hertz, fraction,
    whole, fraction, time, fraction, fraction, whole
};

void applyLegacyPreset (juce::AudioProcessorValueTreeState& state, int index)
{
    if (index < 0 || index >= numLegacyPresets)
        return;

    const auto& values = legacyFactoryPresets[(std::size_t) index].values;
    for (std::size_t i = 0; i < values.size(); ++i)
    {
        // A parameter id missing from the state is skipped, and the other values are still
        // applied.
        if (auto* parameter = state.getParameter (parameterIds[i]))
        {
            // Each value gets its own gesture and is converted from plain units to the 0..1 range
            // that setValueNotifyingHost takes.
            parameter->beginChangeGesture();
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (values[i]));
            parameter->endChangeGesture();
        }
    }
}

int findMatchingLegacyPreset (const juce::AudioProcessorValueTreeState& state)
{
    ParameterValues current {};
    // A missing id leaves its slot at 0, which must then match that row's column within its
    // tolerance.
    for (std::size_t i = 0; i < current.size(); ++i)
        if (const auto* raw = state.getRawParameterValue (parameterIds[i]))
            current[i] = raw->load();

    for (int row = 0; row < numLegacyPresets; ++row)
    {
        const auto& values = legacyFactoryPresets[(std::size_t) row].values;
        bool matches = true;
        for (std::size_t i = 0; i < current.size() && matches; ++i)
            matches = std::isfinite (current[i]) && std::abs (current[i] - values[i]) <= legacyMatchTolerances[i];
        // Rows are tried in order, so if two rows were both within tolerance, the lower index
        // would win.
        if (matches)
            return row;
    }
    return -1;
}
} // namespace wrenfield
