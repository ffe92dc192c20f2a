#pragma once

// N band-limited oscillators that always share one shape (waveform, its 5 ms crossfade and the
// gliding pulse width) and differ only in phase and frequency: the unison copies of one oscillator.
// Laid out as one array per quantity, lane by lane, so the copies run side by side; the waveform
// is chosen once per call, never per lane or per sample within a block. Every lane gives exactly
// the samples a lone oscillator with the same history would give (PolyBlepOscillator is the
// one-lane case). Four lanes run through an AVX2 kernel where the processor has it; it keeps the
// same operation order, so both give the same samples.

#include "engine/dsp/OscillatorShapes.h"
#include "engine/dsp/PolyBlepAvx2.h"
#include "engine/dsp/PolyBlep.h"
#include "engine/dsp/Ramp.h"
#include "engine/dsp/SafeValues.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <utility>

namespace wrenfield
{
// floor (rate x seconds) for ramps and max (1, round (rate x seconds)) for counts, both held inside
// int so that an absurd rate cannot overflow them.
inline int floorSamples (double sampleRate, double seconds) noexcept
{
    return (int) std::min (std::floor (sampleRate * seconds), (double) std::numeric_limits<int>::max());
}

inline int roundSamples (double sampleRate, double seconds) noexcept
{
    return (int) std::clamp (std::round (sampleRate * seconds), 1.0, (double) std::numeric_limits<int>::max());
}

template <int N>
class PolyBlepLanes
{
public:
    static constexpr int maxLanes = N;

    PolyBlepLanes() noexcept
    {
        phase.fill (0.0);
        frequency.fill (0.0);
        increment.fill (0.0);
        oneMinusIncrement.fill (1.0);
        inverseIncrement.fill (0.0);
        triangleState.fill (-0.25);
        crossfadeRemaining.fill (0);
        pulseWidthRamp.snapTo (pulseWidth);
    }

    // Any thread before playback. Allows the vector kernel where the processor has one (the
    // default); tests turn it off to run the scalar loop on the same machine.
    void setVectorKernelAllowed (bool allowed) noexcept
    {
        useVectorKernel = allowed && hasVectorKernel && cpuSupportsAvx2();
    }
    bool isUsingVectorKernel() const noexcept { return useVectorKernel; }

    // Audio thread (or before playback). Snaps every ramp and ends a running crossfade.
    void prepare (double newSampleRate) noexcept
    {
        sampleRate = sanitiseSampleRate (newSampleRate);

        for (auto& weight : weights)
            weight.setRampLength (floorSamples (sampleRate, weightRampSeconds));
        crossfadeRemaining.fill (0);
        crossfadeLength = roundSamples (sampleRate, weightRampSeconds);
        pulseWidthRamp.setRampLength (floorSamples (sampleRate, pulseWidthRampSeconds));

        snapWaveformWeights (waveform);
        pulseWidthRamp.snapTo (pulseWidth);

        for (int lane = 0; lane < N; ++lane)
        {
            frequency[(size_t) lane] = limitFrequency (frequency[(size_t) lane]);
            updateIncrement (lane);
        }
    }

    // Audio thread. Restarts every lane at its phase with the stored shape; frequencies stay.
    void reset (const double* phases) noexcept { start (phases, waveform, pulseWidth); }

    // Audio thread. Restarts every lane at its phase with a new shape, without a crossfade.
    void noteOn (const double* phases, int newWaveform, float newPulseWidth) noexcept
    {
        start (phases, newWaveform, newPulseWidth);
    }

    // Audio thread. A real change crossfades from the current mix to the new waveform over 5 ms.
    void setWaveform (int newWaveform) noexcept
    {
        const int w = limitWaveform (newWaveform);
        if (w == waveform)
            return;

        waveform = w;
        crossfadeRemaining.fill (crossfadeLength);
        for (int i = 0; i < waveforms::count; ++i)
            weights[(size_t) i].setTarget (i == w ? 1.0f : 0.0f);
    }

    // Audio thread. Glides over 20 ms; compared exactly, so any new value moves the glide.
    void setPulseWidth (float width) noexcept
    {
        const float limited = limitPulseWidth (width);
        if (limited == pulseWidth)
            return;

        pulseWidth = limited;
        pulseWidthRamp.setTarget (limited);
    }

    void snapWaveformWeights (int w) noexcept
    {
        for (int i = 0; i < waveforms::count; ++i)
            weights[(size_t) i].snapTo (i == w ? 1.0f : 0.0f);
    }

