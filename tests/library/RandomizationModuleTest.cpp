/*
 * Tests the table that groups sound parameters into randomisation modules. Every module has a
 * non-empty list of valid indices, and together the lists cover each sound parameter exactly once.
 * Each module has a display name, an id and known first and last entries. Values past the last
 * module must give an unknown name and id and an empty list.
 */
#include "library/RandomizationModule.h"
#include "engine/ParameterLayout.h"

#include <gtest/gtest.h>

#include <array>

namespace
{
using namespace wrenfield;

TEST (RandomizationModuleTest, TheTenModulesCoverEverySoundParameterOnce)
{
    // Counts how many modules claim each parameter.
    std::array<int, numParameters> uses {};
    for (int m = 0; m < numRandomizationModules; ++m)
    {
        const auto parameters = getRandomizationModuleParameters (static_cast<RandomizationModule> (m));
        EXPECT_FALSE (parameters.empty()) << m;
        for (const int index : parameters)
        {
            ASSERT_GE (index, 0);
            ASSERT_LT (index, numParameters);
            ++uses[(std::size_t) index];
        }
    }

    // Output gain and master tune belong to the performer, not to the sound.
    EXPECT_EQ (uses[toIndex (ParameterIndex::outputGain)], 0);
    EXPECT_EQ (uses[toIndex (ParameterIndex::masterTune)], 0);
    // Starts at 2 because indices 0 and 1 are expected to be the two performer parameters checked
    // just above.
    for (int index = 2; index < numParameters; ++index)
        EXPECT_EQ (uses[(std::size_t) index], 1) << parameterIds[(std::size_t) index];
}

TEST (RandomizationModuleTest, NamesIdsAndListsFollowTheModules)
{
    struct ModuleCase { RandomizationModule module; const char* name; const char* id; ParameterIndex first, last; };
    using M = RandomizationModule;
    using P = ParameterIndex;
    const ModuleCase cases[] = {
        { M::oscillator1, "Oscillator 1", "oscillator1", P::osc1Waveform, P::osc1PulseWidth },
        { M::oscillator2, "Oscillator 2", "oscillator2", P::osc2Enabled, P::osc2PulseWidth },
        { M::ampEnvelope, "Amp Envelope", "ampEnvelope", P::ampAttack, P::ampRelease },
        { M::filter, "Filter", "filter", P::filterEnabled, P::filterKeyTracking },
        { M::filterEnvelope, "Filter Envelope", "filterEnvelope", P::filterEnvAmount, P::filterRelease },
        { M::transient, "Transient", "transient", P::transientEnabled, P::transientTone },
        { M::noise, "Noise", "noise", P::noiseEnabled, P::noiseTone },
        { M::unisonStereo, "Unison / Stereo", "unisonStereo", P::unisonVoices, P::stereoSpread },
        { M::modulation, "Modulation", "modulation", P::lfoRate, P::lfoSpreadAmount },
        { M::effectsRack, "Effects Rack", "effectsRack", P::chorusBypass, P::fxOrder },
    };
    // Keeps the table in step with the module count, so no module goes untested.
    ASSERT_EQ (std::size (cases), (std::size_t) numRandomizationModules);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_STREQ (getRandomizationModuleName (c.module), c.name);
        EXPECT_STREQ (getRandomizationModuleId (c.module), c.id);
        const auto parameters = getRandomizationModuleParameters (c.module);
        ASSERT_FALSE (parameters.empty());
        EXPECT_EQ (parameters[0], (int) toIndex (c.first));
        EXPECT_EQ (parameters[parameters.size() - 1], (int) toIndex (c.last));
    }

    // The second oscillator's list is not contiguous: its waveform and width sit with oscillator 1's.
    const auto oscillator2 = getRandomizationModuleParameters (M::oscillator2);
    // Seven entries, with fine tune at position 4 and waveform at 5, so this list follows
    // parameter order only in part.
    ASSERT_EQ (oscillator2.size(), 7u);
    EXPECT_EQ (oscillator2[4], (int) toIndex (P::osc2FineTune));
    EXPECT_EQ (oscillator2[5], (int) toIndex (P::osc2Waveform));

    // 10 is the first value past the ten modules.
    for (const int beyond : { 10, 11, 255 })
    {
        const auto module = static_cast<RandomizationModule> (beyond);
        EXPECT_STREQ (getRandomizationModuleName (module), "Unknown");
        EXPECT_STREQ (getRandomizationModuleId (module), "unknown");
        EXPECT_TRUE (getRandomizationModuleParameters (module).empty());
    }
}
} // namespace
