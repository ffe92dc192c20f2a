/*
 * Checks the one-shot attack-decay envelope. prepare sets the rate and the attack, setDecayTime
 * sets the fall, trigger starts a burst and getNextSample steps it. Each burst rises linearly to 1
 * over the rounded attack samples. It then falls towards -60 dB (0.001) and reads 0 on its last
 * decay step, leaving the stage idle. Other tests cover clamped and default parameters, a decay
 * time changed mid-fall, retriggering and reset.
 */
#include "engine/dsp/AttackDecayEnvelope.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{
using wrenfield::AttackDecayEnvelope;

// Pulls numSamples values one call at a time, so the envelope's state advances one step per value.
std::vector<float> renderBurst (AttackDecayEnvelope& envelope, int numSamples)
{
    std::vector<float> values;
    for (int n = 0; n < numSamples; ++n)
        values.push_back (envelope.getNextSample());
    return values;
}

TEST (AttackDecayEnvelopeTest, BurstRisesLinearlyThenFallsToMinus60DbInItsLength)
{
    struct BurstCase
    {
        double sampleRate;
        float attackSeconds, decaySeconds;
        int attackSamples, decaySamples;
    };
    // Expected counts are seconds times rate, rounded. 0.012 x 44100 = 529.2 gives 529 decay
    // steps, and 0.00025 x 44100 = 11.025 gives 11 attack steps. At 2 kHz the attack is 0.5
    // samples, held to one, and the decay is 2.
    const BurstCase cases[] = {
        { 44100.0, 0.00025f, 0.012f, 11, 529 },
        { 44100.0, 0.0005f, 0.12f, 22, 5292 },
        { 48000.0, 0.0005f, 0.2f, 24, 9600 },
        { 44100.0, 0.01f, 0.012f, 22, 529 },                                   // attack clamped to 0.5 ms
        { 44100.0, 0.0f, 0.012f, 4, 529 },                                     // and to 0.1 ms
        { 44100.0, std::numeric_limits<float>::quiet_NaN(), 0.012f, 11, 529 }, // default 0.25 ms
        { 0.0, 0.00025f, 0.012f, 11, 529 },                                    // bad rate: 44.1 kHz
        { 2000.0, 0.00025f, 0.001f, 1, 2 },                                    // under a sample: one
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.sampleRate << " Hz, attack " << c.attackSeconds << ", decay "
                                         << c.decaySeconds);
        AttackDecayEnvelope envelope;
        envelope.prepare (c.sampleRate, c.attackSeconds);
        envelope.setDecayTime (c.decaySeconds);
        envelope.trigger();

        // Ten extra samples show the envelope stays at 0 once the fall is over.
        const auto burst = renderBurst (envelope, c.attackSamples + c.decaySamples + 10);

        for (int n = 0; n < c.attackSamples; ++n)
            ASSERT_EQ (burst[(size_t) n], static_cast<float> (n + 1) / static_cast<float> (c.attackSamples)) << n;
        EXPECT_EQ (burst[(size_t) c.attackSamples - 1], 1.0f);

        // D decay steps: the first D - 1 still sound and fall, the D-th is already silence.
        const int lastSounding = c.attackSamples + c.decaySamples - 2;
        for (int n = c.attackSamples; n <= lastSounding; ++n)
            ASSERT_LT (burst[(size_t) n], burst[(size_t) n - 1]) << n;
        if (c.decaySamples > 1)
        {
            EXPECT_GT (burst[(size_t) lastSounding], 0.001f);
            // A geometric fall that reaches 0.001 after D steps leaves 0.001^((D - 1) / D) after D
            // - 1 steps. For D = 529 that is about 0.001013.
            EXPECT_NEAR (burst[(size_t) lastSounding], std::pow (0.001, (c.decaySamples - 1.0) / c.decaySamples),
                         2.0e-5);
        }
        for (size_t n = (size_t) lastSounding + 1; n < burst.size(); ++n)
            ASSERT_EQ (burst[n], 0.0f) << n;
        EXPECT_EQ (envelope.getStage(), AttackDecayEnvelope::Stage::idle);
    }
}

TEST (AttackDecayEnvelopeTest, LongestFallEndsWithinATenthOfAPercentOfItsLength)
{
    // Over 72000 single-precision steps the -60 dB point may come a few samples early.
    AttackDecayEnvelope envelope;
    envelope.prepare (48000.0, 0.0005f);
    envelope.setDecayTime (1.5f);
    envelope.trigger();
    int sounding = 0;
    while (envelope.getNextSample() > 0.0f)
        ++sounding;
    // 24 attack samples plus 72000 - 1 sounding decay samples. The tolerance of 72 is 0.1% of the
    // fall.
    EXPECT_NEAR (sounding, 24 + 72000 - 1, 72);
}

TEST (AttackDecayEnvelopeTest, NewDecayTimeReplansTheRunningFallFromTheLevelReached)
{
    AttackDecayEnvelope envelope;
    envelope.prepare (44100.0, 0.00025f);
    envelope.setDecayTime (0.1f);
    envelope.trigger();
    const auto before = renderBurst (envelope, 11 + 1000);
    const double reached = before.back();

    // The new time applies from the level reached after 1000 decay steps: 0.01 s x 44100 gives 441
    // further steps to 0.001.
    envelope.setDecayTime (0.01f); // 441 samples from here to -60 dB
    const auto after = renderBurst (envelope, 441);
    // The first replanned step multiplies the reached level by the per-step ratio (0.001 /
    // reached)^(1/441).
    EXPECT_NEAR (after[0], reached * std::pow (0.001 / reached, 1.0 / 441.0), 1.0e-6);
    EXPECT_GT (after[439], 0.001f);
    EXPECT_EQ (after[440], 0.0f);

    // An unchanged time leaves a running fall alone.
    envelope.trigger();
    renderBurst (envelope, 20);
    // The copy never sees the repeated setDecayTime, so equal output shows that a same-value call
    // leaves the fall as it was.
    auto twin = envelope;
    envelope.setDecayTime (0.01f);
    EXPECT_EQ (renderBurst (envelope, 500), renderBurst (twin, 500));
}

TEST (AttackDecayEnvelopeTest, TriggerRestartsFromSilenceAndResetSilences)
{
    AttackDecayEnvelope envelope;
    envelope.prepare (44100.0, 0.00025f);
    envelope.setDecayTime (0.05f);
    envelope.trigger();
    renderBurst (envelope, 100);

    envelope.trigger();
    // The retrigger starts the attack from 0, not from the level the burst had reached after 100
    // samples.
    EXPECT_EQ (envelope.getNextSample(), 1.0f / 11.0f);

    envelope.reset();
    EXPECT_EQ (envelope.getStage(), AttackDecayEnvelope::Stage::idle);
    EXPECT_EQ (envelope.getNextSample(), 0.0f);
}
} // namespace