    // The integrator state that matches a phase: -0.25 at phase 0, +0.25 at phase 0.5.
    static double triangleStateForPhase (double p) noexcept { return (1.0 - 4.0 * std::abs (p - 0.5)) * 0.25; }
    double triangleStateForPhase (int lane) const noexcept { return triangleStateForPhase (phase[(size_t) lane]); }

    // Audio thread. Non-finite or negative silences the lane (its phase stops); the rest is held
    // to 0.49 x the sample rate. The increment and its derivatives change only with the frequency.
    void setFrequency (int lane, double hz) noexcept
    {
        const auto l = (size_t) lane;
        if (hz == frequency[l])
            return;

        const double limited = limitFrequency (hz);
        if (limited == frequency[l])
            return;

        frequency[l] = limited;
        updateIncrement (lane);
    }

    // Audio thread. One sample of lanes 0 .. activeLanes - 1 at their current frequencies.
    void process (float* out, int activeLanes) noexcept
    {
        activeLanes = std::min (activeLanes, N);
        if (activeLanes <= 0)
            return;

        if (isCrossfading (activeLanes))
            crossfadeFrame (out, activeLanes);
        else
            dispatchSteady (nullptr, out, 1, activeLanes);
    }

    // Audio thread. numSamples samples; laneHz and out hold N values per sample (lane fastest),
    // and each lane takes its frequency from laneHz before its sample, as a call of setFrequency
    // followed by process would.
    void process (const double* laneHz, float* out, int numSamples, int activeLanes) noexcept
    {
        process (LaneHz { laneHz, nullptr, nullptr }, out, numSamples, activeLanes);
    }

    // Audio thread. The same with laneHz[s * N + lane] = laneRatio[lane] * baseHz[s]: one
    // frequency per sample, detuned by a fixed ratio per lane.
    void processDetuned (const double* baseHz, const double* laneRatio, float* out, int numSamples,
                         int activeLanes) noexcept
    {
        process (LaneHz { nullptr, baseHz, laneRatio }, out, numSamples, activeLanes);
    }

    // Audio thread. a.processDetuned (aHz, laneRatio, ...) and b.processDetuned (bHz, laneRatio, ...)
    // for lanes 0 .. copies - 1 of each, in one pass of the vector kernel: when each oscillator
    // sounds at most half its lanes, the two fill one register. out holds N values per sample, a's
    // copies first, then b's. Only for a shared steady waveform other than the pulse (whose width is
    // each one's own); false, with nothing done, where it cannot run.
    static bool processDetunedTogether (PolyBlepLanes& a, const double* aHz, PolyBlepLanes& b, const double* bHz,
                                        const double* laneRatio, float* out, int numSamples, int copies) noexcept
    {
        if constexpr (! hasVectorKernel)
        {
            return false;
        }
        else
        {
            if (copies < 1 || copies * 2 > N || numSamples < 1 || ! a.useVectorKernel || ! b.useVectorKernel
                || a.waveform != b.waveform || a.waveform == waveforms::pulse || a.sampleRate != b.sampleRate
                || a.isCrossfading (copies) || b.isCrossfading (copies))
                return false;

            for (auto* o : { &a, &b })
                if (o->pulseWidthRamp.isRamping())
                    for (int s = 0; s < numSamples; ++s)
                        o->pulseWidthRamp.getNextValue();

            copies == 1 ? renderTogether<1> (a, aHz, b, bHz, laneRatio, out, numSamples)
                        : renderTogether<2> (a, aHz, b, bHz, laneRatio, out, numSamples);
            return true;
        }
    }

private:
    // processDetunedTogether's pass for a fixed number of copies, so that gathering and scattering
    // the lanes' state are a few moves.
    template <int copies>
    static void renderTogether (PolyBlepLanes& a, const double* aHz, PolyBlepLanes& b, const double* bHz,
                                const double* laneRatio, float* out, int numSamples) noexcept
    {
        // Lanes 0 .. copies - 1 are a's, the next copies are b's; any lane left over stays silent.
        constexpr auto k = (size_t) copies;
        std::array<double, N> ratio {}, p {}, f {}, dt {}, oneMinusDt {}, inverseDt {}, state {};
        oneMinusDt.fill (1.0);
        for (size_t i = 0; i < k; ++i)
        {
            for (auto [lane, o] : { std::pair { i, &a }, std::pair { k + i, &b } })
            {
                ratio[lane] = laneRatio[i];
                p[lane] = o->phase[i];
                f[lane] = o->frequency[i];
                dt[lane] = o->increment[i];
                oneMinusDt[lane] = o->oneMinusIncrement[i];
                inverseDt[lane] = o->inverseIncrement[i];
                state[lane] = o->triangleState[i];
            }
        }

        PolyBlepFourLanes lanes { p.data(), f.data(), dt.data(), oneMinusDt.data(), inverseDt.data(), state.data(),
                                  a.sampleRate, maxFrequencyRatio * a.sampleRate, nullptr, aHz, ratio.data() };
        lanes.out = out;
        lanes.numSamples = numSamples;
        lanes.activeLanes = copies * 2;
        lanes.secondBaseHz = bHz;
        lanes.secondBaseFrom = copies;
        renderFourLanesAvx2 (a.waveform, lanes);

        for (size_t i = 0; i < k; ++i)
        {
            for (auto [lane, o] : { std::pair { i, &a }, std::pair { k + i, &b } })
            {
                o->phase[i] = p[lane];
                o->frequency[i] = f[lane];
                o->increment[i] = dt[lane];
                o->oneMinusIncrement[i] = oneMinusDt[lane];
                o->inverseIncrement[i] = inverseDt[lane];
                o->triangleState[i] = state[lane];
            }
        }
    }

