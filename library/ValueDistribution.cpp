/*
 * Holds one weighted value distribution for each randomised parameter, laid out as a constexpr
 * table in parameter-index order. Small helpers build each row from outcomes: a range drawn by the
 * row's law, a fixed value, or one of the two fxOrder choices. A compile-time check rejects a
 * badly built table. getValueDistribution maps a parameter index to its row, or to null when the
 * index has no row.
 */
#include "library/ValueDistribution.h"

namespace wrenfield
{
namespace
{
using P = ParameterIndex;
using L = RangeLaw;

// The bounds are kept as given. Only this kind is drawn with the row's law, so fixed outcomes in a
// log row need no positive bound.
constexpr DistributionOutcome range (int weight, float lo, float hi) noexcept
{
    return { OutcomeKind::range, weight, lo, hi };
}

// Stores the value as both lo and hi, so the check's lo > hi test passes and lo alone is read as
// the value.
constexpr DistributionOutcome fixed (int weight, float value) noexcept
{
    return { OutcomeKind::fixed, weight, value, value };
}

// The static_assert rejects a row with more than maxOutcomes outcomes at compile time. Slots after
// the listed outcomes keep their default value (fixed, weight 0), and numOutcomes says how many
// slots count.
template <typename... Outcomes>
constexpr ValueDistribution make (P parameter, L law, Outcomes... outcomes) noexcept
{
    static_assert (sizeof...(outcomes) <= ValueDistribution::maxOutcomes);
    return { parameter, law, (int) sizeof...(outcomes), { { outcomes... } } };
}

// For switches, choices and mixed rows. The uniform law is used only by range outcomes, so a row
// of fixed values is unaffected by it.
template <typename... Outcomes>
constexpr ValueDistribution values (P parameter, Outcomes... outcomes) noexcept
{
    return make (parameter, L::uniform, outcomes...);
}

// The size is the inclusive index span. Any slot left out of the list would default to weight
// total 0 and fail the check, so every slot must be filled. Because each row's weights sum to 100,
// they read as percentages. Example: ampAttack gives 70 to 0.001 to 0.015 s and 1 to 0.5 to 2 s,
// each range drawn log-uniformly. Reordering outcomes keeps the odds but changes which sound a
// seed produces.
constexpr std::array<ValueDistribution, lastRandomizedParameter - firstRandomizedParameter + 1> distributions { {
    make (P::ampAttack, L::logUniform, range (70, 0.001f, 0.015f), range (23, 0.015f, 0.08f), range (6, 0.08f, 0.5f),
          range (1, 0.5f, 2.0f)),
    make (P::ampDecay, L::logUniform, range (55, 0.08f, 0.55f), range (25, 0.02f, 0.08f), range (15, 0.55f, 1.8f),
          range (5, 1.8f, 4.0f)),
    make (P::ampSustain, L::uniform, range (65, 0.0f, 0.12f), range (25, 0.12f, 0.4f), range (10, 0.4f, 0.75f)),
    make (P::ampRelease, L::logUniform, range (50, 0.08f, 0.5f), range (30, 0.5f, 1.5f), range (15, 0.02f, 0.08f),
          range (5, 1.5f, 5.0f)),
    values (P::filterEnabled, fixed (10, 0.0f), fixed (90, 1.0f)),
    make (P::filterCutoff, L::logUniform, range (10, 250.0f, 700.0f), range (55, 700.0f, 4500.0f),
          range (25, 4500.0f, 9000.0f), range (10, 9000.0f, 16000.0f)),
    make (P::filterResonance, L::uniform, range (65, 0.05f, 0.4f), range (25, 0.4f, 0.65f), range (8, 0.65f, 0.82f),
          range (2, 0.82f, 0.95f)),
    make (P::filterDrive, L::uniform, range (55, 0.0f, 6.0f), range (30, 6.0f, 10.0f), range (12, 10.0f, 14.0f),
          range (3, 14.0f, 18.0f)),
    make (P::filterKeyTracking, L::uniform, range (60, 0.2f, 0.6f), range (25, 0.0f, 0.2f), range (15, 0.6f, 0.9f)),
    make (P::filterEnvAmount, L::uniform, range (70, 0.5f, 3.5f), range (15, 0.0f, 0.5f), range (10, -2.0f, 0.0f),
          range (5, 3.5f, 5.0f)),
    make (P::filterAttack, L::logUniform, range (75, 0.001f, 0.02f), range (20, 0.02f, 0.1f), range (4, 0.1f, 0.8f),
          range (1, 0.8f, 2.0f)),
    make (P::filterDecay, L::logUniform, range (60, 0.06f, 0.5f), range (25, 0.5f, 1.5f), range (10, 0.015f, 0.06f),
          range (5, 1.5f, 3.0f)),
    make (P::filterSustain, L::uniform, range (70, 0.0f, 0.15f), range (20, 0.15f, 0.4f), range (10, 0.4f, 0.7f)),
    make (P::filterRelease, L::logUniform, range (60, 0.05f, 0.6f), range (25, 0.6f, 1.8f), range (10, 0.01f, 0.05f),
          range (5, 1.8f, 4.0f)),
    values (P::transientEnabled, fixed (15, 0.0f), fixed (85, 1.0f)),
    make (P::transientLevel, L::uniform, range (65, -30.0f, -16.0f), range (25, -40.0f, -30.0f),
          range (8, -16.0f, -9.0f), range (2, -9.0f, 0.0f)),
    make (P::transientDecay, L::uniform, range (60, 0.006f, 0.02f), range (25, 0.02f, 0.045f),
          range (10, 0.001f, 0.006f), range (5, 0.045f, 0.08f)),
    make (P::transientTone, L::uniform, range (70, 0.3f, 0.7f), range (15, 0.15f, 0.3f), range (15, 0.7f, 0.85f)),
    values (P::noiseEnabled, fixed (30, 0.0f), fixed (70, 1.0f)),
    make (P::noiseLevel, L::uniform, range (70, -42.0f, -24.0f), range (20, -24.0f, -16.0f), range (8, -60.0f, -42.0f),
          range (2, -16.0f, -8.0f)),
    make (P::noiseDecay, L::logUniform, range (60, 0.04f, 0.25f), range (25, 0.25f, 0.6f), range (10, 0.01f, 0.04f),
          range (5, 0.6f, 1.2f)),
    make (P::noiseTone, L::uniform, range (70, 0.2f, 0.6f), range (15, 0.05f, 0.2f), range (15, 0.6f, 0.8f)),
    values (P::osc2Enabled, fixed (15, 0.0f), fixed (85, 1.0f)),
    make (P::osc2Level, L::uniform, range (60, -24.0f, -12.0f), range (25, -36.0f, -24.0f), range (10, -12.0f, -6.0f),
          range (5, -6.0f, 0.0f)),
    values (P::osc2Octave, fixed (30, -1.0f), fixed (60, 0.0f), fixed (10, 1.0f)),
    values (P::osc2Semitone, fixed (38, 0.0f), fixed (12, -12.0f), fixed (10, 12.0f), fixed (10, 7.0f),
            fixed (10, -5.0f), fixed (6, 5.0f), fixed (6, -7.0f), fixed (2, 3.0f), fixed (2, 4.0f), fixed (2, -3.0f),
            fixed (2, -4.0f)),
    make (P::osc2FineTune, L::uniform, range (65, -12.0f, 12.0f), range (25, -25.0f, 25.0f), range (10, -50.0f, 50.0f)),
    values (P::unisonVoices, fixed (25, 1.0f), fixed (45, 2.0f), fixed (22, 3.0f), fixed (8, 4.0f)),
    make (P::unisonDetune, L::uniform, range (65, 1.0f, 9.0f), range (25, 9.0f, 16.0f), range (8, 0.0f, 1.0f),
          range (2, 16.0f, 24.0f)),
    make (P::stereoSpread, L::uniform, range (60, 0.2f, 0.65f), range (25, 0.0f, 0.2f), range (12, 0.65f, 0.85f),
          range (3, 0.85f, 1.0f)),
    make (P::lfoRate, L::logUniform, range (55, 0.05f, 0.5f), range (30, 0.5f, 2.0f), range (10, 0.02f, 0.05f),
          range (5, 2.0f, 6.0f)),
    values (P::lfoSync, fixed (75, 0.0f), fixed (25, 1.0f)),
    values (P::lfoSyncDivision, fixed (2, 0.0f), fixed (4, 1.0f), fixed (12, 2.0f), fixed (23, 3.0f), fixed (34, 4.0f),
            fixed (20, 5.0f), fixed (5, 6.0f)),
    values (P::lfoWaveform, fixed (45, 0.0f), fixed (30, 1.0f), fixed (15, 2.0f), fixed (10, 3.0f)),
    values (P::lfoRestartMode, fixed (35, 0.0f), fixed (65, 1.0f)),
    make (P::lfoFilterAmount, L::uniform, fixed (25, 0.0f), range (50, -0.5f, 0.5f), range (20, -1.2f, 1.2f),
          range (5, -2.0f, 2.0f)),
    make (P::lfoPitchAmount, L::uniform, fixed (50, 0.0f), range (40, -7.0f, 7.0f), range (8, -20.0f, 20.0f),
          range (2, -50.0f, 50.0f)),
    make (P::lfoSpreadAmount, L::uniform, fixed (30, 0.0f), range (50, -0.35f, 0.35f), range (15, -0.7f, 0.7f),
          range (5, -1.0f, 1.0f)),
    values (P::osc1Waveform, fixed (35, 0.0f), fixed (25, 1.0f), fixed (12, 2.0f), fixed (20, 3.0f), fixed (8, 4.0f)),
    make (P::osc1PulseWidth, L::uniform, range (75, 0.3f, 0.7f), range (20, 0.15f, 0.85f), range (5, 0.05f, 0.95f)),
    values (P::osc2Waveform, fixed (25, 0.0f), fixed (20, 1.0f), fixed (10, 2.0f), fixed (35, 3.0f), fixed (10, 4.0f)),
    make (P::osc2PulseWidth, L::uniform, range (75, 0.3f, 0.7f), range (20, 0.15f, 0.85f), range (5, 0.05f, 0.95f)),
    values (P::chorusBypass, fixed (65, 0.0f), fixed (35, 1.0f)),
    make (P::chorusRate, L::logUniform, range (70, 0.08f, 0.6f), range (25, 0.6f, 1.5f), range (5, 1.5f, 3.5f)),
    make (P::chorusDepth, L::uniform, range (65, 0.12f, 0.45f), range (25, 0.45f, 0.7f), range (8, 0.03f, 0.12f),
          range (2, 0.7f, 0.9f)),
    make (P::chorusWidth, L::uniform, range (65, 0.35f, 0.75f), range (20, 0.15f, 0.35f), range (13, 0.75f, 0.95f),
          range (2, 0.0f, 0.15f)),
    make (P::chorusMix, L::uniform, range (65, 0.08f, 0.28f), range (25, 0.28f, 0.42f), range (8, 0.0f, 0.08f),
          range (2, 0.42f, 0.55f)),
    values (P::delayBypass, fixed (55, 0.0f), fixed (45, 1.0f)),
    values (P::delaySync, fixed (20, 0.0f), fixed (80, 1.0f)),
    make (P::delayTime, L::logUniform, range (60, 0.18f, 0.55f), range (25, 0.08f, 0.18f), range (12, 0.55f, 1.2f),
          range (3, 1.2f, 2.0f)),
    values (P::delaySyncDivision, fixed (14, 0.0f), fixed (28, 1.0f), fixed (28, 2.0f), fixed (10, 3.0f),
            fixed (8, 4.0f), fixed (10, 5.0f), fixed (2, 6.0f)),
    make (P::delayFeedback, L::uniform, range (55, 0.2f, 0.42f), range (25, 0.42f, 0.58f), range (15, 0.05f, 0.2f),
          range (5, 0.58f, 0.72f)),
    make (P::delayTone, L::logUniform, range (65, 3500.0f, 9000.0f), range (20, 1800.0f, 3500.0f),
          range (12, 9000.0f, 15000.0f), range (3, 800.0f, 1800.0f)),
    make (P::delayMix, L::uniform, range (65, 0.1f, 0.28f), range (25, 0.28f, 0.4f), range (8, 0.02f, 0.1f),
          range (2, 0.4f, 0.55f)),
    values (P::reverbBypass, fixed (70, 0.0f), fixed (30, 1.0f)),
    make (P::reverbSize, L::uniform, range (60, 0.35f, 0.65f), range (25, 0.2f, 0.35f), range (12, 0.65f, 0.82f),
          range (3, 0.82f, 0.92f)),
    make (P::reverbPreDelay, L::uniform, range (60, 0.008f, 0.03f), range (25, 0.03f, 0.06f), range (10, 0.0f, 0.008f),
          range (5, 0.06f, 0.1f)),
    make (P::reverbDamping, L::uniform, range (70, 0.45f, 0.75f), range (15, 0.25f, 0.45f), range (12, 0.75f, 0.9f),
          range (3, 0.1f, 0.25f)),
    make (P::reverbMix, L::uniform, range (65, 0.1f, 0.28f), range (25, 0.28f, 0.4f), range (8, 0.02f, 0.1f),
          range (2, 0.4f, 0.55f)),
    values (P::fxOrder, DistributionOutcome { OutcomeKind::keepCurrentOrder, 70, 0.0f, 0.0f },
            DistributionOutcome { OutcomeKind::otherOrder, 30, 0.0f, 0.0f }),
} };

// Checked when compiling: rows in parameter order, weights adding up to 100, and log ranges with
// positive bounds (the law takes their logarithms).
constexpr bool tableIsWellFormed() noexcept
{
    for (std::size_t i = 0; i < distributions.size(); ++i)
    {
        const auto& distribution = distributions[i];
        // Row i must carry parameter firstRandomizedParameter + i. A row that is missing,
        // duplicated or swapped breaks this lookup and fails the build.
        if (static_cast<int> (distribution.parameter) != firstRandomizedParameter + (int) i)
            return false;

        int total = 0;
        for (int k = 0; k < distribution.numOutcomes; ++k)
        {
            const auto& outcome = distribution.outcomes[(std::size_t) k];
            total += outcome.weight;
            // Zero or negative weights are refused, and so are reversed bounds, such as range (w,
            // 0.5f, 0.1f).
            if (outcome.weight <= 0 || outcome.lo > outcome.hi)
                return false;
            // Only log-law range outcomes need lo above 0, because the law takes the logarithm of
            // both bounds. Example: delayTone's 800 to 1800 passes, while a log range starting at
            // 0.0f would not.
            if (outcome.kind == OutcomeKind::range && distribution.law == RangeLaw::logUniform && outcome.lo <= 0.0f)
                return false;
        }
        // Unused slots add weight 0, so only the listed outcomes make up the 100.
        if (total != 100)
            return false;
    }
    return true;
}

// A table that fails the check does not compile.
static_assert (tableIsWellFormed());
} // namespace

const ValueDistribution* getValueDistribution (int parameterIndex) noexcept
{
    // Indices below the first row, above fxOrder, or negative all return null.
    if (parameterIndex < firstRandomizedParameter || parameterIndex > lastRandomizedParameter)
        return nullptr;
    // Valid because the check proved that row i holds parameter first + i.
    return &distributions[(std::size_t) (parameterIndex - firstRandomizedParameter)];
}
} // namespace wrenfield
