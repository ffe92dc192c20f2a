/*
 * Renders runs of up to four oscillator lanes, holding each per-lane quantity in one AVX2 register
 * of four doubles. renderFourLanesAvx2 picks the frequency source from which pointers are set,
 * renderSource picks whether every lane is active, and renderShape turns the waveform number into
 * a template argument, so renderSteady's loop never branches on these choices. renderSteady loads
 * the lanes' state, renders every sample, then writes back only the active lanes. The small
 * wrappers mirror the scalar PolyBlep helpers operation for operation.
 */
#include "engine/dsp/PolyBlepAvx2.h"

#include "engine/dsp/CpuFeatures.h"
#include "engine/dsp/OscillatorShapes.h"

#include <juce_core/juce_core.h>

#include <cmath>

#if WRENFIELD_HAS_AVX2_BUILD
    #include <immintrin.h>
#endif

namespace wrenfield
{
#if WRENFIELD_HAS_AVX2_BUILD

    #define WRENFIELD_AVX2 WRENFIELD_TARGET_AVX2

namespace
{
using Vec = __m256d;

WRENFIELD_AVX2 inline Vec splat (double x) noexcept { return _mm256_set1_pd (x); }
WRENFIELD_AVX2 inline Vec add (Vec a, Vec b) noexcept { return _mm256_add_pd (a, b); }
WRENFIELD_AVX2 inline Vec sub (Vec a, Vec b) noexcept { return _mm256_sub_pd (a, b); }
WRENFIELD_AVX2 inline Vec mul (Vec a, Vec b) noexcept { return _mm256_mul_pd (a, b); }
WRENFIELD_AVX2 inline Vec div (Vec a, Vec b) noexcept { return _mm256_div_pd (a, b); }
// Ordered comparisons are false when either operand is NaN, as the scalar <, >, >= and == are.
WRENFIELD_AVX2 inline Vec lessThan (Vec a, Vec b) noexcept { return _mm256_cmp_pd (a, b, _CMP_LT_OQ); }
WRENFIELD_AVX2 inline Vec greaterThan (Vec a, Vec b) noexcept { return _mm256_cmp_pd (a, b, _CMP_GT_OQ); }
WRENFIELD_AVX2 inline Vec atLeast (Vec a, Vec b) noexcept { return _mm256_cmp_pd (a, b, _CMP_GE_OQ); }
WRENFIELD_AVX2 inline Vec equalTo (Vec a, Vec b) noexcept { return _mm256_cmp_pd (a, b, _CMP_EQ_OQ); }
WRENFIELD_AVX2 inline Vec select (Vec mask, Vec ifTrue, Vec ifFalse) noexcept
{
    // blendv takes its second operand where the mask's sign bit is set, so ifTrue goes second.
    return _mm256_blendv_pd (ifFalse, ifTrue, mask);
}
WRENFIELD_AVX2 inline Vec onlyWhere (Vec mask, Vec x) noexcept { return _mm256_and_pd (mask, x); } // else +0
// -0.0 has only the sign bit set, so and-not with it clears the sign and leaves the magnitude.
WRENFIELD_AVX2 inline Vec absolute (Vec x) noexcept { return _mm256_andnot_pd (splat (-0.0), x); }
// |x| < infinity is false for infinities and, being ordered, for NaN, so this matches
// std::isfinite.
WRENFIELD_AVX2 inline Vec isFinite (Vec x) noexcept { return lessThan (absolute (x), splat (HUGE_VAL)); }

// std::min (a, b) and std::max (a, b): b < a ? b : a and a < b ? b : a, NaNs included. The
// instructions take their second operand when the comparison fails, so the operands swap.
WRENFIELD_AVX2 inline Vec minOf (Vec a, Vec b) noexcept { return _mm256_min_pd (b, a); }
WRENFIELD_AVX2 inline Vec maxOf (Vec a, Vec b) noexcept { return _mm256_max_pd (b, a); }

// 1 / dt, or 0 where the lane is silent: PolyBlepLanes' inverse increment.
WRENFIELD_AVX2 inline Vec inverseOf (Vec dt) noexcept
{
    // The division runs in every lane; where dt is 0 it gives infinity or NaN, which the mask
    // turns into 0. For example, dt 0.01 gives 100, and dt 0 gives 0.
    return onlyWhere (greaterThan (dt, splat (0.0)), div (splat (1.0), dt));
}

// polyBlepResidual
WRENFIELD_AVX2 inline Vec residual (Vec t, Vec dt, Vec oneMinusDt, Vec inverseDt) noexcept
{
    const Vec one = splat (1.0), two = splat (2.0);
    const Vec xa = mul (t, inverseDt);
    const Vec rising = sub (sub (mul (two, xa), mul (xa, xa)), one);
    const Vec xb = mul (sub (t, one), inverseDt);
    const Vec falling = add (add (mul (xb, xb), mul (two, xb)), one);
    // The nesting keeps the scalar order: t < dt wins first, then t > 1 - dt, else 0.
    return select (lessThan (t, dt), rising, onlyWhere (greaterThan (t, oneMinusDt), falling));
}

// polyBlepHalfCycleResidual
WRENFIELD_AVX2 inline Vec halfCycleResidual (Vec phase, Vec dt, Vec inverseDt) noexcept
{
    const Vec one = splat (1.0), two = splat (2.0);
    const Vec d = sub (phase, splat (0.5));
    const Vec x = mul (d, inverseDt);
    const Vec after = sub (sub (mul (two, x), mul (x, x)), one);
    const Vec before = add (add (mul (x, x), mul (two, x)), one);
    // Both polynomials are computed in every lane and the unwanted one is dropped; lanes where |d|
    // < dt fails, NaN included, give 0, as the scalar early return does.
    return onlyWhere (lessThan (absolute (d), dt), select (atLeast (x, splat (0.0)), after, before));
}

// pulseSample, with the lane's cached inverse increment standing in for 1 / dt: the two are the
// same wherever the lane sounds, and a silent lane's value is thrown away.
WRENFIELD_AVX2 inline Vec pulse (Vec p, Vec dt, Vec oneMinusDt, Vec inverseDt, Vec square, Vec r0,
                                 float pulseWidth) noexcept
{
    const Vec one = splat (1.0);
    const Vec limit = minOf (maxOf (dt, splat (0.05)), splat (0.49)); // std::clamp (dt, 0.05, 0.49)
    const Vec requested = splat ((double) pulseWidth);
    const Vec width = select (lessThan (requested, limit), limit, minOf (requested, sub (one, limit)));

    // polyBlepPulse
    const Vec high = lessThan (p, width);
    const Vec naive = select (high, one, splat (-1.0));
    const Vec t = select (high, add (sub (p, width), one), sub (p, width));
    const Vec falling = residual (t, dt, oneMinusDt, inverseDt);
    const Vec numerator = sub (sub (add (naive, r0), falling), sub (mul (splat (2.0), width), one));
    // Example with width 0.25: the offset 2w - 1 is -0.5 and the divisor is 2 x 0.75 = 1.5, so the
    // high part away from edges gives (1 + 0.5) / 1.5 = 1 and the low part gives (-1 + 0.5) / 1.5
    // = -1/3.
    const Vec shaped = div (numerator, mul (splat (2.0), maxOf (width, sub (one, width))));

    const Vec gain = splat (0.6);
    // Both results are computed; a width of exactly 0.5 takes the square, as pulseSample's early
    // return does.
    return select (equalTo (width, splat (0.5)), mul (square, gain), mul (shaped, gain));
}

WRENFIELD_AVX2 inline Vec sine (Vec p) noexcept
{
    // The sine goes lane by lane through std::sin, the same call the scalar sineSample makes,
    // after the 2π multiply is done in the vector with the same single rounding.
    alignas (32) double lanes[4];
    _mm256_store_pd (lanes, mul (splat (juce::MathConstants<double>::twoPi), p));
    for (auto& x : lanes)
        x = std::sin (x);
    return mul (_mm256_load_pd (lanes), splat (0.82));
}

// Where the lanes' frequencies come from: PolyBlepFourLanes' table, one base, or two bases.
enum Source
{
    table,
    detuned,
    detunedPair
};

// Shape fixes the waveform, source the frequency input, and allActive whether masking of inactive
// lanes can be dropped.
template <int Shape, int source, bool allActive>
WRENFIELD_AVX2 void renderSteady (const PolyBlepFourLanes& lanes) noexcept
{
    const __m256i laneIndex = _mm256_setr_epi64x (0, 1, 2, 3);
    // A lane is active where its index is below activeLanes; with activeLanes 2, lanes 0 and 1 are
    // all ones and lanes 2 and 3 are zero.
    const Vec active = _mm256_castsi256_pd (_mm256_cmpgt_epi64 (_mm256_set1_epi64x (lanes.activeLanes), laneIndex));

    Vec p = _mm256_loadu_pd (lanes.phase);
    Vec state = _mm256_loadu_pd (lanes.triangleState);
    Vec frequency = _mm256_loadu_pd (lanes.frequency);
    Vec increment = _mm256_loadu_pd (lanes.increment);
    Vec oneMinusIncrement = _mm256_loadu_pd (lanes.oneMinusIncrement);
    Vec inverseIncrement = _mm256_loadu_pd (lanes.inverseIncrement);

    const Vec zero = splat (0.0), one = splat (1.0), two = splat (2.0), half = splat (0.5);
    const Vec sampleRate = splat (lanes.sampleRate);
    const Vec maxFrequency = splat (lanes.maxFrequency);

    // A little more than 1 / rate, so frequency x this is never below frequency / rate: the
    // edge test below can run on it without waiting for the division.
    const Vec inverseRateAbove = splat ((1.0 / lanes.sampleRate) * (1.0 + 0x1p-40));
    // The masked load reads no ratio for inactive lanes and gives them 0; the table source needs
    // no ratios.
    const Vec ratio = source != table ? _mm256_maskload_pd (lanes.laneRatio, _mm256_castpd_si256 (active)) : zero;
    // True where the lane index is at least secondBaseFrom: with 2, lanes 2 and 3 take
    // secondBaseHz, and with the default 4, no lane does.
    const Vec fromSecond = _mm256_castsi256_pd (
        _mm256_cmpgt_epi64 (laneIndex, _mm256_set1_epi64x ((long long) lanes.secondBaseFrom - 1)));
    const double* secondBaseHz = lanes.secondBaseHz;

    // The inverse increment is 1 / increment (0 for a silent lane) and only the residuals read it,
    // so after a frequency change it is worked out again only where a residual needs it.
    bool inverseIsStale = false;

    const int numSamples = lanes.numSamples;
    const double* baseHz = lanes.baseHz;
    const double* laneHz = lanes.laneHz;
    const float* pulseWidths = lanes.pulseWidths;
    float* out = lanes.out;

    for (int s = 0; s < numSamples; ++s, out += 4)
    {
        // PolyBlepLanes::setFrequency for each lane: an unchanged limited frequency keeps the
        // cached increment; lanes past the active ones keep their own frequency.
        Vec hz;
        if constexpr (source == detuned)
        {
            hz = mul (ratio, _mm256_broadcast_sd (baseHz + s));
        }
        else if constexpr (source == detunedPair)
        {
            // ratio x base in the same order as the scalar ratio[l] * base[s], so the product
            // rounds identically.
            const Vec base = select (fromSecond, _mm256_broadcast_sd (secondBaseHz + s), _mm256_broadcast_sd (baseHz + s));
            hz = mul (ratio, base);
        }
        else
        {
            const double* hzAt = laneHz + (size_t) s * 4;
            // The masked load leaves table entries past activeLanes unread.
            hz = allActive ? _mm256_loadu_pd (hzAt) : _mm256_maskload_pd (hzAt, _mm256_castpd_si256 (active));
        }
        if constexpr (! allActive)
            hz = select (active, hz, frequency);
        // Non-finite or negative becomes 0 and the rest is capped; at 44100 Hz, 30000 Hz becomes
        // 21609 Hz.
        const Vec limited = onlyWhere (_mm256_and_pd (isFinite (hz), atLeast (hz, zero)), minOf (hz, maxFrequency));
        // A lane whose limited frequency equals the stored one keeps its increment, matching
        // setFrequency's early returns.
        const Vec changed = _mm256_cmp_pd (limited, frequency, _CMP_NEQ_UQ);
        // When no lane changed, which is the usual case for a held pitch, the division is skipped.
        if (_mm256_movemask_pd (changed) != 0)
        {
            const Vec newIncrement = div (limited, sampleRate);
            frequency = select (changed, limited, frequency);
            increment = select (changed, newIncrement, increment);
            oneMinusIncrement = select (changed, sub (one, newIncrement), oneMinusIncrement);
            inverseIsStale = true;
        }

        // Both residuals are exactly 0 unless some lane is within one increment of an edge, which
        // at most pitches is a few samples in a hundred. The test takes a bound at least as large
        // as the increment (so it never misses an edge), and the residuals the exact increment.
        const Vec dt = increment;
        const Vec bound = mul (limited, inverseRateAbove);
        // Near the wrap (p < bound or p > 1 - bound) or near the half cycle (|p - 0.5| < bound).
        // Since dt never exceeds bound, both residuals are exactly 0 outside these regions.
        const Vec nearEdge = _mm256_or_pd (_mm256_or_pd (lessThan (p, bound), greaterThan (p, sub (one, bound))),
                                           lessThan (absolute (sub (p, half)), bound));
        Vec r0 = zero, rh = zero;
        // The pulse always needs a fresh inverse, because its falling edge sits at the width,
        // which this test does not cover.
        if (_mm256_movemask_pd (nearEdge) != 0 || Shape == waveforms::pulse)
        {
            if (inverseIsStale)
            {
                inverseIncrement = inverseOf (increment);
                inverseIsStale = false;
            }
            r0 = residual (p, dt, oneMinusIncrement, inverseIncrement);
            rh = halfCycleResidual (p, dt, inverseIncrement);
        }
        const Vec square = sub (add (select (lessThan (p, half), one, splat (-1.0)), r0), rh);
        // The integrator advances for every shape, so the state written back matches the scalar
        // loop whatever the waveform.
        Vec integrated = add (mul (state, oneMinusIncrement), mul (dt, square));

        Vec value;
        if constexpr (Shape == waveforms::saw)
        {
            value = sub (sub (mul (two, p), one), r0);
        }
        else if constexpr (Shape == waveforms::triangle)
        {
            const Vec rebuilt = mul (sub (one, mul (splat (4.0), absolute (sub (p, half)))), splat (0.25));
            // A non-finite integrator is rebuilt from the phase, as triangleStateForPhase does; at
            // p = 0 that gives (1 - 2) x 0.25 = -0.25.
            integrated = select (isFinite (integrated), integrated, rebuilt);
            value = mul (splat (4.0), integrated);
        }
        else if constexpr (Shape == waveforms::square)
        {
            value = mul (square, splat (0.6));
        }
        else if constexpr (Shape == waveforms::sine)
        {
            value = sine (p);
        }
        else
        {
            value = pulse (p, dt, oneMinusIncrement, inverseIncrement, square, r0, pulseWidths[s]);
        }

        Vec next = add (p, dt);
        // p < 1 and dt <= 0.49, so one subtraction is enough: 0.95 + 0.1 = 1.05 becomes 0.05.
        next = select (atLeast (next, one), sub (next, one), next);

        const Vec sounding = greaterThan (dt, zero);
        // A silent lane (dt 0) writes 0; all four floats are stored, so inactive lanes write
        // scratch values.
        _mm_storeu_ps (out, _mm256_cvtpd_ps (onlyWhere (sounding, value)));
        // A silent lane keeps its phase and integrator, as in the scalar loop.
        p = select (sounding, next, p);
        state = select (sounding, integrated, state);
    }

    // Refreshed here as well, so the stored inverse matches the increment even if no residual ran
    // after the last change.
    if (inverseIsStale)
        inverseIncrement = inverseOf (increment);

    alignas (32) double values[6][4];
    _mm256_store_pd (values[0], p);
    _mm256_store_pd (values[1], state);
    _mm256_store_pd (values[2], frequency);
    _mm256_store_pd (values[3], increment);
    _mm256_store_pd (values[4], oneMinusIncrement);
    _mm256_store_pd (values[5], inverseIncrement);
    // Only active lanes are copied back, so the state of the other lanes stays as it was.
    for (int lane = 0; lane < lanes.activeLanes && lane < 4; ++lane)
    {
        lanes.phase[lane] = values[0][lane];
        lanes.triangleState[lane] = values[1][lane];
        lanes.frequency[lane] = values[2][lane];
        lanes.increment[lane] = values[3][lane];
        lanes.oneMinusIncrement[lane] = values[4][lane];
        lanes.inverseIncrement[lane] = values[5][lane];
    }
}
template <int source, bool allActive>
void renderShape (int waveform, const PolyBlepFourLanes& lanes) noexcept
{
    switch (waveform)
    {
        case waveforms::saw: renderSteady<waveforms::saw, source, allActive> (lanes); break;
        case waveforms::triangle: renderSteady<waveforms::triangle, source, allActive> (lanes); break;
        case waveforms::square: renderSteady<waveforms::square, source, allActive> (lanes); break;
        case waveforms::sine: renderSteady<waveforms::sine, source, allActive> (lanes); break;
        // Any waveform number beyond sine, including an out-of-range one, renders the pulse.
        default: renderSteady<waveforms::pulse, source, allActive> (lanes); break;
    }
}

template <int source>
void renderSource (int waveform, const PolyBlepFourLanes& lanes) noexcept
{
    // With all four lanes active, table loads skip the mask and the frequency hold is compiled
    // out.
    lanes.activeLanes >= 4 ? renderShape<source, true> (waveform, lanes) : renderShape<source, false> (waveform, lanes);
}
} // namespace

void renderFourLanesAvx2 (int waveform, const PolyBlepFourLanes& lanes) noexcept
{
    // A per-lane table takes precedence; otherwise a second base means two oscillators side by
    // side, else a single detuned base.
    if (lanes.laneHz != nullptr)
        renderSource<table> (waveform, lanes);
    else if (lanes.secondBaseHz != nullptr)
        renderSource<detunedPair> (waveform, lanes);
    else
        renderSource<detuned> (waveform, lanes);
}

#else

// A build without AVX2 gets a version that renders nothing and leaves the lanes as they are.
void renderFourLanesAvx2 (int, const PolyBlepFourLanes&) noexcept {}

#endif
} // namespace wrenfield