    // Where each lane's frequency comes from, sample by sample: a table of N values per sample, or
    // one value per sample times a fixed ratio per lane.
    struct LaneHz
    {
        const double* perLane;
        const double* base;
        const double* ratio;

        double at (int s, size_t lane) const noexcept
        {
            return perLane != nullptr ? perLane[(size_t) s * N + lane] : ratio[lane] * base[s];
        }

        LaneHz from (int s) const noexcept
        {
            return perLane != nullptr ? LaneHz { perLane + (size_t) s * N, nullptr, nullptr }
                                      : LaneHz { nullptr, base + s, ratio };
        }
    };

    void process (const LaneHz& hz, float* out, int numSamples, int activeLanes) noexcept
    {
        activeLanes = std::min (activeLanes, N);
        if (activeLanes <= 0)
            return;

        int s = 0;
        for (; s < numSamples && isCrossfading (activeLanes); ++s)
        {
            for (int lane = 0; lane < activeLanes; ++lane)
                setFrequency (lane, hz.at (s, (size_t) lane));
            crossfadeFrame (out + s * N, activeLanes);
        }

        if (s < numSamples)
        {
            const LaneHz rest = hz.from (s);
            dispatchSteady (&rest, out + s * N, numSamples - s, activeLanes);
        }
    }

    static constexpr bool hasVectorKernel = N == 4;
    static constexpr double weightRampSeconds = 0.005;
    static constexpr double pulseWidthRampSeconds = 0.02;
    static constexpr double maxFrequencyRatio = 0.49;

    static int limitWaveform (int w) noexcept { return std::clamp (w, 0, waveforms::count - 1); }

    static float limitPulseWidth (float width) noexcept
    {
        return std::isfinite (width) ? std::clamp (width, 0.05f, 0.95f) : 0.5f;
    }

    // x - floor (x) can round up to 1 for a tiny negative x; the phase must stay below 1.
    static double wrapPhase (double x) noexcept
    {
        if (! std::isfinite (x))
            return 0.0;
        double fraction = x - std::floor (x);
        if (fraction < 0.0)
            fraction += 1.0;
        return fraction < 1.0 ? fraction : 0.0;
    }

    double limitFrequency (double hz) const noexcept
    {
        return std::isfinite (hz) && hz >= 0.0 ? std::min (hz, maxFrequencyRatio * sampleRate) : 0.0;
    }

    void updateIncrement (int lane) noexcept
    {
        const auto l = (size_t) lane;
        increment[l] = frequency[l] / sampleRate;
        oneMinusIncrement[l] = 1.0 - increment[l];
        inverseIncrement[l] = increment[l] > 0.0 ? 1.0 / increment[l] : 0.0;
    }

    void start (const double* phases, int newWaveform, float newPulseWidth) noexcept
    {
        waveform = limitWaveform (newWaveform);
        pulseWidth = limitPulseWidth (newPulseWidth);
        snapWaveformWeights (waveform);
        pulseWidthRamp.snapTo (pulseWidth);
        crossfadeRemaining.fill (0);

        for (size_t l = 0; l < (size_t) N; ++l)
        {
            phase[l] = wrapPhase (phases[l]);
            triangleState[l] = triangleStateForPhase (phase[l]);
        }
    }

    bool isCrossfading (int activeLanes) const noexcept
    {
        bool any = false;
        for (int lane = 0; lane < activeLanes; ++lane)
            any = any || crossfadeRemaining[(size_t) lane] != 0;
        return any;
    }

