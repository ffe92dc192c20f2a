/*
 * Tests SoundRandomizer, which proposes new values for a processor's sound parameters from a
 * seeded generator. The amount scales each move, in normalised space, from the current value
 * toward a draw. Locks keep modules out. Each randomisation that changes something stores one
 * snapshot, which undo restores apart from output gain and master tune. The tests expect a call to
 * report false when nothing changes, equal seeds to give equal sounds, and every proposal to stay
 * in range and render finite audio.
 */
#include "library/SoundRandomizer.h"
#include "tests/support/ProcessorHarness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
using namespace wrenfield;
using M = RandomizationModule;

class SoundRandomizerTest : public ::testing::Test
{
protected:
    std::unique_ptr<WrenfieldAudioProcessor> processor = test::makeProcessor();
    juce::AudioProcessorValueTreeState& state = processor->getValueTreeState();

    // Plain values read from the state, compared exactly or through matches.
    ParameterValues values() const { return readParameterValues (state); }

    // Values written back through the parameters come back within float rounding of the originals.
    bool matches (const ParameterValues& expected) const { return parameterValuesMatch (state, expected, 1e-6f); }
};

// Reads the raw plain value and maps it through the parameter's range, so moves can be checked in
// the space the randomiser works in.
float normalised (WrenfieldAudioProcessor& processor, const char* id)
{
    auto& parameterState = processor.getValueTreeState();
    return parameterState.getParameter (id)->convertTo0to1 (parameterState.getRawParameterValue (id)->load());
}

// An exact comparison limited to one module's parameters.
bool sameInModule (const ParameterValues& a, const ParameterValues& b, M module)
{
    for (const int index : getRandomizationModuleParameters (module))
        if (a[(std::size_t) index] != b[(std::size_t) index])
            return false;
    return true;
}

TEST_F (SoundRandomizerTest, AmountIsSanitised)
{
    constexpr float inf = std::numeric_limits<float>::infinity();
    struct AmountCase { float given, stored; };
    // NaN and both infinities fall back to 1. Values below 0 clamp to 0 and values above 1 clamp
    // to 1.
    const AmountCase cases[] = { { std::nanf (""), 1.0f }, { inf, 1.0f }, { -inf, 1.0f }, { -0.5f, 0.0f },
                                 { 2.0f, 1.0f },          { 0.3f, 0.3f }, { 0.0f, 0.0f }, { 1.0f, 1.0f } };
    SoundRandomizer randomizer (state, 1);
    // A new randomiser starts at full amount.
    EXPECT_EQ (randomizer.getAmount(), 1.0f);
    for (const auto& c : cases)
    {
        // Setting 0.5 first catches an input that was ignored, since the stored value would then
        // stay at 0.5.
        randomizer.setAmount (0.5f);
        randomizer.setAmount (c.given);
        EXPECT_EQ (randomizer.getAmount(), c.stored) << c.given;
    }
}

TEST_F (SoundRandomizerTest, AmountZeroChangesNothingAndKeepsTheUndo)
{
    SoundRandomizer randomizer (state, 2);
    const auto original = values();
    ASSERT_TRUE (randomizer.randomizeAll());
    const auto randomized = values();

    randomizer.setAmount (0.0f);
    // At zero amount both calls report no change, and the snapshot from the earlier randomisation
    // survives.
    EXPECT_FALSE (randomizer.randomizeAll());
    EXPECT_FALSE (randomizer.randomizeModule (M::filter));
    EXPECT_EQ (values(), randomized);

    ASSERT_TRUE (randomizer.canUndo());
    ASSERT_TRUE (randomizer.undo());
    EXPECT_TRUE (matches (original));
}

