/*
 * Checks the four-stage envelope generator through its public calls. prepare sets the rate,
 * setParameters sets attack, decay, sustain and release, and noteOn and noteOff move between
 * stages. getNextSample, getNextBlock and the static getNextBlocks produce the levels. Each
 * segment must last a rounded sample count and follow an exponential curve toward an overshoot
 * target, which segmentLaw models in double precision. Further tests cover parameter changes that
 * restart the running segment from the current level, releases and retriggers mid-segment, and
 * chunked or paired rendering that must match one-at-a-time rendering bit for bit.
 */
#include "engine/dsp/EnvelopeGenerator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace
{
using wrenfield::EnvelopeGenerator;
using Stage = EnvelopeGenerator::Stage;

constexpr float nan = std::numeric_limits<float>::quiet_NaN();

struct Settings
{
    float attack, decay, sustain, release;
};

// Builds an envelope ready to play. The constructor flag picks the filter variant, whose decay the
// tests expect to be steeper (ratio 1e-4 against 2e-4).
EnvelopeGenerator makeEnvelope (double sampleRate, Settings s, bool isFilter = false)
{
    EnvelopeGenerator envelope (isFilter);
    envelope.prepare (sampleRate);
    envelope.setParameters (s.attack, s.decay, s.sustain, s.release);
    return envelope;
}

// Runs the envelope while it stays in `stage`; returns how many samples that took, with the value
// of the last of them (the one that left the stage).
struct StageRun
{
    int samples = 0;
    float lastValue = 0.0f;
    // Holds the sample before lastValue, so a test can check that the segment was still short of
    // its target one step before it landed.
    float previousValue = 0.0f;
};

// The limit guards against a stage that never ends, turning a hang into a failed count. The sample
// that changes the stage is counted in the run.
StageRun runStage (EnvelopeGenerator& envelope, Stage stage, int limit = 10'000'000)
{
    StageRun run;
    while (envelope.getStage() == stage && run.samples < limit)
    {
        run.previousValue = run.lastValue;
        run.lastValue = envelope.getNextSample();
        ++run.samples;
    }
    return run;
}

// The segment law in double precision: from `start` towards `target` with overshoot ratio r,
// after `done` of `length` samples.
double segmentLaw (double start, double target, double r, double done, double length)
{
    const double distance = std::abs (target - start);
    // The curve aims past the target by r times the distance, so it reaches the target after a
    // finite length instead of only approaching it.
    const double overshoot = target > start ? target + r * distance : target - r * distance;
    // At done = length the power is r / (1 + r), which leaves exactly target. Example: an attack
    // from 0 to 1 with r = 0.3 overshoots to 1.3. At a quarter it gives 1.3 - 1.3 x 0.2308^0.25,
    // about 0.40.
    return overshoot + (start - overshoot) * std::pow (r / (1.0 + r), done / length);
}

TEST (EnvelopeGeneratorTest, SegmentsLastExactlyTheirRoundedLengthAndLandOnTheirTargets)
{
    struct LengthCase
    {
        double sampleRate;
        Settings settings;
        int attackSamples, decaySamples, releaseSamples;
    };
    // Lengths are seconds times rate, rounded to nearest: 0.001 x 44100 = 44.1 gives 44, and 0.32
    // x 44100 gives 14112. A 100 s attack is clamped to 5 s (220500 samples), a decay or release
    // at or below 0 becomes 1 ms (44), and a rate of -1 falls back to 44.1 kHz.
    const LengthCase cases[] = {
        { 44100.0, { 0.001f, 0.32f, 0.5f, 0.18f }, 44, 14112, 7938 },
        { 44100.0, { 0.003f, 0.015f, 0.25f, 0.015f }, 132, 661, 661 }, // 0.015f x 44100 is just below 661.5
        { 48000.0, { 0.0105f, 0.015f, 0.7f, 10.0f }, 504, 720, 480000 },
        { 200.0, { 0.001f, 0.001f, 0.5f, 0.001f }, 1, 1, 1 },       // under one sample: one sample
        { 44100.0, { nan, nan, 0.5f, nan }, 132, 14112, 7938 },     // defaults 3 ms, 320 ms, 180 ms
        { 44100.0, { 100.0f, -1.0f, 0.5f, 0.0f }, 220500, 44, 44 }, // clamped to 5 s, 1 ms, 1 ms
        { -1.0, { 0.001f, 0.32f, 0.5f, 0.18f }, 44, 14112, 7938 },  // bad rate: 44.1 kHz
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.sampleRate << " Hz, attack " << c.settings.attack);
        auto envelope = makeEnvelope (c.sampleRate, c.settings);
        envelope.noteOn();

        const auto attack = runStage (envelope, Stage::attack);
        EXPECT_EQ (attack.samples, c.attackSamples);
        // The last attack sample must be exactly 1, so the decay starts from the peak itself.
        EXPECT_EQ (attack.lastValue, 1.0f);

        const auto decay = runStage (envelope, Stage::decay);
        EXPECT_EQ (decay.samples, c.decaySamples);
        EXPECT_EQ (decay.lastValue, c.settings.sustain);
        EXPECT_EQ (envelope.getStage(), Stage::sustain);
        // Sustain holds, so the next sample repeats the sustain level exactly.
        EXPECT_EQ (envelope.getNextSample(), c.settings.sustain);

        envelope.noteOff();
        const auto release = runStage (envelope, Stage::release);
        EXPECT_EQ (release.samples, c.releaseSamples);
        EXPECT_EQ (release.lastValue, 0.0f);
        // A one-sample release has no earlier sample to check, and the 480000-sample case is left
        // to the note below.
        if (c.releaseSamples > 1 && c.releaseSamples < 100000)
        {
            // Over longer falls single precision may touch 0 a few samples early.
            EXPECT_GT (release.previousValue, 0.0f);
        }
        EXPECT_FALSE (envelope.isActive());
        EXPECT_EQ (envelope.getNextSample(), 0.0f);
    }
}