    // What every waveform needs each sample: the wrap residual, the band-limited square and the
    // triangle integrator, which runs on whatever the waveform so that a switch to it never settles.
    struct Core
    {
        double p, dt, r0, square;
    };

    Core advanceCore (size_t l) noexcept
    {
        Core c;
        c.p = phase[l];
        c.dt = increment[l];
        c.r0 = polyBlepResidual (c.p, c.dt, oneMinusIncrement[l], inverseIncrement[l]);
        const double rh = polyBlepHalfCycleResidual (c.p, c.dt, inverseIncrement[l]);
        c.square = (c.p < 0.5 ? 1.0 : -1.0) + c.r0 - rh;
        triangleState[l] = triangleState[l] * oneMinusIncrement[l] + c.dt * c.square;
        return c;
    }

    void advancePhase (size_t l, double p, double dt) noexcept
    {
        double next = p + dt;
        if (next >= 1.0)
            next -= 1.0;
        phase[l] = next;
    }

    static double sawSample (const Core& c) noexcept { return 2.0 * c.p - 1.0 - c.r0; }
    static double sineSample (double p) noexcept { return std::sin (juce::MathConstants<double>::twoPi * p) * 0.82; }

    // Where steadyLane takes the frequencies from, fixed for the whole run.
    enum class Source
    {
        none,    // the frequency holds
        table,   // LaneHz::perLane
        detuned  // LaneHz::ratio x LaneHz::base
    };

    // A run of samples of one lane, its frequency for each sample from hz as Kind says. A silent
    // sample computes too, but keeps the phase and state and gives 0.
    template <int Shape, Source Kind>
    void steadyLane (size_t l, const LaneHz* hz, float* out, int numSamples, const float* pw) noexcept
    {
        double p = phase[l];
        double state = triangleState[l];

        for (int s = 0; s < numSamples; ++s)
        {
            if constexpr (Kind == Source::table)
                setFrequency ((int) l, hz->perLane[(size_t) s * N + l]);
            else if constexpr (Kind == Source::detuned)
                setFrequency ((int) l, hz->ratio[l] * hz->base[s]);

            const double dt = increment[l];
            const double r0 = polyBlepResidual (p, dt, oneMinusIncrement[l], inverseIncrement[l]);
            const double rh = polyBlepHalfCycleResidual (p, dt, inverseIncrement[l]);
            const double square = (p < 0.5 ? 1.0 : -1.0) + r0 - rh;
            double integrated = state * oneMinusIncrement[l] + dt * square;

            double value;
            if constexpr (Shape == waveforms::saw)
            {
                value = 2.0 * p - 1.0 - r0;
            }
            else if constexpr (Shape == waveforms::triangle)
            {
                integrated = std::isfinite (integrated) ? integrated : triangleStateForPhase (p);
                value = 4.0 * integrated;
            }
            else if constexpr (Shape == waveforms::square)
            {
                value = square * 0.6;
            }
            else if constexpr (Shape == waveforms::sine)
            {
                value = sineSample (p);
            }
            else
            {
                value = pulseSample (p, dt, square, r0, pw[s]);
            }

            double next = p + dt;
            next = next >= 1.0 ? next - 1.0 : next;

            const bool sounding = dt > 0.0;
            out[(size_t) s * N + l] = sounding ? (float) value : 0.0f;
            p = sounding ? next : p;
            state = sounding ? integrated : state;
        }

        phase[l] = p;
        triangleState[l] = state;
    }

