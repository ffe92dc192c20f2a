/*
 * Plays a one-shot burst. trigger arms a linear rise over attackSamples samples, and getNextSample
 * steps it. At the peak, startDecay plans a geometric fall that reaches silentLevel in exactly the
 * decay length, and reset then returns the envelope to idle. prepare must run first to fix the
 * sample rate and the attack length. setDecayTime re-plans a fall already under way, starting from
 * the current level.
 */
#include "engine/dsp/AttackDecayEnvelope.h"

#include "engine/dsp/ApproximatelyEqual.h"
#include "engine/dsp/EnvelopeGenerator.h"
#include "engine/dsp/SafeValues.h"

#include <algorithm>
#include <cmath>

namespace wrenfield
{
void AttackDecayEnvelope::prepare (double newSampleRate, float attackSeconds) noexcept
{
    sampleRate = sanitiseSampleRate (newSampleRate);
    // A non-finite attack falls back to 0.25 ms. At 44.1 kHz the 0.1..0.5 ms range gives
    // round(4.41) = 4 up to round(22.05) = 22 samples.
    const float attack = std::isfinite (attackSeconds) ? std::clamp (attackSeconds, 0.0001f, 0.0005f) : 0.00025f;
    attackSamples = segmentLengthInSamples (attack, sampleRate);
    reset();
}

void AttackDecayEnvelope::setDecayTime (float seconds) noexcept
{
    // Repeating the same time leaves a running fall untouched instead of restarting it.
    if (approximatelyEqual (seconds, decaySeconds))
        return;

    decaySeconds = seconds;

    // During the attack the new time simply waits, since startDecay reads decaySeconds at the
    // peak.
    if (stage == Stage::decay)
        startDecay();
}

void AttackDecayEnvelope::trigger() noexcept
{
    // A new burst restarts from zero, even over a fall that is still sounding.
    attackRemaining = attackSamples;
    level = 0.0f;
    decayFactor = 0.0f;
    decayRemaining = 0;
    stage = Stage::attack;
}

void AttackDecayEnvelope::reset() noexcept
{
    level = 0.0f;
    decayFactor = 0.0f;
    attackRemaining = 0;
    decayRemaining = 0;
    stage = Stage::idle;
}

float AttackDecayEnvelope::getNextSample() noexcept
{
    switch (stage)
    {
        case Stage::idle: return 0.0f;

        case Stage::attack:
            // Step n of N gives n / N. With N = 4 the samples are 0.25, 0.5, 0.75 and 1.0, and the
            // last of them plans the fall.
            level = static_cast<float> (attackSamples - attackRemaining + 1) / static_cast<float> (attackSamples);
            if (--attackRemaining <= 0)
            {
                level = 1.0f;
                stage = Stage::decay;
                startDecay();
            }
            return std::clamp (level, 0.0f, 1.0f);

        case Stage::decay:
            --decayRemaining;
            level *= decayFactor;
            // The sample that ends the fall is returned as 0. Its count ends it even if rounding
            // keeps the level above silentLevel.
            if (! std::isfinite (level) || decayRemaining <= 0 || level <= silentLevel)
            {
                reset();
                return 0.0f;
            }
            return level;
    }

    return 0.0f;
}

void AttackDecayEnvelope::getNextBlock (float* out, int numSamples) noexcept
{
    int i = 0;
    // Once idle, the envelope needs no more steps, so the rest of the block is zero-filled.
    for (; i < numSamples && stage != Stage::idle; ++i)
        out[i] = getNextSample();
    std::fill (out + i, out + numSamples, 0.0f);
}

void AttackDecayEnvelope::startDecay() noexcept
{
    // The negated comparison also sends a NaN level to reset.
    if (! (level > silentLevel))
    {
        reset();
        return;
    }

    // From wherever the level stands down to -60 dB in exactly decayRemaining samples.
    decayRemaining = segmentLengthInSamples (decaySeconds, sampleRate);
    // factor = (silentLevel / level)^(1 / N). From 1.0 with 12 ms at 44.1 kHz, N = 529 and the
    // factor is about 0.98703.
    decayFactor = std::exp (std::log (silentLevel / level) / static_cast<float> (decayRemaining));
}
} // namespace wrenfield