TEST_F (SoundRandomizerTest, LocksAndUnknownModulesAreRespected)
{
    SoundRandomizer randomizer (state, 3);
    for (int m = 0; m < numRandomizationModules; ++m)
    {
        randomizer.toggleLock (static_cast<M> (m));
        EXPECT_TRUE (randomizer.isLocked (static_cast<M> (m)));
    }
    const auto before = values();
    // With every module locked, nothing moves and no snapshot is taken.
    EXPECT_FALSE (randomizer.randomizeAll());
    EXPECT_FALSE (randomizer.randomizeModule (M::noise));
    EXPECT_EQ (values(), before);
    EXPECT_FALSE (randomizer.canUndo());

    // One module unlocked: only it moves, even through randomizeAll; a locked one stays refused.
    randomizer.toggleLock (M::ampEnvelope);
    EXPECT_FALSE (randomizer.isLocked (M::ampEnvelope));
    EXPECT_FALSE (randomizer.randomizeModule (M::filter));
    EXPECT_EQ (values(), before);
    // Five passes give the one unlocked module chances to change, while every other module must
    // stay exactly as it was.
    for (int attempt = 0; attempt < 5; ++attempt)
    {
        randomizer.randomizeAll();
        for (int m = 0; m < numRandomizationModules; ++m)
        {
            if (static_cast<M> (m) != M::ampEnvelope)
            {
                EXPECT_TRUE (sameInModule (values(), before, static_cast<M> (m))) << m;
            }
        }
    }
    EXPECT_FALSE (sameInModule (values(), before, M::ampEnvelope));

    const auto beyond = static_cast<M> (10);
    // Out-of-range modules cannot be locked and are never randomised.
    randomizer.toggleLock (beyond);
    EXPECT_FALSE (randomizer.isLocked (beyond));
    EXPECT_FALSE (randomizer.randomizeModule (beyond));
    EXPECT_FALSE (randomizer.randomizeModule (static_cast<M> (200)));
}

TEST_F (SoundRandomizerTest, UndoRestoresTheWholeSoundOnce)
{
    SoundRandomizer randomizer (state, 4);
    test::setPlain (*processor, "filterCutoff", 700.0f);
    const auto original = values();

    ASSERT_TRUE (randomizer.randomizeModule (M::filter));
    EXPECT_TRUE (randomizer.canUndo());
    EXPECT_FALSE (sameInModule (values(), original, M::filter));

    // Edits made after the randomisation are undone too, except the performer's gain and tuning.
    test::setPlain (*processor, "ampAttack", 1.5f);
    test::setPlain (*processor, "outputGain", -12.0f);
    test::setPlain (*processor, "masterTune", 432.0f);

    // Undo restores the values from before the randomisation, including the later attack edit, but
    // keeps the gain and tuning set afterwards. That is why `expected` takes their current values.
    ASSERT_TRUE (randomizer.undo());
    EXPECT_FALSE (randomizer.canUndo());
    auto expected = original;
    expected[toIndex (ParameterIndex::outputGain)] = test::getPlain (*processor, "outputGain");
    expected[toIndex (ParameterIndex::masterTune)] = test::getPlain (*processor, "masterTune");
    EXPECT_TRUE (matches (expected));
    EXPECT_NEAR (test::getPlain (*processor, "outputGain"), -12.0f, 0.01f);

    // Undo works only once, and clearUndo with no snapshot left is allowed.
    EXPECT_FALSE (randomizer.undo());
    randomizer.clearUndo();
    EXPECT_FALSE (randomizer.undo());
}

TEST_F (SoundRandomizerTest, ASecondRandomisationReplacesTheUndo)
{
    SoundRandomizer randomizer (state, 5);
    ASSERT_TRUE (randomizer.randomizeAll());
    const auto first = values();
    ASSERT_TRUE (randomizer.randomizeAll());
    // Undo returns to the first randomised sound, not to the original.
    ASSERT_NE (values(), first);

    ASSERT_TRUE (randomizer.undo());
    EXPECT_TRUE (matches (first));

    // clearUndo (a preset load or a restored state) drops the snapshot.
    ASSERT_TRUE (randomizer.randomizeModule (M::effectsRack));
    randomizer.clearUndo();
    EXPECT_FALSE (randomizer.canUndo());
    EXPECT_FALSE (randomizer.undo());
}