    // A run of samples of the first activeLanes lanes, lane by lane: each lane keeps its phase
    // and integrator in registers for the whole run, and no lane waits on another.
    template <int Shape>
    void processSteady (const LaneHz* laneHz, float* out, int numSamples, int activeLanes) noexcept
    {
        constexpr int chunk = 64;
        std::array<float, chunk> pw;

        for (int start = 0; start < numSamples; start += chunk)
        {
            const int n = std::min (chunk, numSamples - start);

            // The width glides whatever the waveform, so a switch to the pulse finds it in place.
            if constexpr (Shape == waveforms::pulse)
            {
                for (int s = 0; s < n; ++s)
                    pw[(size_t) s] = pulseWidthRamp.getNextValue();
            }
            else if (pulseWidthRamp.isRamping())
            {
                for (int s = 0; s < n; ++s)
                    pulseWidthRamp.getNextValue();
            }

            const LaneHz chunkHz = laneHz != nullptr ? laneHz->from (start) : LaneHz {};
            const LaneHz* hz = laneHz != nullptr ? &chunkHz : nullptr;
            // One lane alone runs faster through the scalar loop.
            if constexpr (hasVectorKernel)
            {
                if (useVectorKernel && hz != nullptr && activeLanes > 1)
                {
                    renderFourLanesAvx2 (Shape, { phase.data(), frequency.data(), increment.data(),
                                                  oneMinusIncrement.data(), inverseIncrement.data(),
                                                  triangleState.data(), sampleRate, maxFrequencyRatio * sampleRate,
                                                  hz->perLane, hz->base, hz->ratio, pw.data(),
                                                  out + (size_t) start * N, n, activeLanes });
                    continue;
                }
            }

            for (size_t l = 0; l < (size_t) activeLanes; ++l)
            {
                float* o = out + (size_t) start * N;
                if (hz == nullptr)
                    steadyLane<Shape, Source::none> (l, hz, o, n, pw.data());
                else if (hz->perLane != nullptr)
                    steadyLane<Shape, Source::table> (l, hz, o, n, pw.data());
                else
                    steadyLane<Shape, Source::detuned> (l, hz, o, n, pw.data());
            }
        }
    }

    void dispatchSteady (const LaneHz* laneHz, float* out, int numSamples, int activeLanes) noexcept
    {
        switch (waveform)
        {
            case waveforms::saw: processSteady<waveforms::saw> (laneHz, out, numSamples, activeLanes); break;
            case waveforms::triangle: processSteady<waveforms::triangle> (laneHz, out, numSamples, activeLanes); break;
            case waveforms::square: processSteady<waveforms::square> (laneHz, out, numSamples, activeLanes); break;
            case waveforms::sine: processSteady<waveforms::sine> (laneHz, out, numSamples, activeLanes); break;
            default: processSteady<waveforms::pulse> (laneHz, out, numSamples, activeLanes); break;
        }
    }

    // The 5 ms after a waveform change, one sample: every shape with a non-zero weight is mixed.
    // Lanes whose own crossfade has ended (or never ran) play their waveform alone.
    void crossfadeFrame (float* out, int activeLanes) noexcept
    {
        std::array<float, waveforms::count> w {};
        for (size_t i = 0; i < w.size(); ++i)
            w[i] = weights[i].getNextValue();
        const float pw = pulseWidthRamp.getNextValue();

        for (int lane = 0; lane < activeLanes; ++lane)
        {
            const auto l = (size_t) lane;
            if (! (increment[l] > 0.0))
            {
                out[lane] = 0.0f;
                continue;
            }

            const Core c = advanceCore (l);
            const bool fading = crossfadeRemaining[l] != 0;
            if ((waveform == waveforms::triangle || (fading && w[1] != 0.0f)) && ! std::isfinite (triangleState[l]))
                triangleState[l] = triangleStateForPhase (c.p);

            const double triangle = 4.0 * triangleState[l];
            const double saw = sawSample (c);
            double value;

            if (fading)
            {
                --crossfadeRemaining[l];
                value = w[1] * triangle + w[0] * saw + w[2] * 0.6 * c.square;
                if (w[3] != 0.0f)
                    value += w[3] * 0.82 * std::sin (juce::MathConstants<double>::twoPi * c.p);
                if (w[4] != 0.0f)
                    value += w[4] * pulseSample (c.p, c.dt, c.square, c.r0, pw);
            }
            else
            {
                switch (waveform)
                {
                    case waveforms::saw: value = saw; break;
                    case waveforms::triangle: value = triangle; break;
                    case waveforms::square: value = c.square * 0.6; break;
                    case waveforms::sine: value = sineSample (c.p); break;
                    default: value = pulseSample (c.p, c.dt, c.square, c.r0, pw); break;
                }
            }

            advancePhase (l, c.p, c.dt);
            out[lane] = (float) value;
        }
    }

    // Shared by every lane
    double sampleRate = 44100.0;
    int waveform = waveforms::saw;
    float pulseWidth = 0.5f;
    int crossfadeLength = 1;
    std::array<LinearRamp<float>, waveforms::count> weights;
    LinearRamp<float> pulseWidthRamp;
    bool useVectorKernel = hasVectorKernel && cpuSupportsAvx2();

    // One per lane
    std::array<double, N> phase;
    std::array<double, N> frequency;
    std::array<double, N> increment;
    std::array<double, N> oneMinusIncrement;
    std::array<double, N> inverseIncrement;
    std::array<double, N> triangleState;
    std::array<int, N> crossfadeRemaining; // a silent lane's crossfade waits for it to sound again
};
} // namespace wrenfield
