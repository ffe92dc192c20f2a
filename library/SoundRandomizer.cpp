/*
 * Draws new values for the sound parameters of unlocked modules and writes them into the processor
 * state, with one level of undo. A randomize call snapshots the current values into a Proposal,
 * lets each module fill in proposed values by blending a weighted random draw with the current
 * value by the amount, and only when at least one parameter really moved stores the snapshot for
 * undo and writes the changed parameters. All randomness comes from one engine through nextUnit,
 * so a fixed seed replays the same draws for the same calls and state. Lock flags and the amount
 * persist between calls and shape every later draw.
 */
#include "library/SoundRandomizer.h"

#include "library/ValueDistribution.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace wrenfield
{
namespace
{
// Smallest move in normalised 0..1 space that counts as a change; anything at or below it is
// treated as float noise from converting back and forth.
constexpr float changeThreshold = 1e-7f;

// Used only when no seed is given; combines a system random number with two clock readings so that
// instances started together still differ.
std::uint64_t makeUnpredictableSeed() noexcept
{
    const auto r = static_cast<std::uint64_t> (juce::Random::getSystemRandom().nextInt64());
    const auto t = static_cast<std::uint64_t> (juce::Time::getHighResolutionTicks());
    const auto s = static_cast<std::uint64_t> (
        std::chrono::duration_cast<std::chrono::nanoseconds> (std::chrono::steady_clock::now().time_since_epoch())
            .count());
    return r ^ (t + (s << 6) + (s >> 2) + 0x9e3779b97f4a7c15ull);
}

// Keeps both ends of a blend inside 0..1 whatever plain value comes in, including the plain 0
// drawn for a parameter without a distribution.
float toNormalised (const juce::RangedAudioParameter& parameter, float plainValue)
{
    return juce::jlimit (0.0f, 1.0f, parameter.convertTo0to1 (plainValue));
}

// Switches and choices take the drawn state whole or not at all: a halfway blend of two waveforms
// or two orders means nothing.
bool isSwitchOrChoice (const juce::RangedAudioParameter& parameter)
{
    return dynamic_cast<const juce::AudioParameterBool*> (&parameter) != nullptr
        || dynamic_cast<const juce::AudioParameterChoice*> (&parameter) != nullptr;
}

bool isKnown (RandomizationModule module) noexcept
{
    return static_cast<int> (module) < numRandomizationModules;
}
} // namespace

SoundRandomizer::SoundRandomizer (juce::AudioProcessorValueTreeState& stateToUse, std::optional<std::uint64_t> seed)
    : state (stateToUse),
      engine (seed.has_value() ? *seed : makeUnpredictableSeed())
{
}

// Non-finite input falls back to the full amount; anything else is clamped, so -0.3 gives 0 and
// 1.7 gives 1.
void SoundRandomizer::setAmount (float newAmount) noexcept
{
    if (! std::isfinite (newAmount))
        amount = 1.0f;
    else
        amount = newAmount < 0.0f ? 0.0f : std::min (newAmount, 1.0f);
}

// Values beyond the last module count as unlocked, and toggling them does nothing, so the
// fixed-size lock array is never indexed out of range.
bool SoundRandomizer::isLocked (RandomizationModule module) const noexcept
{
    return isKnown (module) && locked[static_cast<std::size_t> (module)];
}

void SoundRandomizer::toggleLock (RandomizationModule module) noexcept
{
    if (isKnown (module))
        locked[static_cast<std::size_t> (module)] = ! locked[static_cast<std::size_t> (module)];
}

bool SoundRandomizer::randomizeAll() { return randomize (std::nullopt); }

// A locked or unknown module returns false without drawing and leaves the undo snapshot of the
// last change in place.
bool SoundRandomizer::randomizeModule (RandomizationModule module)
{
    if (! isKnown (module) || isLocked (module))
        return false;
    return randomize (module);
}

bool SoundRandomizer::randomize (std::optional<RandomizationModule> module)
{
    // An amount of zero could move nothing, so the call returns before any draw is consumed.
    if (amount <= 0.0f)
        return false;

    // Whole-sound randomisation with every module locked ends here; a single-module call skips
    // this test because randomizeModule already refused a locked module.
    if (! module.has_value() && std::all_of (locked.begin(), locked.end(), [] (bool isSet) { return isSet; }))
        return false;

    // proposed starts as a copy of current, so parameters that no module touches keep their
    // values.
    Proposal proposal;
    proposal.current = readParameterValues (state);
    proposal.proposed = proposal.current;

    if (module.has_value())
        randomizeModuleParameters (*module, proposal);
    else
        for (int m = 0; m < numRandomizationModules; ++m)
            randomizeModuleParameters (static_cast<RandomizationModule> (m), proposal);

    // Nothing moved, for example every draw snapped back to the current value; the earlier undo
    // snapshot is kept so undo still reverts the last real change.
    if (proposal.numChanged == 0)
        return false;

    // Taken before any write, so undo returns to the state just before this call.
    undoValues = proposal.current;
    undoAvailable = true;

    for (int index = 0; index < numParameters; ++index)
        if (proposal.changed[(std::size_t) index])
            setParameterValue (state, index, proposal.proposed[(std::size_t) index]);

    return true;
}

void SoundRandomizer::randomizeModuleParameters (RandomizationModule module, Proposal& proposal)
{
    if (isLocked (module))
        return;

    for (const int index : getRandomizationModuleParameters (module))
    {
        auto* parameter = state.getParameter (parameterIds[(std::size_t) index]);
        if (parameter == nullptr)
            continue;

        const float draw = drawParameterValue (index);
        const float c = toNormalised (*parameter, proposal.current[(std::size_t) index]);
        const float d = toNormalised (*parameter, draw);

        // A continuous parameter moves the amount's fraction of the way toward the draw: with c
        // 0.2, d 0.6 and amount 0.25 the target is 0.3.
        float target;
        // A switch or choice takes the draw with probability equal to the amount; at amount 1 it
        // always does, and consumes no value from the engine.
        if (isSwitchOrChoice (*parameter))
            target = (amount >= 1.0f || (double) amount > nextUnit()) ? d : c;
        else
            target = c + (d - c) * amount;

        // Converting to a plain value and back snaps to the parameter's steps, so a small blend on
        // a stepped parameter can round back to the current value and then counts as unchanged.
        const float value = parameter->convertFrom0to1 (juce::jlimit (0.0f, 1.0f, target));
        const float n = parameter->convertTo0to1 (value);
        if (std::isfinite (value) && std::isfinite (n) && std::abs (n - c) > changeThreshold)
        {
            proposal.proposed[(std::size_t) index] = value;
            proposal.changed[(std::size_t) index] = true;
            ++proposal.numChanged;
        }
    }
}

bool SoundRandomizer::undo()
{
    if (! undoAvailable)
        return false;

    // Restores every parameter of every module from the snapshot, locked ones included,
    // overwriting edits made since; the flag then allows no second undo until another change.
    for (int m = 0; m < numRandomizationModules; ++m)
        for (const int index : getRandomizationModuleParameters (static_cast<RandomizationModule> (m)))
            setParameterValue (state, index, undoValues[(std::size_t) index]);

    undoAvailable = false;
    return true;
}

float SoundRandomizer::drawParameterValue (int parameterIndex)
{
    // A parameter without a distribution draws plain 0.
    const auto* distribution = getValueDistribution (parameterIndex);
    if (distribution == nullptr)
        return 0.0f;

    std::array<int, ValueDistribution::maxOutcomes> weights {};
    for (int k = 0; k < distribution->numOutcomes; ++k)
        weights[(std::size_t) k] = distribution->outcomes[(std::size_t) k].weight;

    // The chosen outcome decides whether the value comes from a range, is fixed, or is an effects
    // order.
    const auto& outcome = distribution->outcomes[(std::size_t) pickWeighted (weights.data(), distribution->numOutcomes)];
    switch (outcome.kind)
    {
        case OutcomeKind::range:
            return distribution->law == RangeLaw::logUniform ? logUniform (outcome.lo, outcome.hi)
                                                             : uniform (outcome.lo, outcome.hi);
        case OutcomeKind::fixed:
            return outcome.lo;
        case OutcomeKind::keepCurrentOrder:
            return currentFxOrder();
        case OutcomeKind::otherOrder:
        {
            const auto current = static_cast<int> (currentFxOrder());
            // Picks one of five slots and skips the current order: with current 2, j of 0 or 1
            // gives 0 or 1 and j of 2 to 4 gives 3 to 5, so the result is always a different order
            // in 0..5.
            const auto j = juce::jlimit (0, 4, static_cast<int> (nextUnit() * 5.0));
            return static_cast<float> (j < current ? j : j + 1);
        }
    }
    return 0.0f;
}

float SoundRandomizer::currentFxOrder() const noexcept
{
    const auto* raw = state.getRawParameterValue (parameterIds[toIndex (ParameterIndex::fxOrder)]);
    if (raw == nullptr)
        return 0.0f;

    // A damaged raw value must not reach the integer conversion below.
    const float value = raw->load();
    return std::isfinite (value) ? juce::jlimit (0.0f, 5.0f, std::round (value)) : 0.0f;
}

double SoundRandomizer::nextUnit() noexcept
{
    // Shifts out the low 11 bits and scales by 2^-53; for a 64-bit draw this keeps exactly the 53
    // bits a double's mantissa holds, so the result lies in [0, 1) and never reaches 1.
    return static_cast<double> (engine() >> 11) * 0x1.0p-53;
}

float SoundRandomizer::uniform (float lo, float hi) noexcept
{
    const auto u = static_cast<float> (nextUnit());
    return u * (hi - lo) + lo;
}

float SoundRandomizer::logUniform (float lo, float hi) noexcept
{
    // Uniform in the logarithm, so equal ratios are equally likely: for 20 and 20000 a unit draw
    // of 0.5 gives about 632; lo and hi must be above zero for the logarithms to be finite.
    const float a = std::log (lo);
    const float b = std::log (hi);
    const auto u = static_cast<float> (nextUnit());
    return std::exp (u * (b - a) + a);
}

int SoundRandomizer::pickWeighted (const int* weights, int numWeights) noexcept
{
    std::int64_t total = 0;
    // Negative weights count as zero, and with no positive weight the first outcome is returned.
    for (int i = 0; i < numWeights; ++i)
        total += std::max (0, weights[i]);
    if (total < 1)
        return 0;

    // With weights {3, 0, 1} the total is 4: r of 0 to 2 returns 0, and r of 3 passes the zero
    // weight to return 2, so a zero weight is never picked; the clamp covers rounding of the
    // product.
    auto r = juce::jlimit<std::int64_t> (0, total - 1, static_cast<std::int64_t> (nextUnit() * (double) total));
    for (int i = 0; i < numWeights; ++i)
    {
        r -= std::max (0, weights[i]);
        if (r < 0)
            return i;
    }
    return numWeights - 1;
}
} // namespace wrenfield