TEST_F (SoundRandomizerTest, ARandomisationThatChangesNothingKeepsTheEarlierSnapshot)
{
    SoundRandomizer randomizer (state, 6);
    const auto original = values();
    ASSERT_TRUE (randomizer.randomizeAll());
    const auto randomized = values();

    // So small a move snaps back to every current value.
    randomizer.setAmount (1e-9f);
    // Nothing changed, so the call returns false and keeps the first call's snapshot of the
    // original.
    EXPECT_FALSE (randomizer.randomizeAll());
    EXPECT_EQ (values(), randomized);
    ASSERT_TRUE (randomizer.undo());
    EXPECT_TRUE (matches (original));
}

TEST_F (SoundRandomizerTest, TheSameSeedProposesTheSameSound)
{
    const auto other = test::makeProcessor();
    const auto third = test::makeProcessor();
    SoundRandomizer a (state, 0xC0FFEE);
    SoundRandomizer b (other->getValueTreeState(), 0xC0FFEE);
    SoundRandomizer c (third->getValueTreeState(), 0xBEEF);
    // All three use the same amount, so only the seed differs.
    for (auto* r : { &a, &b, &c })
        r->setAmount (0.7f);

    for (int round = 0; round < 3; ++round)
    {
        ASSERT_TRUE (a.randomizeAll());
        ASSERT_TRUE (b.randomizeAll());
        ASSERT_TRUE (c.randomizeAll());
        // values() reads the fixture's state, which `a` drives.
        EXPECT_EQ (readParameterValues (other->getValueTreeState()), values());
    }
    // A different seed ends up somewhere else after three rounds.
    EXPECT_NE (readParameterValues (third->getValueTreeState()), values());
}

TEST_F (SoundRandomizerTest, HalfTheAmountMovesHalfWayInNormalisedSpace)
{
    // The amp envelope holds only continuous parameters, so both randomisers take the same draws.
    const char* const ids[] = { "ampAttack", "ampDecay", "ampSustain", "ampRelease" };
    // Each seed builds two fresh processors, so both randomisers start from the same state.
    for (std::uint64_t seed = 10; seed < 30; ++seed)
    {
        SCOPED_TRACE (seed);
        const auto full = test::makeProcessor();
        const auto half = test::makeProcessor();
        test::setPlain (*full, "ampSustain", 0.9f);
        test::setPlain (*half, "ampSustain", 0.9f);

        float before[4];
        for (std::size_t i = 0; i < 4; ++i)
            before[i] = normalised (*half, ids[i]);

        SoundRandomizer fullRandomizer (full->getValueTreeState(), seed);
        SoundRandomizer halfRandomizer (half->getValueTreeState(), seed);
        halfRandomizer.setAmount (0.5f);
        ASSERT_TRUE (fullRandomizer.randomizeModule (M::ampEnvelope));
        ASSERT_TRUE (halfRandomizer.randomizeModule (M::ampEnvelope));

        for (std::size_t i = 0; i < 4; ++i)
        {
            SCOPED_TRACE (ids[i]);
            const float drawn = normalised (*full, ids[i]);
            const float tolerance = juce::String (ids[i]) == "ampSustain" ? 0.0011f : 1e-5f;   // 0.001 steps
            // Half the amount lands midway between start and draw: a start of 0.2 and a full draw
            // of 0.8 give 0.5.
            EXPECT_NEAR (normalised (*half, ids[i]), before[i] + (drawn - before[i]) * 0.5f, tolerance);
        }
    }
}