TEST (EnvelopeGeneratorTest, FullSustainSkipsTheDecay)
{
    // With sustain at 1 the decay has no distance to cover, so the attack goes straight to
    // sustain.
    auto envelope = makeEnvelope (44100.0, { 0.001f, 0.32f, 1.0f, 0.18f });
    envelope.noteOn();
    const auto attack = runStage (envelope, Stage::attack);
    EXPECT_EQ (attack.samples, 44);
    EXPECT_EQ (attack.lastValue, 1.0f);
    EXPECT_EQ (envelope.getStage(), Stage::sustain);
}

TEST (EnvelopeGeneratorTest, CurvesFollowTheExponentialLaw)
{
    // 0.1 s segments at 44.1 kHz; the ratio sets the shape: attack nearly linear, decay steep.
    struct CurveCase
    {
        bool isFilter;
        Stage stage;
        double ratio;
        double expectedAtQuarter, expectedAtHalf, expectedAtThreeQuarters; // share of the level left or reached
    };
    // The expected shares follow segmentLaw. A decay with r = 2e-4 keeps about sqrt(2e-4), or
    // 0.014, at half length, and r = 1e-4 keeps about 0.0099.
    const CurveCase cases[] = {
        { false, Stage::attack, 0.3, 0.40, 0.68, 0.87 },
        { false, Stage::decay, 2.0e-4, 0.12, 0.014, 0.0015 },
        { true, Stage::decay, 1.0e-4, 0.10, 0.0099, 0.0009 },
    };
    constexpr int length = 4410;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "ratio " << c.ratio);
        auto envelope = makeEnvelope (44100.0, { 0.1f, 0.1f, 0.0f, 0.1f }, c.isFilter);
        envelope.noteOn();
        if (c.stage == Stage::decay)
            runStage (envelope, Stage::attack);

        // The attack runs from 0 to 1 and the decay from 1 to a sustain of 0, so the target is 1 -
        // start in both cases.
        const double start = c.stage == Stage::attack ? 0.0 : 1.0;
        const double target = 1.0 - start;
        const double expected[] = { c.expectedAtQuarter, c.expectedAtHalf, c.expectedAtThreeQuarters };
        constexpr int quarter = length / 4;
        for (int n = 1; n <= length; ++n)
        {
            const double level = envelope.getNextSample();
            // Every sample is checked against the law. The 15% checks at the quarters state the
            // curve's shape in plain numbers.
            ASSERT_NEAR (level, segmentLaw (start, target, c.ratio, n, length), 2.0e-4) << "sample " << n;
            if (n == quarter || n == 2 * quarter || n == 3 * quarter)
            {
                const double share = expected[n / quarter - 1];
                EXPECT_NEAR (level, share, 0.15 * share) << "sample " << n;
            }
        }
        // The final sample lands exactly on the target in single precision.
        EXPECT_EQ (envelope.getLevel(), static_cast<float> (target));
    }
}

