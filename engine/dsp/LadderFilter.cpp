/*
 * Runs the ladder filter over blocks, either for one filter or for two or four filters side by
 * side in vector lanes. Every path works in chunks of 64 samples. First, setCutoff turns each
 * sample's cutoff into a pole. Then holdsSettingsFor applies the chunk's first resonance and
 * decides whether drive, feedback and output gain stay fixed, which picks the settled or the
 * per-sample inner loop. The state is copied into a local for the run, joined across filters for
 * pairs, and split back afterwards. Each entry point uses an AVX2-targeted copy of the same inline
 * body when every filter involved allows it.
 */
#include "engine/dsp/LadderFilter.h"

#include "engine/dsp/CpuFeatures.h"
#include "engine/dsp/SafeValues.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace wrenfield
{
namespace
{
constexpr float log2Of10 = 3.321928095f;

// Gives the soft-clip amount (10^(dB/20) - 1) x 0.35, because exp2 of dB x log2(10)/20 equals
// 10^(dB/20). So 0 dB gives 0, 6 dB about 0.35 and 18 dB about 2.43.
float driveAmountFor (float decibels) noexcept { return (std::exp2 (decibels * (log2Of10 / 20.0f)) - 1.0f) * 0.35f; }
} // namespace

LadderFilter::LadderFilter() noexcept
{
    // Derives the pole and feedback from the default settings at 44.1 kHz, so they match the
    // settings before any prepare: 1800 Hz gives a pole of about 0.774, and the feedback is 0.18 x
    // 3.8 = 0.684.
    minusTwoPiOverRate = -6.2831855f / static_cast<float> (sampleRate);
    pole = std::exp (cutoffHz * minusTwoPiOverRate);
    feedback = resonance * feedbackScale;
    setVectorKernelAllowed (true);
}

void LadderFilter::prepare (double newSampleRate) noexcept
{
    sampleRate = sanitiseSampleRate (newSampleRate);
    // The ceiling is 0.45 of the rate, kept within 20 Hz..20 kHz: 44.1 kHz gives 19845 Hz and 96
    // kHz gives 20000 Hz. The stored cutoff is then limited again and its pole recomputed, because
    // both depend on the new rate.
    cutoffCeilingHz = std::max (20.0f, std::min (20000.0f, 0.45f * static_cast<float> (sampleRate)));
    minusTwoPiOverRate = -6.2831855f / static_cast<float> (sampleRate);

    cutoffHz = limitCutoff (cutoffHz, cutoffCeilingHz);
    pole = std::exp (cutoffHz * minusTwoPiOverRate);

    resonance = std::isfinite (resonance) ? std::clamp (resonance, 0.0f, 1.0f) : defaultResonance;
    feedback = resonance * feedbackScale;
    // Both ramps take the new rate's length and jump straight to the current settings, so nothing
    // glides in from stale values.
    compensation.prepare (sampleRate, rampSeconds);
    compensation.snapTo (compensationFor (resonance));

    driveAmount.prepare (sampleRate, rampSeconds);
    driveAmount.snapTo (driveAmountFor (driveDb));

    state = {};
}

void LadderFilter::reset() noexcept
{
    state = {};
    // Snapping drops any glide still in progress, while cutoff, resonance and drive keep their
    // values.
    driveAmount.snapToTarget();
    compensation.snapToTarget();
}

void LadderFilter::setDrive (float decibels) noexcept
{
    // Clamps the drive to 0..18 dB, and a NaN or infinity falls back to 3 dB before its amount
    // becomes the ramp target.
    driveDb = std::isfinite (decibels) ? std::clamp (decibels, 0.0f, 18.0f) : defaultDriveDb;
    driveAmount.setTarget (driveAmountFor (driveDb));
}

void LadderFilter::setVectorKernelAllowed (bool allowed) noexcept
{
    // Needs all three: the AVX2 build compiled in, the caller allowing it, and the processor
    // reporting AVX2.
    useAvx2Build = allowed && WRENFIELD_HAS_AVX2_BUILD && cpuSupportsAvx2();
}

void LadderFilter::processBlock (const float* cutoffValues, const float* resonanceValues, float* left,
                                 float* right, int numSamples) noexcept
{
#if WRENFIELD_HAS_AVX2_BUILD
    if (useAvx2Build)
    {
        processBlockAvx2 (cutoffValues, resonanceValues, left, right, numSamples);
        return;
    }
#endif
    processBlockWith (cutoffValues, resonanceValues, left, right, numSamples);
}

#if WRENFIELD_HAS_AVX2_BUILD
// The same source built for AVX2: three-operand instructions and broadcasts from memory, the same
// operations in the same order.
WRENFIELD_TARGET_AVX2 void LadderFilter::processBlockAvx2 (const float* cutoffValues, const float* resonanceValues,
                                                         float* left, float* right, int numSamples) noexcept
{
    processBlockWith (cutoffValues, resonanceValues, left, right, numSamples);
}
#endif

void LadderFilter::processBlockWith (const float* cutoffValues, const float* resonanceValues, float* left,
                                     float* right, int numSamples) noexcept
{
    // Chunks of 64 bound the pole array on the stack; a block of 150 runs as 64, 64 and 22.
    constexpr int chunk = 64;
    std::array<float, chunk> poles;

    for (int start = 0; start < numSamples; start += chunk)
    {
        const int n = std::min (chunk, numSamples - start);

        // Only a cutoff that really moves costs an exponential.
        for (int i = 0; i < n; ++i)
        {
            // Every cutoff in the chunk passes through setCutoff before any filtering, so the
            // filter holds the chunk's last cutoff and pole afterwards.
            setCutoff (cutoffValues[start + i]);
            poles[(size_t) i] = pole;
        }

        const bool settled = holdsSettingsFor (resonanceValues + start, n);
        // The run works on a local copy that is written back afterwards. filterRun writes its copy
        // back itself before a blow-up recovery, because that recovery works on the member.
        State st = state;
        if (settled)
            filterRun<true> (st, poles.data(), resonanceValues + start, left + start, right + start, n);
        else
            filterRun<false> (st, poles.data(), resonanceValues + start, left + start, right + start, n);
        state = st;
    }
}

template <bool settled>
void LadderFilter::filterRun (State& st, const float* poles, const float* resonanceValues, float* left, float* right,
                              int numSamples) noexcept
{
    // Held in locals: the output stores could otherwise be taken to change them.
    float drive = driveAmount.getTargetValue();
    float outputGain = outputScale * compensation.getTargetValue();
    float feedbackNow = feedback;

    for (int i = 0; i < numSamples; ++i)
    {
        // Sample 0's resonance was already set by holdsSettingsFor; later samples call
        // setResonance only when they differ from the one before. The negated equality also passes
        // a NaN on every time, and setResonance maps it to the default. The ramps step once per
        // sample, and feedback is reread because setResonance may change it.
        if constexpr (! settled)
        {
            if (i > 0 && ! (resonanceValues[i] == resonanceValues[i - 1]))
                setResonance (resonanceValues[i]);
            drive = driveAmount.getNextValue();
            outputGain = outputScale * compensation.getNextValue();
            feedbackNow = feedback;
        }

        const FloatLanes y = step (st, FloatLanes (left[i], right[i], 0.0f, 0.0f), poles[i], drive, feedbackNow,
                                   outputGain);
        left[i] = y[0];
        right[i] = y[1];

        // Mask 3 covers lanes 0 and 1, the left and right outputs. If either is not finite, the
        // local state goes to the member so that recoverFromBlowUp can clear that channel, and it
        // is loaded back afterwards.
        if ((finiteLaneBits (y) & 3) != 3)
        {
            state = st;
            recoverFromBlowUp (left[i], right[i]);
            st = state;
            if constexpr (settled)
            {
                // The ramps were at their targets already, so the values hold.
                drive = driveAmount.getTargetValue();
                outputGain = outputScale * compensation.getTargetValue();
            }
        }
    }
}

// The same resonance set again changes nothing.
bool LadderFilter::holdsSettingsFor (const float* resonanceValues, int numSamples) noexcept
{
    // Needs numSamples of at least 1, which every caller's chunk provides. The first resonance is
    // applied here, which updates feedback and the compensation target before the run.
    setResonance (resonanceValues[0]);
    const float first = resonanceValues[0];
    int differs = 0;
    for (int i = 1; i < numSamples; ++i)
        differs |= resonanceValues[i] == first ? 0 : 1;
    return differs == 0 && ! driveAmount.isRamping() && ! compensation.isRamping();
}

LadderFilter::State LadderFilter::joinStates (const State& a, const State& b) noexcept
{
    // Puts a's five state vectors into lanes 0 and 1 and b's into lanes 2 and 3, one joined vector
    // per field.
    return { joinLowHalves (a.s0, b.s0), joinLowHalves (a.s1, b.s1), joinLowHalves (a.s2, b.s2),
             joinLowHalves (a.s3, b.s3), joinLowHalves (a.s4, b.s4) };
}

// The lanes of one filter out of a joined state, into that filter's own state, whose lanes 2 and 3
// are always 0 and stay so.
LadderFilter::State LadderFilter::lowerLanes (const State& st, const State& own) noexcept
{
    return { withLowerHalfOf (own.s0, st.s0), withLowerHalfOf (own.s1, st.s1), withLowerHalfOf (own.s2, st.s2),
             withLowerHalfOf (own.s3, st.s3), withLowerHalfOf (own.s4, st.s4) };
}

LadderFilter::State LadderFilter::upperLanes (const State& st, const State& own) noexcept
{
    // The mirror of lowerLanes: lanes 2 and 3 of the joined state go back into b's own state.
    return { withUpperHalfOf (own.s0, st.s0), withUpperHalfOf (own.s1, st.s1), withUpperHalfOf (own.s2, st.s2),
             withUpperHalfOf (own.s3, st.s3), withUpperHalfOf (own.s4, st.s4) };
}

void LadderFilter::processPair (LadderFilter& a, const Block& blockA, LadderFilter& b, const Block& blockB) noexcept
{
#if WRENFIELD_HAS_AVX2_BUILD
    // The AVX2 copy runs only when both filters allow it, since one pass drives both.
    if (a.useAvx2Build && b.useAvx2Build)
    {
        processPairAvx2 (a, blockA, b, blockB);
        return;
    }
#endif
    processPairWith (a, blockA, b, blockB);
}

#if WRENFIELD_HAS_AVX2_BUILD
WRENFIELD_TARGET_AVX2 void LadderFilter::processPairAvx2 (LadderFilter& a, const Block& blockA, LadderFilter& b,
                                                        const Block& blockB) noexcept
{
    processPairWith (a, blockA, b, blockB);
}
#endif

void LadderFilter::processPairWith (LadderFilter& a, const Block& blockA, LadderFilter& b, const Block& blockB) noexcept
{
    constexpr int chunk = 64;
    std::array<float, chunk> polesA, polesB;
    // Only the length the two blocks share runs jointly, and a negative length counts as 0. With
    // 64 samples for a and 40 for b, 40 run side by side and a's last 24 go through
    // a.processBlock.
    const int common = std::max (0, std::min (blockA.numSamples, blockB.numSamples));

    for (int start = 0; start < common; start += chunk)
    {
        const int n = std::min (chunk, common - start);

        for (int i = 0; i < n; ++i)
        {
            a.setCutoff (blockA.cutoffHz[start + i]);
            b.setCutoff (blockB.cutoffHz[start + i]);
            polesA[(size_t) i] = a.pole;
            polesB[(size_t) i] = b.pole;
        }

        // Both calls run before the test, so each filter gets its first resonance; the settled
        // loop is used only when both hold.
        const bool aHolds = a.holdsSettingsFor (blockA.resonance + start, n);
        const bool bHolds = b.holdsSettingsFor (blockB.resonance + start, n);

        State st = joinStates (a.state, b.state);
        if (aHolds && bHolds)
            pairRun<true> (a, b, st, polesA.data(), polesB.data(), blockA, blockB, start, n);
        else
            pairRun<false> (a, b, st, polesA.data(), polesB.data(), blockA, blockB, start, n);
        // Lanes 0 and 1 of the joined state go back to a, and lanes 2 and 3 go to b.
        a.state = lowerLanes (st, a.state);
        b.state = upperLanes (st, b.state);
    }

    // A note that ended inside the chunk leaves the other filter to finish alone.
    if (blockA.numSamples > common)
        a.processBlock (blockA.cutoffHz + common, blockA.resonance + common, blockA.left + common,
                        blockA.right + common, blockA.numSamples - common);
    if (blockB.numSamples > common)
        b.processBlock (blockB.cutoffHz + common, blockB.resonance + common, blockB.left + common,
                        blockB.right + common, blockB.numSamples - common);
}

template <bool settled>
void LadderFilter::pairRun (LadderFilter& a, LadderFilter& b, State& st, const float* polesA, const float* polesB,
                            const Block& blockA, const Block& blockB, int start, int numSamples) noexcept
{
    // Held in locals: the output stores could otherwise be taken to change them.
    const auto lanes = [] (float forA, float forB) { return joinLowHalves (forA, forB); };
    // The settled loop keeps these target values for the whole run, with a's value in the low
    // lanes and b's in the high lanes.
    FloatLanes driveLanes = lanes (a.driveAmount.getTargetValue(), b.driveAmount.getTargetValue());
    FloatLanes gainLanes = lanes (outputScale * a.compensation.getTargetValue(),
                                  outputScale * b.compensation.getTargetValue());
    FloatLanes feedbackLanes = lanes (a.feedback, b.feedback);

    for (int i = 0; i < numSamples; ++i)
    {
        const int k = start + i;
        if constexpr (! settled)
        {
            if (i > 0 && ! (blockA.resonance[k] == blockA.resonance[k - 1]))
                a.setResonance (blockA.resonance[k]);
            if (i > 0 && ! (blockB.resonance[k] == blockB.resonance[k - 1]))
                b.setResonance (blockB.resonance[k]);
            const float driveA = a.driveAmount.getNextValue();
            const float gainA = outputScale * a.compensation.getNextValue();
            const float driveB = b.driveAmount.getNextValue();
            const float gainB = outputScale * b.compensation.getNextValue();
            driveLanes = lanes (driveA, driveB);
            gainLanes = lanes (gainA, gainB);
            feedbackLanes = lanes (a.feedback, b.feedback);
        }

        const FloatLanes y = step (st, FloatLanes (blockA.left[k], blockA.right[k], blockB.left[k], blockB.right[k]),
                                   lanes (polesA[i], polesB[i]), driveLanes, feedbackLanes, gainLanes);
        blockA.left[k] = y[0];
        blockA.right[k] = y[1];
        blockB.left[k] = y[2];
        blockB.right[k] = y[3];

        // A channel that blew up clears its own filter's lanes, as it would alone.
        const int finite = finiteLaneBits (y);
        // Mask 3 is a's left and right, and mask 12 is b's. A blown-up filter has its lanes split
        // out, recovered on its member and rejoined with the other filter's lanes as they stand in
        // st. b's branch reads st after that rejoin, so a's cleared lanes stay cleared.
        if ((finite & 3) != 3)
        {
            a.state = lowerLanes (st, a.state);
            a.recoverFromBlowUp (blockA.left[k], blockA.right[k]);
            st = joinStates (a.state, upperLanes (st, b.state));
        }
        if ((finite & 12) != 12)
        {
            b.state = upperLanes (st, b.state);
            b.recoverFromBlowUp (blockB.left[k], blockB.right[k]);
            st = joinStates (lowerLanes (st, a.state), b.state);
        }
    }
}

void LadderFilter::processTwoPairs (LadderFilter& a, const Block& blockA, LadderFilter& b, const Block& blockB,
                                    LadderFilter& c, const Block& blockC, LadderFilter& d,
                                    const Block& blockD) noexcept
{
#if WRENFIELD_HAS_AVX2_BUILD
    // The AVX2 copy needs all four filters to allow it; otherwise the baseline body runs.
    if (a.useAvx2Build && b.useAvx2Build && c.useAvx2Build && d.useAvx2Build)
    {
        processTwoPairsAvx2 (a, blockA, b, blockB, c, blockC, d, blockD);
        return;
    }
#endif
    processTwoPairsWith (a, blockA, b, blockB, c, blockC, d, blockD);
}

#if WRENFIELD_HAS_AVX2_BUILD
WRENFIELD_TARGET_AVX2 void LadderFilter::processTwoPairsAvx2 (LadderFilter& a, const Block& blockA, LadderFilter& b,
                                                            const Block& blockB, LadderFilter& c, const Block& blockC,
                                                            LadderFilter& d, const Block& blockD) noexcept
{
    processTwoPairsWith (a, blockA, b, blockB, c, blockC, d, blockD);
}
#endif

void LadderFilter::processTwoPairsWith (LadderFilter& a, const Block& blockA, LadderFilter& b, const Block& blockB,
                                        LadderFilter& c, const Block& blockC, LadderFilter& d,
                                        const Block& blockD) noexcept
{
    // Interleaving needs all four blocks to be the same length. Otherwise the pairs run one after
    // the other through processPairWith, which handles unequal lengths.
    const int length = blockA.numSamples;
    if (blockB.numSamples != length || blockC.numSamples != length || blockD.numSamples != length)
    {
        processPairWith (a, blockA, b, blockB);
        processPairWith (c, blockC, d, blockD);
        return;
    }

    constexpr int chunk = 64;
    std::array<float, chunk> polesA, polesB, polesC, polesD;

    for (int start = 0; start < length; start += chunk)
    {
        const int n = std::min (chunk, length - start);

        for (int i = 0; i < n; ++i)
        {
            a.setCutoff (blockA.cutoffHz[start + i]);
            b.setCutoff (blockB.cutoffHz[start + i]);
            c.setCutoff (blockC.cutoffHz[start + i]);
            d.setCutoff (blockD.cutoffHz[start + i]);
            polesA[(size_t) i] = a.pole;
            polesB[(size_t) i] = b.pole;
            polesC[(size_t) i] = c.pole;
            polesD[(size_t) i] = d.pole;
        }

        // Bitwise & rather than && makes every holdsSettingsFor call run, so each of the four
        // filters gets its chunk's first resonance even after an earlier one fails.
        const bool firstHolds = a.holdsSettingsFor (blockA.resonance + start, n)
                              & b.holdsSettingsFor (blockB.resonance + start, n);
        const bool secondHolds = c.holdsSettingsFor (blockC.resonance + start, n)
                               & d.holdsSettingsFor (blockD.resonance + start, n);

        PairRun first { a, b, blockA, blockB, polesA.data(), polesB.data(), joinStates (a.state, b.state) };
        PairRun second { c, d, blockC, blockD, polesC.data(), polesD.data(), joinStates (c.state, d.state) };
        // The two pairs' samples are interleaved only when both pairs are settled. Otherwise each
        // pair runs its whole chunk in turn, with its own settled or unsettled loop.
        if (firstHolds && secondHolds)
        {
            twoSettledRuns (first, second, start, n);
        }
        else
        {
            for (auto* run : { &first, &second })
            {
                auto& r = *run;
                if (run == &first ? firstHolds : secondHolds)
                    pairRun<true> (r.a, r.b, r.st, r.polesA, r.polesB, r.blockA, r.blockB, start, n);
                else
                    pairRun<false> (r.a, r.b, r.st, r.polesA, r.polesB, r.blockA, r.blockB, start, n);
            }
        }

        for (auto* run : { &first, &second })
        {
            // Each run's joined state is split back into its two filters before the next chunk.
            run->a.state = lowerLanes (run->st, run->a.state);
            run->b.state = upperLanes (run->st, run->b.state);
        }
    }
}

// pairRun<true> of both pairs, sample by sample side by side.
void LadderFilter::twoSettledRuns (PairRun& first, PairRun& second, int start, int numSamples) noexcept
{
    const auto lanes = [] (float forA, float forB) { return joinLowHalves (forA, forB); };
    // Builds one pair's settings as joined lanes, in the order drive, feedback, output gain in
    // which settledPairStep takes them.
    const auto settings = [&lanes] (const PairRun& run)
    {
        const auto& a = run.a;
        const auto& b = run.b;
        return std::array<FloatLanes, 3> { lanes (a.driveAmount.getTargetValue(), b.driveAmount.getTargetValue()),
                                           lanes (a.feedback, b.feedback),
                                           lanes (outputScale * a.compensation.getTargetValue(),
                                                  outputScale * b.compensation.getTargetValue()) };
    };
    // Held in locals: the output stores could otherwise be taken to change them.
    const auto one = settings (first), two = settings (second);

    for (int i = 0; i < numSamples; ++i)
    {
        // start + i indexes the blocks, and i indexes the chunk's pole arrays.
        settledPairStep (first, one[0], one[1], one[2], start + i, i);
        settledPairStep (second, two[0], two[1], two[2], start + i, i);
    }
}

void LadderFilter::settledPairStep (PairRun& run, FloatLanes drive, FloatLanes feedback, FloatLanes gain, int k,
                                    int i) noexcept
{
    const FloatLanes y =
        step (run.st, FloatLanes (run.blockA.left[k], run.blockA.right[k], run.blockB.left[k], run.blockB.right[k]),
              joinLowHalves (run.polesA[i], run.polesB[i]), drive, feedback, gain);
    run.blockA.left[k] = y[0];
    run.blockA.right[k] = y[1];
    run.blockB.left[k] = y[2];
    run.blockB.right[k] = y[3];

    // As in pairRun: a blown-up channel clears its own filter's lanes; the settings were at their
    // targets already, so they hold.
    const int finite = finiteLaneBits (y);
    if ((finite & 3) != 3)
    {
        run.a.state = lowerLanes (run.st, run.a.state);
        run.a.recoverFromBlowUp (run.blockA.left[k], run.blockA.right[k]);
        run.st = joinStates (run.a.state, upperLanes (run.st, run.b.state));
    }
    if ((finite & 12) != 12)
    {
        run.b.state = upperLanes (run.st, run.b.state);
        run.b.recoverFromBlowUp (run.blockB.left[k], run.blockB.right[k]);
        run.st = joinStates (lowerLanes (run.st, run.a.state), run.b.state);
    }
}

void LadderFilter::recoverFromBlowUp (float& left, float& right) noexcept
{
    // Only a blown-up channel loses its state; the ramps are shared, so both channels see them land.
    for (int ch = 0; ch < 2; ++ch)
    {
        // Channel ch is lane ch of every state vector. A non-finite sample has that lane zeroed in
        // all five vectors and is itself set to 0.
        float& sample = ch == 0 ? left : right;
        if (! std::isfinite (sample))
        {
            for (auto* lanes : { &state.s0, &state.s1, &state.s2, &state.s3, &state.s4 })
                lanes->v[ch] = 0.0f;
            sample = 0.0f;
        }
    }
    // Works on the member state, so a caller running on a local copy must store it first and
    // reload it afterwards.
    driveAmount.snapToTarget();
    compensation.snapToTarget();
}
} // namespace wrenfield