TEST_F (SoundRandomizerTest, SwitchesAndChoicesAreTakenWholeOrKept)
{
    // The first parameter of a module gets the same draw at any amount; at half the amount it takes
    // that draw with probability one half and otherwise keeps its state, never anything between.
    struct SwitchCase { M module; const char* id; float current; };
    const SwitchCase cases[] = { { M::oscillator1, "osc1Waveform", 2.0f }, { M::effectsRack, "chorusBypass", 1.0f } };
    const auto full = test::makeProcessor();
    const auto half = test::makeProcessor();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        int differentDraws = 0;
        int taken = 0;
        // A full-amount randomiser with the same seed shows the draw that the half-amount one
        // makes for this first parameter.
        for (std::uint64_t seed = 1; seed <= 2000; ++seed)
        {
            test::setPlain (*full, c.id, c.current);
            test::setPlain (*half, c.id, c.current);
            SoundRandomizer fullRandomizer (full->getValueTreeState(), seed);
            SoundRandomizer halfRandomizer (half->getValueTreeState(), seed);
            halfRandomizer.setAmount (0.5f);
            fullRandomizer.randomizeModule (c.module);
            halfRandomizer.randomizeModule (c.module);

            const float drawn = test::getPlain (*full, c.id);
            const float result = test::getPlain (*half, c.id);
            // Never an in-between value: either the current state is kept or the full draw is
            // taken.
            ASSERT_TRUE (result == c.current || result == drawn) << result;
            if (drawn != c.current)
            {
                ++differentDraws;
                taken += result == drawn ? 1 : 0;
            }
        }
        // More than 500 differing draws keep the spread of the proportion within the band of 0.06
        // around one half.
        ASSERT_GT (differentDraws, 500);
        EXPECT_NEAR (taken / (double) differentDraws, 0.5, 0.06);
    }
}

// Whatever the randomiser proposes must play: a seeded batch of sounds, each rendered with notes
// held across the change, every output sample finite.
TEST_F (SoundRandomizerTest, EveryRandomisedSoundRendersFiniteAudio)
{
    constexpr int blockSize = 256;
    const auto player = test::makeProcessor (48000.0, blockSize);
    auto& playerState = player->getValueTreeState();
    SoundRandomizer randomizer (playerState, 0xA11CE);
    // Amounts cycle through 1, 1, 0.5 and 0.15 across the 48 sounds.
    const float amounts[] = { 1.0f, 1.0f, 0.5f, 0.15f };

    for (int sound = 0; sound < 48; ++sound)
    {
        SCOPED_TRACE (sound);
        randomizer.setAmount (amounts[sound % 4]);
        ASSERT_TRUE (randomizer.randomizeAll());

        const auto proposed = readParameterValues (playerState);
        for (std::size_t i = 0; i < proposed.size(); ++i)
        {
            const auto& spec = parameterSpecs[i];
            // Each value must be finite, inside its spec's range and whole for non-floating kinds.
            ASSERT_TRUE (std::isfinite (proposed[i])) << spec.id;
            EXPECT_GE (proposed[i], spec.minimum) << spec.id;
            EXPECT_LE (proposed[i], spec.maximum) << spec.id;
            if (spec.kind != ParameterKind::floating)
            {
                EXPECT_EQ (proposed[i], std::round (proposed[i])) << spec.id;
            }
        }
        // The performer parameters are never moved, so they stay at -3 and 440 throughout.
        EXPECT_EQ (proposed[toIndex (ParameterIndex::outputGain)], -3.0f);
        EXPECT_EQ (proposed[toIndex (ParameterIndex::masterTune)], 440.0f);

        for (int block = 0; block < 24; ++block)
        {
            juce::MidiBuffer midi;
            // 24 blocks of 256 samples. Five notes start in block 0, at offsets inside the block,
            // with velocity rising with pitch. They are released in block 12, and the remaining
            // blocks render the release.
            if (block == 0)
                for (const int note : { 36, 60, 67, 76, 96 })
                    midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) (40 + note)), note % blockSize);
            if (block == 12)
                for (const int note : { 36, 60, 67, 76, 96 })
                    midi.addEvent (juce::MidiMessage::noteOff (1, note), 0);

            const auto output = test::renderBlock (*player, blockSize, midi);
            for (int channel = 0; channel < output.getNumChannels(); ++channel)
                for (int i = 0; i < output.getNumSamples(); ++i)
                    ASSERT_TRUE (std::isfinite (output.getSample (channel, i))) << "block " << block << " sample " << i;
        }
    }
}
} // namespace