TEST (EnvelopeGeneratorTest, ParameterChangeRestartsTheSegmentFromTheCurrentLevel)
{
    struct RestartCase
    {
        const char* name;
        Stage stage;
        int samplesIntoStage;
        Settings before, after;
        double target, ratio;
        int newLength;
        Stage nextStage;
    };
    // newLength is the new time times 44100, counted from the moment of change: 0.1 s gives 4410,
    // 0.03 s gives 1323 and 0.4 s gives 17640. A new sustain during the decay runs the 0.2 s decay
    // afresh toward the new target. The sustain glide takes 661 samples at r = 1e-4, not the 50 ms
    // decay time.
    const RestartCase cases[] = {
        { "longer attack",
          Stage::attack,
          1000,
          { 0.05f, 0.2f, 0.5f, 0.3f },
          { 0.1f, 0.2f, 0.5f, 0.3f },
          1.0,
          0.3,
          4410,
          Stage::decay },
        { "shorter attack",
          Stage::attack,
          1000,
          { 0.05f, 0.2f, 0.5f, 0.3f },
          { 0.03f, 0.2f, 0.5f, 0.3f },
          1.0,
          0.3,
          1323,
          Stage::decay },
        { "new decay time",
          Stage::decay,
          500,
          { 0.01f, 0.2f, 0.5f, 0.3f },
          { 0.01f, 0.4f, 0.5f, 0.3f },
          0.5,
          2.0e-4,
          17640,
          Stage::sustain },
        { "new sustain while decaying",
          Stage::decay,
          500,
          { 0.01f, 0.2f, 0.5f, 0.3f },
          { 0.01f, 0.2f, 0.2f, 0.3f },
          0.2,
          2.0e-4,
          8820,
          Stage::sustain },
        { "sustain glide",
          Stage::sustain,
          10,
          { 0.01f, 0.05f, 0.5f, 0.3f },
          { 0.01f, 0.05f, 0.8f, 0.3f },
          0.8,
          1.0e-4,
          661,
          Stage::sustain },
        { "new release time",
          Stage::release,
          2000,
          { 0.01f, 0.05f, 0.5f, 0.3f },
          { 0.01f, 0.05f, 0.5f, 1.0f },
          0.0,
          2.0e-4,
          44100,
          Stage::idle },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto envelope = makeEnvelope (44100.0, c.before);
        envelope.noteOn();
        // Walks through the earlier stages so that the change lands inside the stage under test.
        if (c.stage == Stage::decay || c.stage == Stage::sustain || c.stage == Stage::release)
            runStage (envelope, Stage::attack);
        if (c.stage == Stage::sustain || c.stage == Stage::release)
            runStage (envelope, Stage::decay);
        if (c.stage == Stage::release)
            envelope.noteOff();
        for (int n = 0; n < c.samplesIntoStage; ++n)
            envelope.getNextSample();
        ASSERT_EQ (envelope.getStage(), c.stage);

        const double start = envelope.getLevel();
        envelope.setParameters (c.after.attack, c.after.decay, c.after.sustain, c.after.release);

        // The curve goes on from where it stood, as a fresh segment over the full new time.
        for (int n = 1; n < c.newLength; ++n)
        {
            // All but the last of the newLength samples stay in the stage. The last one, checked
            // below, lands exactly on the target and moves to the next stage.
            ASSERT_NEAR (envelope.getNextSample(), segmentLaw (start, c.target, c.ratio, n, c.newLength), 1.0e-4)
                << "sample " << n;
            ASSERT_EQ (envelope.getStage(), c.stage) << "sample " << n;
        }
        EXPECT_EQ (envelope.getNextSample(), static_cast<float> (c.target));
        EXPECT_EQ (envelope.getStage(), c.nextStage);
    }
}

TEST (EnvelopeGeneratorTest, ReleaseDuringTheAttackFallsFromTheLevelReached)
{
    auto envelope = makeEnvelope (44100.0, { 0.1f, 0.2f, 0.5f, 0.05f });
    envelope.noteOn();
    for (int n = 0; n < 1000; ++n)
        envelope.getNextSample();
    const double reached = envelope.getLevel();
    ASSERT_GT (reached, 0.2);
    ASSERT_LT (reached, 0.9);

    envelope.noteOff();
    EXPECT_EQ (envelope.getStage(), Stage::release);
    // The 0.05 s release is 2205 samples, counted from the partial attack level rather than from
    // sustain. One sample is taken here, leaving 2204.
    EXPECT_NEAR (envelope.getNextSample(), segmentLaw (reached, 0.0, 2.0e-4, 1, 2205), 1.0e-6);
    EXPECT_EQ (runStage (envelope, Stage::release).samples, 2204);
}

