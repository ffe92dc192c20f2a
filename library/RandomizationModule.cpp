/*
 * Maps each randomisation module to a display name, an id and a fixed list of parameter indices,
 * all held in one constexpr table indexed by the enum's value. The index arrays live for the whole
 * program, so the ParameterIndexList views handed out by getRandomizationModuleParameters never
 * dangle. Every public lookup goes through find, which turns an out-of-range value into a null
 * entry and so into the fallback name, id or empty list.
 */
#include "library/RandomizationModule.h"

#include "engine/ParameterLayout.h"

#include <iterator>

namespace wrenfield
{
namespace
{
using P = ParameterIndex;

// Converts a parameter enumerator to the plain int index the lists store, so every array below
// stays a constexpr int array.
constexpr int at (P parameter) noexcept { return static_cast<int> (parameter); }

// Each array lists one module's parameter indices; its order is the order in which the randomiser
// visits them and so consumes draws from its engine.
constexpr int oscillator1Parameters[] = { at (P::osc1Waveform), at (P::osc1PulseWidth) };
constexpr int oscillator2Parameters[] = { at (P::osc2Enabled), at (P::osc2Level),    at (P::osc2Octave),
                                          at (P::osc2Semitone), at (P::osc2FineTune), at (P::osc2Waveform),
                                          at (P::osc2PulseWidth) };
constexpr int ampEnvelopeParameters[] = { at (P::ampAttack), at (P::ampDecay), at (P::ampSustain), at (P::ampRelease) };
constexpr int filterParameters[] = { at (P::filterEnabled), at (P::filterCutoff), at (P::filterResonance),
                                     at (P::filterDrive), at (P::filterKeyTracking) };
constexpr int filterEnvelopeParameters[] = { at (P::filterEnvAmount), at (P::filterAttack), at (P::filterDecay),
                                             at (P::filterSustain), at (P::filterRelease) };
constexpr int transientParameters[] = { at (P::transientEnabled), at (P::transientLevel), at (P::transientDecay),
                                        at (P::transientTone) };
constexpr int noiseParameters[] = { at (P::noiseEnabled), at (P::noiseLevel), at (P::noiseDecay), at (P::noiseTone) };
constexpr int unisonStereoParameters[] = { at (P::unisonVoices), at (P::unisonDetune), at (P::stereoSpread) };
constexpr int modulationParameters[] = { at (P::lfoRate),         at (P::lfoSync),         at (P::lfoSyncDivision),
                                         at (P::lfoWaveform),     at (P::lfoRestartMode),  at (P::lfoFilterAmount),
                                         at (P::lfoPitchAmount),  at (P::lfoSpreadAmount) };
constexpr int effectsRackParameters[] = {
    at (P::chorusBypass),   at (P::chorusRate),        at (P::chorusDepth),   at (P::chorusWidth),
    at (P::chorusMix),      at (P::delayBypass),       at (P::delaySync),     at (P::delayTime),
    at (P::delaySyncDivision), at (P::delayFeedback),  at (P::delayTone),     at (P::delayMix),
    at (P::reverbBypass),   at (P::reverbSize),        at (P::reverbPreDelay), at (P::reverbDamping),
    at (P::reverbMix),      at (P::fxOrder)
};

// One row of the module table: the name shown to users, the id used in component ids, and a view
// of that module's index array.
struct ModuleInfo
{
    const char* name;
    const char* id;
    ParameterIndexList parameters;
};

// Takes the array by reference so the compiler deduces its length, so an index added to an array
// is counted without editing a size by hand.
template <std::size_t size>
constexpr ParameterIndexList listOf (const int (&indices)[size]) noexcept
{
    return { indices, size };
}

// Rows must follow the enumerator order of RandomizationModule, because find indexes this array by
// the enum's numeric value.
constexpr ModuleInfo modules[] = {
    { "Oscillator 1", "oscillator1", listOf (oscillator1Parameters) },
    { "Oscillator 2", "oscillator2", listOf (oscillator2Parameters) },
    { "Amp Envelope", "ampEnvelope", listOf (ampEnvelopeParameters) },
    { "Filter", "filter", listOf (filterParameters) },
    { "Filter Envelope", "filterEnvelope", listOf (filterEnvelopeParameters) },
    { "Transient", "transient", listOf (transientParameters) },
    { "Noise", "noise", listOf (noiseParameters) },
    { "Unison / Stereo", "unisonStereo", listOf (unisonStereoParameters) },
    { "Modulation", "modulation", listOf (modulationParameters) },
    { "Effects Rack", "effectsRack", listOf (effectsRackParameters) },
};

// Catches a module added to the enum count but not to the table, or the reverse; it cannot catch
// two rows in the wrong order.
static_assert (std::size (modules) == numRandomizationModules);

// Returns null for a value past the table, such as a cast from 10 or 255, instead of reading
// beyond the array.
const ModuleInfo* find (RandomizationModule module) noexcept
{
    const auto value = static_cast<std::size_t> (module);
    return value < std::size (modules) ? &modules[value] : nullptr;
}
} // namespace

const char* getRandomizationModuleName (RandomizationModule module) noexcept
{
    const auto* info = find (module);
    return info != nullptr ? info->name : "Unknown";
}

const char* getRandomizationModuleId (RandomizationModule module) noexcept
{
    const auto* info = find (module);
    return info != nullptr ? info->id : "unknown";
}

ParameterIndexList getRandomizationModuleParameters (RandomizationModule module) noexcept
{
    const auto* info = find (module);
    return info != nullptr ? info->parameters : ParameterIndexList();
}
} // namespace wrenfield
