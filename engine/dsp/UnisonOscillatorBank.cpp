/*
 * Renders one voice's oscillators as up to four unison copies each of oscillator 1 and oscillator
 * 2, and mixes them into a stereo sample. prepare sets the ramp lengths and then resets. noteOn
 * picks the copy count, pan polarity, copy gain and start phases, and snaps every ramp. setDetune
 * and setSpread only move ramp targets. renderSample and renderBlock step the detune ramps, run
 * both PolyBlepLanes, then weight each copy by its pan gains. For each chunk, renderBlock picks a
 * per-sample path while any ramp moves, and a fixed-ratio path with a lane-wise or scalar mix once
 * the ramps settle.
 */
#include "engine/dsp/UnisonOscillatorBank.h"

#include "engine/dsp/FloatLanes.h"

#include <cmath>

namespace wrenfield
{
namespace
{
// Local alias, so the table dimensions below follow the class constant.
constexpr int maxCopies = UnisonOscillatorBank::maxCopies;

// Offsets by number of copies (row) and copy (column). Detune in units of the detune amount, pan
// in units of the spread, start phase in cycles.
constexpr float detuneOffsets[maxCopies][maxCopies] = { { 0.0f, 0.0f, 0.0f, 0.0f },
                                                        { -0.5f, 0.5f, 0.0f, 0.0f },
                                                        { -1.0f, 0.0f, 1.0f, 0.0f },
                                                        { -1.0f, -0.6f, 0.6f, 1.0f } };

// The row is copies - 1 and the column is the copy; entries past the active count are zero and are
// never read. With three copies and spread 0.5, the positions are -0.5, 0, 0.5 before panPolarity
// is applied.
constexpr float panOffsets[maxCopies][maxCopies] = { { 0.0f, 0.0f, 0.0f, 0.0f },
                                                     { -1.0f, 1.0f, 0.0f, 0.0f },
                                                     { -1.0f, 0.0f, 1.0f, 0.0f },
                                                     { -1.0f, -1.0f / 3.0f, 1.0f / 3.0f, 1.0f } };

// With four copies, the lanes start at -1/8, -1/24, 1/24 and 1/8 of a cycle, so the copies do not
// begin in phase.
constexpr double phaseOffsets[maxCopies][maxCopies] = { { 0.0, 0.0, 0.0, 0.0 },
                                                        { -1.0 / 32.0, 1.0 / 32.0, 0.0, 0.0 },
                                                        { -1.0 / 12.0, 0.0, 1.0 / 12.0, 0.0 },
                                                        { -1.0 / 8.0, -1.0 / 24.0, 1.0 / 24.0, 1.0 / 8.0 } };

// Oscillator 2 starts a quarter cycle after oscillator 1.
constexpr double osc2PhaseOffset = 0.25;

// NaN, infinities and values at or below zero all give 0, and anything above 30 gives 30; for
// example, 45 becomes 30.
float limitDetune (float cents) noexcept { return std::isfinite (cents) && cents > 0.0f ? std::min (cents, 30.0f) : 0.0f; }
// Clamps to 0..1; a non-finite value, even +inf, gives 0, which silences oscillator 2 in mix.
float limitGain (float value) noexcept { return std::isfinite (value) ? std::clamp (value, 0.0f, 1.0f) : 0.0f; }
// A non-finite or non-positive value gives 0 and a value above 1 gives 1, so a negative spread
// acts as no spread.
float limitUnit (float value) noexcept { return std::isfinite (value) && value > 0.0f ? std::min (value, 1.0f) : 0.0f; }
} // namespace

// Gains start at 0 here, so until prepare or reset snaps them to 1, mix returns silence.
UnisonOscillatorBank::UnisonOscillatorBank (int index) noexcept : voiceIndex (index)
{
    for (int i = 0; i < maxCopies; ++i)
    {
        detuneRatio[(size_t) i].snapTo (1.0);
        leftGain[(size_t) i].snapTo (0.0f);
        rightGain[(size_t) i].snapTo (0.0f);
    }
}

void UnisonOscillatorBank::prepare (double newSampleRate) noexcept
{
    sampleRate = sanitiseSampleRate (newSampleRate);

    osc1.prepare (sampleRate);
    osc2.prepare (sampleRate);
    // One length is shared by all twelve ramps, so detune and pan glides take the same time.
    const int rampLength = floorSamples (sampleRate, rampSeconds);
    for (size_t i = 0; i < (size_t) maxCopies; ++i)
    {
        detuneRatio[i].setRampLength (rampLength);
        leftGain[i].setRampLength (rampLength);
        rightGain[i].setRampLength (rampLength);
    }

    // Runs after the lengths are set, so every ramp is snapped to its settled value at the new
    // rate.
    reset();
}

// Returns to a single centred copy: ratio 1 and gain 1 on both sides, which is what updatePanGains
// gives for pan 0.
void UnisonOscillatorBank::reset() noexcept
{
    detuneCents = 0.0f;
    spread = 0.0f;
    copies = 1;
    copyGain = 1.0f;
    restartOscillators();

    for (size_t i = 0; i < (size_t) maxCopies; ++i)
    {
        detuneRatio[i].snapTo (1.0);
        leftGain[i].snapTo (1.0f);
        rightGain[i].snapTo (1.0f);
    }
}

void UnisonOscillatorBank::setVectorKernelAllowed (bool allowed) noexcept
{
    osc1.setVectorKernelAllowed (allowed);
    osc2.setVectorKernelAllowed (allowed);
}

void UnisonOscillatorBank::restartOscillators() noexcept
{
    // Every lane of oscillator 1 starts at phase 0 and every lane of oscillator 2 a quarter cycle
    // later; the unison offsets are applied only in noteOn.
    const std::array<double, maxCopies> osc1Phases {};
    std::array<double, maxCopies> osc2Phases {};
    osc2Phases.fill (osc2PhaseOffset);
    osc1.reset (osc1Phases.data());
    osc2.reset (osc2Phases.data());
}

void UnisonOscillatorBank::noteOn (int newNote, int unisonVoices, float newDetuneCents, float newSpread,
                                   const OscillatorShapes& newShapes) noexcept
{
    note = std::clamp (newNote, 0, 127);
    // panPolarity reads the clamped note. For example, note 60 on voice index 1 gives (0 ^ 1) = 1,
    // so polarity is -1 and every pan position is mirrored.
    copies = std::clamp (unisonVoices, 1, maxCopies);

    // Neighbouring notes and voices mirror the stereo picture.
    panPolarity = ((note & 1) ^ (voiceIndex & 1)) != 0 ? -1.0f : 1.0f;

    detuneCents = limitDetune (newDetuneCents);
    spread = limitUnit (newSpread);
    // One copy gives 1, two give about 0.536 and four give 4^-0.9, about 0.287, so four in-phase
    // copies sum to about 1.15 rather than 4.
    copyGain = std::pow ((float) copies, -0.9f);
    shapes = newShapes;

    // Copies beyond the active count start at phase 0; the oscillators wrap the phases into 0..1.
    std::array<double, maxCopies> osc1Phases {};
    std::array<double, maxCopies> osc2Phases {};
    for (int i = 0; i < maxCopies; ++i)
    {
        // With three copies, the offsets are -1/12, 0 and 1/12; oscillator 2 receives the same
        // values plus 0.25.
        const double offset = i < copies ? phaseOffsets[copies - 1][i] : 0.0;
        osc1Phases[(size_t) i] = offset;
        osc2Phases[(size_t) i] = offset + osc2PhaseOffset;
    }

    osc1.noteOn (osc1Phases.data(), shapes.osc1Waveform, shapes.osc1PulseWidth);
    osc2.noteOn (osc2Phases.data(), shapes.osc2Waveform, shapes.osc2PulseWidth);

    // Snapping means a new note starts at its own detune and pan at once, with no glide from the
    // previous note's values.
    updateDetuneRatios (true);
    updatePanGains (true);
}

void UnisonOscillatorBank::setDetune (float cents) noexcept
{
    const float limited = limitDetune (cents);
    // An unchanged value returns early, so a running glide is not retargeted.
    if (limited == detuneCents)
        return;

    detuneCents = limited;
    updateDetuneRatios (false);
}

void UnisonOscillatorBank::setSpread (float value) noexcept
{
    const float limited = limitUnit (value);
    if (limited == spread)
        return;

    spread = limited;
    updatePanGains (false);
}

// Unlike noteOn, no phases are passed, so only waveform and pulse width are updated.
void UnisonOscillatorBank::setOscillatorShapes (const OscillatorShapes& newShapes) noexcept
{
    shapes = newShapes;
    osc1.setWaveform (shapes.osc1Waveform);
    osc1.setPulseWidth (shapes.osc1PulseWidth);
    osc2.setWaveform (shapes.osc2Waveform);
    osc2.setPulseWidth (shapes.osc2PulseWidth);
}

// detuneCents is the deviation of the outermost copies: with two copies each lies half of it away
// from the centre.
void UnisonOscillatorBank::updateDetuneRatios (bool snap) noexcept
{
    // Only active copies are updated; the ratios of inactive lanes are never read, because every
    // reader loops to copies.
    for (int i = 0; i < copies; ++i)
    {
        // With four copies and 20 cents, the offsets -1, -0.6, 0.6, 1 give -20, -12, +12 and +20
        // cents; +20 gives 2^(20/1200), about 1.01162.
        const double ratio = std::pow (2.0, (double) detuneOffsets[copies - 1][i] * (double) detuneCents / 1200.0);
        auto& ramp = detuneRatio[(size_t) i];
        if (snap)
            ramp.snapTo (ratio);
        else
            ramp.setTarget (ratio);
    }
}

// Equal-power law: a centred copy has gain 1 on both sides, a copy at the edge sqrt 2 and 0.
void UnisonOscillatorBank::updatePanGains (bool snap) noexcept
{
    for (int i = 0; i < copies; ++i)
    {
        // With three copies, spread 0.5 and polarity 1, copy 2 has pan 0.5, giving left sqrt(0.5)
        // ≈ 0.707 and right sqrt(1.5) ≈ 1.225. The squares always sum to 2, since (1 - p) + (1 +
        // p) = 2.
        const float pan = std::clamp (panOffsets[copies - 1][i] * spread * panPolarity, -1.0f, 1.0f);
        const float left = std::sqrt (std::max (0.0f, 1.0f - pan));
        const float right = std::sqrt (std::max (0.0f, 1.0f + pan));
        if (snap)
        {
            leftGain[(size_t) i].snapTo (left);
            rightGain[(size_t) i].snapTo (right);
        }
        else
        {
            leftGain[(size_t) i].setTarget (left);
            rightGain[(size_t) i].setTarget (right);
        }
    }
}

// Each call steps each active copy's gain ramps once, so one call is exactly one sample.
// Oscillator 2 is scaled by its level and enable before being added to oscillator 1, and only the
// first copies entries of each array are read.
StereoSample UnisonOscillatorBank::mix (const float* osc1Samples, const float* osc2Samples, float osc2Gain,
                                        float osc2Enable) noexcept
{
    const float g = limitGain (osc2Gain);
    const float e = limitGain (osc2Enable);

    StereoSample out;
    for (int i = 0; i < copies; ++i)
    {
        const float mono = (osc2Samples[i] * g * e + osc1Samples[i]) * copyGain;
        out.left += leftGain[(size_t) i].getNextValue() * mono;
        out.right += rightGain[(size_t) i].getNextValue() * mono;
    }
    return out;
}

// The detune ramps are stepped here and the gain ramps inside mix, so one call advances every
// active ramp by one sample.
StereoSample UnisonOscillatorBank::renderSample (double osc1Frequency, double osc2Frequency, float osc2Gain,
                                                 float osc2Enable) noexcept
{
    std::array<double, maxCopies> hz1, hz2;
    for (int i = 0; i < copies; ++i)
    {
        const double k = detuneRatio[(size_t) i].getNextValue();
        hz1[(size_t) i] = k * osc1Frequency;
        hz2[(size_t) i] = k * osc2Frequency;
    }

    std::array<float, maxCopies> s1, s2;
    osc2.process (hz2.data(), s2.data(), 1, copies);
    osc1.process (hz1.data(), s1.data(), 1, copies);
    return mix (s1.data(), s2.data(), osc2Gain, osc2Enable);
}

// Works in chunks of 64 so the scratch buffers fit fixed-size arrays. Index j * maxCopies + i
// holds copy i of sample j, with a stride of four even when fewer copies are active.
void UnisonOscillatorBank::renderBlock (const double* osc1Frequency, const double* osc2Frequency,
                                        const float* osc2Gain, const float* osc2Enable, float* left, float* right,
                                        int numSamples) noexcept
{
    // The two oscillators share nothing but the detune ratios, so each can run a whole chunk alone.
    std::array<double, chunkSize * maxCopies> hz1, hz2;
    std::array<float, chunkSize * maxCopies> s1, s2;

    for (int start = 0; start < numSamples; start += chunkSize)
    {
        // For example, 150 samples run as chunks of 64, 64 and 22.
        const int n = std::min (chunkSize, numSamples - start);
        const auto* f1 = osc1Frequency + start;
        const auto* f2 = osc2Frequency + start;
        // Oscillator 2's copies, maxCopies values a sample: its own buffer, or beside oscillator 1's
        // when the two ran as one.
        const float* osc2Samples = s2.data();

        // While a detune glide runs, each copy's ratio is stepped once per sample, as renderSample
        // does, and the per-sample frequencies are written out for the oscillators.
        if (isAnyRamping (detuneRatio))
        {
            for (int j = 0; j < n; ++j)
            {
                for (int i = 0; i < copies; ++i)
                {
                    const double k = detuneRatio[(size_t) i].getNextValue();
                    hz1[(size_t) (j * maxCopies + i)] = k * f1[j];
                    hz2[(size_t) (j * maxCopies + i)] = k * f2[j];
                }
            }

            osc2.process (hz2.data(), s2.data(), n, copies);
            osc1.process (hz1.data(), s1.data(), n, copies);
        }
        else
        {
            // A settled ramp keeps giving its target, so each copy runs at a fixed ratio.
            std::array<double, maxCopies> k {};
            for (int i = 0; i < copies; ++i)
                k[(size_t) i] = detuneRatio[(size_t) i].getTargetValue();

            // When this returns true, each sample's row in s1 holds oscillator 1's copies followed
            // by oscillator 2's, so oscillator 2's copies are read from s1 offset by copies.
            if (PolyBlepLanes<maxCopies>::processDetunedTogether (osc1, f1, osc2, f2, k.data(), s1.data(), n, copies))
            {
                osc2Samples = s1.data() + copies;
            }
            else
            {
                osc2.processDetuned (f2, k.data(), s2.data(), n, copies);
                osc1.processDetuned (f1, k.data(), s1.data(), n, copies);
            }
        }

        // While any pan gain glides, mix runs for each sample so the gain ramps step in time.
        if (isAnyRamping (leftGain) || isAnyRamping (rightGain))
        {
            for (int j = 0; j < n; ++j)
            {
                const auto frame = mix (s1.data() + j * maxCopies, osc2Samples + j * maxCopies, osc2Gain[start + j],
                                        osc2Enable[start + j]);
                left[start + j] = frame.left;
                right[start + j] = frame.right;
            }
        }
        else if (const bool paired = osc2Samples == s1.data() + copies; copies == maxCopies || paired)
        {
            // Every lane sounds: four samples are mixed at a time, copy by copy, each sum taken in
            // the same order as one sample at a time.
            const auto gains = [] (const std::array<LinearRamp<float>, maxCopies>& ramps)
            {
                return std::array<FloatLanes, maxCopies> { ramps[0].getTargetValue(), ramps[1].getTargetValue(),
                                                           ramps[2].getTargetValue(), ramps[3].getTargetValue() };
            };
            // Each copy's target gain becomes a FloatLanes, so one vector scales four consecutive
            // samples of that copy; gains of inactive copies are packed but not read.
            const auto l = gains (leftGain), r = gains (rightGain);
            // The lane-wise form of limitGain: values are clamped to 0..1, and non-finite lanes
            // are replaced with 0 by the select.
            const auto limit = [] (FloatLanes x)
            { return select (isFiniteMask (x), minOf (maxOf (x, 0.0f), 1.0f), 0.0f); };

            int j = 0;
            // Groups of four samples; the remainder goes to the tail loop, so a chunk of 22 runs
            // five groups and then two single samples.
            for (; j + 4 <= n; j += 4)
            {
                // a[i]: copy i of the four samples; b[i] the same of oscillator 2. Side by side, both
                // oscillators' copies come out of one transpose, oscillator 1's first.
                std::array<FloatLanes, maxCopies> lanes1, lanes2;
                // Row j + q holds the copies of sample j + q; after the transpose, lanes1[i] holds
                // copy i across the four samples.
                for (int q = 0; q < 4; ++q)
                    lanes1[(size_t) q] = loadLanes (s1.data() + (j + q) * maxCopies);
                transpose (lanes1[0], lanes1[1], lanes1[2], lanes1[3]);
                // When paired, oscillator 2's copies already sit in lanes1 from index copies
                // onward after the same transpose, so no second load is needed.
                if (! paired)
                {
                    for (int q = 0; q < 4; ++q)
                        lanes2[(size_t) q] = loadLanes (osc2Samples + (j + q) * maxCopies);
                    transpose (lanes2[0], lanes2[1], lanes2[2], lanes2[3]);
                }
                const FloatLanes* a = lanes1.data();
                const FloatLanes* b = paired ? lanes1.data() + copies : lanes2.data();

                // Level and enable for the same four samples, read straight from the block's
                // per-sample arrays.
                const FloatLanes g = limit (loadLanes (osc2Gain + start + j));
                const FloatLanes e = limit (loadLanes (osc2Enable + start + j));
                FloatLanes sumLeft = 0.0f, sumRight = 0.0f;
                for (size_t i = 0; i < (size_t) copies; ++i)
                {
                    const FloatLanes mono = (b[i] * g * e + a[i]) * copyGain;
                    sumLeft = sumLeft + l[i] * mono;
                    sumRight = sumRight + r[i] * mono;
                }
                storeLanes (left + start + j, sumLeft);
                storeLanes (right + start + j, sumRight);
            }

            // No gain ramp is moving, so mix's getNextValue returns the targets that the lane loop
            // used.
            for (; j < n; ++j)
            {
                const auto frame = mix (s1.data() + j * maxCopies, osc2Samples + j * maxCopies, osc2Gain[start + j],
                                        osc2Enable[start + j]);
                left[start + j] = frame.left;
                right[start + j] = frame.right;
            }
        }
        else
        {
            // Scalar path for a partial copy count when the oscillators ran separately; the target
            // gains are read once per chunk.
            std::array<float, maxCopies> l {}, r {};
            for (int i = 0; i < copies; ++i)
            {
                l[(size_t) i] = leftGain[(size_t) i].getTargetValue();
                r[(size_t) i] = rightGain[(size_t) i].getTargetValue();
            }

            for (int j = 0; j < n; ++j)
            {
                const float g = limitGain (osc2Gain[start + j]);
                const float e = limitGain (osc2Enable[start + j]);
                const float* a = s1.data() + j * maxCopies;
                const float* b = osc2Samples + j * maxCopies;
                float sumLeft = 0.0f, sumRight = 0.0f;
                for (int i = 0; i < copies; ++i)
                {
                    const float mono = (b[i] * g * e + a[i]) * copyGain;
                    sumLeft += l[(size_t) i] * mono;
                    sumRight += r[(size_t) i] * mono;
                }
                left[start + j] = sumLeft;
                right[start + j] = sumRight;
            }
        }
    }
}

// Only active copies are checked, and once one is ramping the remaining isRamping calls are
// skipped.
template <typename RampArray>
bool UnisonOscillatorBank::isAnyRamping (const RampArray& ramps) const noexcept
{
    bool any = false;
    for (int i = 0; i < copies; ++i)
        any = any || ramps[(size_t) i].isRamping();
    return any;
}

} // namespace wrenfield