TEST (EnvelopeGeneratorTest, ZeroSustainStaysActiveUntilNoteOff)
{
    auto envelope = makeEnvelope (44100.0, { 0.001f, 0.01f, 0.0f, 0.3f });
    envelope.noteOn();
    for (int n = 0; n < 44100; ++n)
        envelope.getNextSample();
    // With zero sustain the level sits at 0, yet the envelope still counts as active in sustain.
    EXPECT_TRUE (envelope.isActive());
    EXPECT_EQ (envelope.getStage(), Stage::sustain);
    EXPECT_EQ (envelope.getLevel(), 0.0f);

    envelope.noteOff(); // nothing left to release
    EXPECT_FALSE (envelope.isActive());
    EXPECT_EQ (envelope.getNextSample(), 0.0f);
}

TEST (EnvelopeGeneratorTest, NoteOnRestartsFromSilenceEvenWhileSounding)
{
    auto envelope = makeEnvelope (44100.0, { 0.01f, 0.2f, 0.8f, 0.3f });
    envelope.noteOn();
    for (int n = 0; n < 2000; ++n)
        envelope.getNextSample();
    ASSERT_GT (envelope.getLevel(), 0.7f);

    envelope.noteOn();
    EXPECT_EQ (envelope.getStage(), Stage::attack);
    // noteOn drops to 0 and runs a full 441-sample attack (0.01 s), even from a level above 0.7.
    EXPECT_NEAR (envelope.getNextSample(), segmentLaw (0.0, 1.0, 0.3, 1, 441), 1.0e-6);
    EXPECT_EQ (runStage (envelope, Stage::attack).samples, 440);
}

TEST (EnvelopeGeneratorTest, PrepareKeepsSettingsAndSilences)
{
    auto envelope = makeEnvelope (44100.0, { 0.001f, 0.32f, 0.5f, 0.18f });
    envelope.noteOn();
    envelope.getNextSample();
    // prepare silences the envelope but keeps the times set in seconds: 0.001 s and 0.32 s become
    // 96 and 30720 samples at 96 kHz.
    envelope.prepare (96000.0);
    EXPECT_FALSE (envelope.isActive());
    EXPECT_EQ (envelope.getNextSample(), 0.0f);

    envelope.noteOn();
    EXPECT_EQ (runStage (envelope, Stage::attack).samples, 96);
    EXPECT_EQ (runStage (envelope, Stage::decay).samples, 30720);
}
} // namespace

namespace
{
// The voice takes its envelopes a chunk at a time. Through a whole note with changes in every
// stage (a held sustain, a glide to a new sustain, a release that ends mid-chunk), the chunks must
// be the samples one at a time, and a chunk must stop on the sample the envelope ends.
TEST (EnvelopeGeneratorTest, BlocksGiveTheSameSamplesAsSingleSamples)
{
    for (const bool isFilter : { false, true })
    {
        auto bySample = makeEnvelope (44100.0, { 0.002f, 0.01f, 0.6f, 0.02f }, isFilter);
        // Copied before any note, so both envelopes start from identical state.
        auto byBlock = bySample;
        const auto change = [] (EnvelopeGenerator& e, int position)
        {
            if (position == 300)
                e.setParameters (0.002f, 0.01f, 0.3f, 0.02f); // a sustain glide
            if (position == 1500)
                e.setParameters (0.002f, 0.01f, 0.3000001f, 0.02f); // close enough to hold still
            if (position == 2000)
                e.noteOff();
            if (position == 3200)
                e.noteOn();
        };

        std::vector<float> expected, actual;
        for (int position = 0; position < 4000; ++position)
        {
            change (bySample, position);
            expected.push_back (bySample.getNextSample());
        }

        // Chunk sizes come from chunk % 61 + 7 (1, 8, 15, ..., 64, 10, ...), never above 67, so
        // chunk edges fall at many offsets within segments.
        for (int position = 0, chunk = 1; position < 4000; chunk = chunk % 61 + 7)
        {
            change (byBlock, position);
            int n = std::min (chunk, 4000 - position);
            // Each chunk is cut short before the next event, so every event falls on a chunk start
            // and is applied between blocks.
            for (const int event : { 300, 1500, 2000, 3200 })
                if (event > position && event < position + n)
                    n = event - position;

            std::vector<float> block ((size_t) n, -1.0f);
            const int written = byBlock.getNextBlock (block.data(), n);
            // A short write is allowed only when the envelope ended inside the chunk.
            ASSERT_TRUE (written == n || (written < n && ! byBlock.isActive())) << position;
            for (int i = written; i < n; ++i)
                block[(size_t) i] = byBlock.getNextSample(); // idle: 0 without a change of state
            actual.insert (actual.end(), block.begin(), block.end());
            position += n;
        }

        EXPECT_EQ (actual, expected) << "filter envelope " << isFilter;
        // The final levels must match as well, so the block path leaves no state behind that
        // differs from the single-sample path.
        EXPECT_EQ (byBlock.getLevel(), bySample.getLevel());
    }
}
} // namespace

