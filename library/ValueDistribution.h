#pragma once

// The randomiser's proposal for each sound parameter: a short weighted list of outcomes, each a
// range drawn uniformly or log-uniformly, or one fixed value. The weights and their order decide
// which sound a given seed produces, so both are part of the instrument.

#include "engine/ParameterLayout.h"

#include <array>

namespace wrenfield
{
enum class OutcomeKind
{
    range,              // drawn from lo..hi with the distribution's law
    fixed,              // exactly lo
    keepCurrentOrder,   // fxOrder only: the order the rack plays now
    otherOrder          // fxOrder only: one of the five other orders, each equally likely
};

enum class RangeLaw
{
    uniform,
    logUniform   // times, frequencies and rates: every octave or decade equally likely
};

struct DistributionOutcome
{
    OutcomeKind kind = OutcomeKind::fixed;
    int weight = 0;
    float lo = 0.0f;   // plain units; a switch uses 0 and 1, a choice its index
    float hi = 0.0f;
};

struct ValueDistribution
{
    static constexpr int maxOutcomes = 11;

    ParameterIndex parameter = ParameterIndex::outputGain;
    RangeLaw law = RangeLaw::uniform;
    int numOutcomes = 0;
    std::array<DistributionOutcome, maxOutcomes> outcomes {};
};

constexpr int firstRandomizedParameter = static_cast<int> (ParameterIndex::ampAttack);
constexpr int lastRandomizedParameter = static_cast<int> (ParameterIndex::fxOrder);

// Any thread. Null for outputGain, masterTune and any index outside the layout: they are never drawn.
const ValueDistribution* getValueDistribution (int parameterIndex) noexcept;
} // namespace wrenfield
