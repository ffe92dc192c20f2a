/*
 * Steps an attack-decay-sustain-release envelope as a chain of exponential segments. startSegment
 * plans each segment's length, coefficient, offset and bounds. getNextSample applies one
 * multiply-add per sample, clamps the result into those bounds, and calls advanceStage when the
 * count runs out, chaining attack to decay to sustain and release to idle. The block paths match
 * repeated getNextSample calls: a held sustain is filled at once, and getNextBlocks steps two
 * envelopes side by side over runs that quietRun shows cannot end a segment or overflow.
 * finishSteps then clamps the run and settles the state.
 */
#include "engine/dsp/EnvelopeGenerator.h"

#include "engine/dsp/ApproximatelyEqual.h"
#include "engine/dsp/FloatLanes.h"
#include "engine/dsp/SafeValues.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace wrenfield
{
int segmentLengthInSamples (float seconds, double sampleRate) noexcept
{
    // Zero, negative, NaN and sub-half-sample times all give 1 sample. The 1e9 cap keeps the int
    // cast in range.
    const double length = std::round (static_cast<double> (seconds) * sampleRate);
    return length >= 1.0 ? static_cast<int> (std::min (length, 1.0e9)) : 1;
}

// A smaller ratio aims less far past each target, so the curve bends harder early on.
EnvelopeGenerator::EnvelopeGenerator (bool isFilterEnvelope) noexcept :
    curveRatio (isFilterEnvelope ? 1.0e-4f : 2.0e-4f)
{
}

void EnvelopeGenerator::prepare (double newSampleRate) noexcept
{
    sampleRate = sanitiseSampleRate (newSampleRate);
    // The stored settings pass back through the cleaning. They are unchanged, so no segment
    // restarts, and reset leaves the envelope idle at the new rate.
    setParameters (attack, decay, sustain, release);
    reset();
}

void EnvelopeGenerator::reset() noexcept
{
    level = 0.0f;
    overshootTarget = 0.0f;
    stepOffset = 0.0f;
    coefficient = 0.0f;
    segmentMin = 0.0f;
    segmentMax = 1.0f;
    samplesRemaining = 0;
    stage = Stage::idle;
}

void EnvelopeGenerator::setParameters (float attackSeconds, float decaySeconds, float sustainLevel,
                                       float releaseSeconds) noexcept
{
    const float newAttack = limitOr (attackSeconds, 0.001f, 5.0f, 0.003f);
    const float newDecay = limitOr (decaySeconds, 0.001f, 5.0f, 0.32f);
    const float newSustain = limitOr (sustainLevel, 0.0f, 1.0f, 0.0f);
    const float newRelease = limitOr (releaseSeconds, 0.001f, 10.0f, 0.18f);

    // The flags are taken before the stored values are overwritten, so only a real change restarts
    // the running segment, and it restarts from the current level without a jump.
    const bool attackChanged = ! approximatelyEqual (newAttack, attack);
    const bool decayChanged = ! approximatelyEqual (newDecay, decay);
    const bool sustainChanged = ! approximatelyEqual (newSustain, sustain);
    const bool releaseChanged = ! approximatelyEqual (newRelease, release);

    attack = newAttack;
    decay = newDecay;
    sustain = newSustain;
    release = newRelease;

    switch (stage)
    {
        case Stage::attack:
            if (attackChanged)
                startSegment (Stage::attack, 1.0f, attack, attackRatio);
            break;
        case Stage::decay:
            if (decayChanged || sustainChanged)
                startSegment (Stage::decay, sustain, decay, curveRatio);
            break;
        case Stage::sustain:
            // A new sustain level is reached by a 15 ms glide rather than a step.
            if (sustainChanged)
                startSegment (Stage::sustain, sustain, sustainGlideSeconds, sustainGlideRatio);
            break;
        case Stage::release:
            if (releaseChanged)
                startSegment (Stage::release, 0.0f, release, curveRatio);
            break;
        case Stage::idle: break;
    }
}

void EnvelopeGenerator::noteOn() noexcept
{
    // Every note starts from silence, even over a tail that is still sounding.
    level = 0.0f;
    // attackRatio 0.3 aims well past 1, which makes the rise close to straight.
    startSegment (Stage::attack, 1.0f, attack, attackRatio);
}

void EnvelopeGenerator::noteOff() noexcept
{
    // A level this close to silence has nothing to release, so the envelope goes straight to idle.
    if (stage == Stage::idle || level <= 1.0e-8f)
    {
        reset();
        return;
    }

    startSegment (Stage::release, 0.0f, release, curveRatio);
}

float EnvelopeGenerator::getNextSample() noexcept
{
    if (stage == Stage::idle)
        return 0.0f;

    if (samplesRemaining > 0)
    {
        --samplesRemaining;
        level = level * coefficient + stepOffset;
    }

    if (! std::isfinite (level))
    {
        reset();
        return 0.0f;
    }

    // The segment's bounds stop rounding from carrying the level past its target.
    level = std::clamp (level, segmentMin, segmentMax);

    // In sustain samplesRemaining stays 0, so this runs every sample.
    if (samplesRemaining == 0)
        advanceStage();

    return level;
}

int EnvelopeGenerator::getNextBlock (float* out, int numSamples) noexcept
{
    for (int i = 0; i < numSamples;)
    {
        // Holding the sustain, each sample sets the level to the sustain value and returns it.
        if (stage == Stage::sustain && samplesRemaining == 0 && std::isfinite (level))
        {
            std::fill (out + i, out + numSamples, sustain);
            level = sustain;
            return numSamples;
        }

        out[i++] = getNextSample();
        // The return reports a short count after the sample on which the envelope ended.
        if (stage == Stage::idle)
            return i;
    }
    return numSamples;
}

int EnvelopeGenerator::getNextBlocks (EnvelopeGenerator& first, float* firstOut, EnvelopeGenerator& second,
                                       float* secondOut, int numSamples) noexcept
{
    for (int i = 0; i < numSamples;)
    {
        // Once `second` is idle, `first` runs alone, and `second` gets zeros only as far as
        // `first` wrote.
        if (second.stage == Stage::idle)
        {
            const int written = i + first.getNextBlock (firstOut + i, numSamples - i);
            std::fill (secondOut + i, secondOut + written, 0.0f);
            return written;
        }

        // A holding envelope reports INT_MAX, so the run is bounded by the other envelope and the
        // block. For example, holding plus 100 tame remaining steps gives min(99, numSamples - i).
        const int run = std::min ({ first.quietRun(), second.quietRun(), numSamples - i });
        if (run > 0)
        {
            stepTogether (first, firstOut + i, second, secondOut + i, run);
            i += run;
            continue;
        }

        firstOut[i] = first.getNextSample();
        secondOut[i] = second.getNextSample();
        ++i;
        // `first` going idle ends the block for both envelopes.
        if (first.stage == Stage::idle)
            return i;
    }
    return numSamples;
}

bool EnvelopeGenerator::isHolding() const noexcept
{
    return stage == Stage::sustain && samplesRemaining == 0 && std::isfinite (level);
}

int EnvelopeGenerator::quietRun() const noexcept
{
    if (isHolding())
        return std::numeric_limits<int>::max();
    if (stage == Stage::idle || samplesRemaining <= 1)
        return 0;

    // With these bounds no step can overflow, so no level can turn non-finite on the way.
    const bool tame = std::abs (coefficient) <= 1.0f && std::abs (stepOffset) <= 1.0e20f && std::abs (level) <= 1.0e20f;
    // The count stops one short, so the step that ends the segment and calls advanceStage always
    // goes through getNextSample.
    return tame ? samplesRemaining - 1 : 0;
}

void EnvelopeGenerator::hold (float* out, int count) noexcept
{
    std::fill (out, out + count, sustain);
    level = sustain;
}

// The steps run unclamped, which keeps each sample's chain to one multiply and one add; the clamp
// only acts once rounding carries a level past the segment's end, and from there the run is redone
// the plain way.
void EnvelopeGenerator::stepTogether (EnvelopeGenerator& first, float* firstOut, EnvelopeGenerator& second,
                                      float* secondOut, int count) noexcept
{
    if (first.isHolding() || second.isHolding())
    {
        // A holding envelope is filled, and the other steps alone at its own coefficient.
        for (auto* e : { &first, &second })
        {
            float* out = e == &first ? firstOut : secondOut;
            if (e->isHolding())
            {
                e->hold (out, count);
                continue;
            }
            float x = e->level;
            for (int k = 0; k < count; ++k)
                out[k] = x = x * e->coefficient + e->stepOffset;
            e->finishSteps (out, count);
        }
        return;
    }

    float a = first.level;
    float b = second.level;
    const float ca = first.coefficient, oa = first.stepOffset;
    const float cb = second.coefficient, ob = second.stepOffset;
    // The two recurrences are independent, so each one's multiply-add can overlap the other's.
    for (int k = 0; k < count; ++k)
    {
        a = a * ca + oa;
        b = b * cb + ob;
        firstOut[k] = a;
        secondOut[k] = b;
    }
    first.finishSteps (firstOut, count);
    second.finishSteps (secondOut, count);
}

void EnvelopeGenerator::finishSteps (float* steps, int count) noexcept
{
    // quietRun has ruled out non-finite steps, so plain comparisons against the bounds find every
    // stray value.
    const FloatLanes low = segmentMin, high = segmentMax;
    FloatLanes::Mask outside {};
    int k = 0;
    for (; k + 4 <= count; k += 4)
    {
        const FloatLanes x = loadLanes (steps + k);
        outside |= (x.v < low.v) | (high.v < x.v);
    }
    bool strayed = (outside[0] | outside[1] | outside[2] | outside[3]) != 0;
    for (; k < count; ++k)
        strayed |= (steps[k] < segmentMin) | (segmentMax < steps[k]);

    if (strayed)
    {
        // Steps before the first stray are inside the bounds, where clamping changes nothing. From
        // the stray on, the run is recomputed with a clamp on each step, as getNextSample does.
        int first = 0;
        while (! (steps[first] < segmentMin || segmentMax < steps[first]))
            ++first;
        float x = std::clamp (steps[first], segmentMin, segmentMax);
        steps[first] = x;
        while (++first < count)
            steps[first] = x = std::clamp (x * coefficient + stepOffset, segmentMin, segmentMax);
    }

    // The count is at least 1 and below samplesRemaining, so the segment is still running
    // afterwards.
    level = steps[count - 1];
    samplesRemaining -= count;
}

void EnvelopeGenerator::startSegment (Stage newStage, float target, float seconds, float ratio) noexcept
{
    stage = newStage;
    target = std::clamp (target, 0.0f, 1.0f);

    // The bounds span the start and the target, so the clamp works in either direction.
    segmentMin = std::min (target, level);
    segmentMax = std::max (target, level);
    const float distance = std::abs (target - level);

    // With no distance to cover, the envelope moves on at once. For example, a decay toward
    // sustain 1.0 from 1.0 goes straight to sustain.
    if (distance <= 1.0e-8f)
    {
        level = target;
        samplesRemaining = 0;
        advanceStage();
        return;
    }

    samplesRemaining = segmentLengthInSamples (seconds, sampleRate);

    // Aiming past the target by ratio x distance makes the curve reach the target after exactly
    // samplesRemaining steps: (r / (r + 1)) is what is left of the overshoot distance by then.
    const float r = std::max (ratio, 1.0e-6f);
    // coefficient^N = r / (r + 1). With r = 0.3 and N = 132 (3 ms at 44.1 kHz), c ≈ 0.98895.
    // Rising from 0 toward 1.3, the remaining gap of 1.3 shrinks to 0.3, so the level lands on
    // 1.0.
    coefficient = std::exp (-std::log ((r + 1.0f) / r) / static_cast<float> (samplesRemaining));
    overshootTarget = target > level ? target + r * distance : target - r * distance;
    // This offset makes overshootTarget the fixed point of the multiply-add.
    stepOffset = overshootTarget * (1.0f - coefficient);
}

void EnvelopeGenerator::advanceStage() noexcept
{
    switch (stage)
    {
        case Stage::attack:
            // The level is set to exactly the peak before the decay is planned from it.
            level = 1.0f;
            startSegment (Stage::decay, sustain, decay, curveRatio);
            break;
        case Stage::decay:
        case Stage::sustain:
            // Repeated every sample in sustain, so the level follows the sustain value exactly.
            level = sustain;
            samplesRemaining = 0;
            stage = Stage::sustain;
            break;
        case Stage::release:
        // At the end of release, reset zeroes the level, and an idle envelope stays idle.
        case Stage::idle: reset(); break;
    }
}
} // namespace wrenfield