namespace
{
// The voice steps its amplitude and filter envelopes side by side. Over random settings, random
// note-offs and parameter moves and chunk sizes, that must give each envelope's samples one at a
// time: the second's zeros once it ends, and the chunk cut on the sample the first ends.
TEST (EnvelopeGeneratorTest, SideBySideGivesEachEnvelopesOwnSamples)
{
    // A fixed seed keeps the 300 random rounds reproducible.
    std::mt19937 random (7);
    const auto uniform = [&random] (float low, float high)
    { return std::uniform_real_distribution<float> (low, high) (random); };
    const auto settings = [&] (float sustainChance)
    {
        // Braced initialisation evaluates its elements left to right, so the draws come in a fixed
        // order. Sustain is nonzero only with probability sustainChance, which also exercises
        // zero-sustain envelopes.
        return Settings { uniform (0.001f, 0.02f), uniform (0.001f, 0.05f),
                          uniform (0.0f, 1.0f) < sustainChance ? uniform (0.0f, 1.0f) : 0.0f, uniform (0.001f, 0.06f) };
    };

    for (int round = 0; round < 300; ++round)
    {
        const double rate = round % 2 == 0 ? 48000.0 : 44100.0;
        auto firstBySample = makeEnvelope (rate, settings (0.7f), false);
        auto secondBySample = makeEnvelope (rate, settings (0.5f), true);
        // Copies taken before the note, so the paired path starts from the same state as the
        // reference.
        auto first = firstBySample;
        auto second = secondBySample;
        const int noteOff = std::uniform_int_distribution<int> (0, 3000) (random);
        const int move = std::uniform_int_distribution<int> (0, 3000) (random);
        const Settings moved = settings (0.7f);
        // Only the second envelope gets the parameter move, so the two envelopes in a pair
        // diverge.
        const auto events = [&] (EnvelopeGenerator& a, EnvelopeGenerator& b, int position)
        {
            if (position == 0)
            {
                a.noteOn();
                b.noteOn();
            }
            if (position == move)
                b.setParameters (moved.attack, moved.decay, moved.sustain, moved.release);
            if (position == noteOff)
            {
                a.noteOff();
                b.noteOff();
            }
        };

        std::vector<float> expectedFirst, expectedSecond;
        // The reference stops once the first envelope ends, as the paired loop does, even if the
        // second is still sounding.
        for (int position = 0; position < 6000 && (position == 0 || firstBySample.isActive()); ++position)
        {
            events (firstBySample, secondBySample, position);
            expectedFirst.push_back (firstBySample.getNextSample());
            expectedSecond.push_back (secondBySample.getNextSample());
        }

        std::vector<float> actualFirst, actualSecond;
        for (int position = 0; position < 6000 && (position == 0 || first.isActive());)
        {
            events (first, second, position);
            int n = std::min (std::uniform_int_distribution<int> (1, 64) (random), 6000 - position);
            for (const int event : { move, noteOff })
                if (event > position && event < position + n)
                    n = event - position;

            std::vector<float> a ((size_t) n, -1.0f), b ((size_t) n, -1.0f);
            // The pair is stepped together, and the first envelope's end limits the count written.
            // Only the written prefix of each buffer is kept.
            const int written = EnvelopeGenerator::getNextBlocks (first, a.data(), second, b.data(), n);
            ASSERT_TRUE (written == n || (written < n && ! first.isActive())) << round << " at " << position;
            actualFirst.insert (actualFirst.end(), a.begin(), a.begin() + written);
            actualSecond.insert (actualSecond.end(), b.begin(), b.begin() + written);
            position += written;
        }

        ASSERT_EQ (actualFirst, expectedFirst) << "round " << round;
        ASSERT_EQ (actualSecond, expectedSecond) << "round " << round;
        // Levels are compared too, since the second envelope may be mid-segment when the first
        // ends.
        EXPECT_EQ (second.getLevel(), secondBySample.getLevel()) << "round " << round;
    }
}
} // namespace
