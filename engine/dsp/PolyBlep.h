#pragma once

// The band-limiting maths shared by every oscillator: the two-sample polynomial step residual
// (PolyBLEP) and the DC-free pulse built from two band-limited edges. All in double precision;
// inline because the oscillators run them once per sample and lane.

#include <algorithm>
#include <cmath>

namespace wrenfield
{
// Residual of a unit step at the wrap of a phase t (0 <= t < 1) that moves by dt per sample.
// The caller passes 1 - dt and 1 / dt, which the oscillators keep cached.
inline double polyBlepResidual (double t, double dt, double oneMinusDt, double inverseDt) noexcept
{
    if (t < dt)
    {
        const double x = t * inverseDt;
        return 2.0 * x - x * x - 1.0;
    }

    if (t > oneMinusDt)
    {
        const double x = (t - 1.0) * inverseDt;
        return x * x + 2.0 * x + 1.0;
    }

    return 0.0;
}

// Residual of the falling step half way through the cycle.
inline double polyBlepHalfCycleResidual (double phase, double dt, double inverseDt) noexcept
{
    const double d = phase - 0.5;
    if (! (std::abs (d) < dt))
        return 0.0;

    const double x = d * inverseDt;
    return x >= 0.0 ? 2.0 * x - x * x - 1.0 : x * x + 2.0 * x + 1.0;
}

// Band-limited pulse of width w without DC; its larger excursion is +-1. wrapResidual is the
// residual of the rising edge at the wrap, which the caller has already computed.
inline double polyBlepPulse (double phase, double dt, double width, double wrapResidual) noexcept
{
    const double naive = phase < width ? 1.0 : -1.0;
    const double t = phase < width ? phase - width + 1.0 : phase - width;
    const double fallingResidual = polyBlepResidual (t, dt, 1.0 - dt, 1.0 / dt);
    return (naive + wrapResidual - fallingResidual - (2.0 * width - 1.0)) / (2.0 * std::max (width, 1.0 - width));
}

// The pulse waveform at 0.6 of full scale. Its width glides, but is held at least one increment
// (and at least 0.05) away from both ends so that the two edges never merge.
inline double pulseSample (double phase, double dt, double square, double wrapResidual, float pulseWidth) noexcept
{
    const double limit = std::clamp (dt, 0.05, 0.49);
    const double requested = pulseWidth;
    const double width = requested < limit ? limit : std::min (requested, 1.0 - limit);

    if (width == 0.5)
        return square * 0.6;

    return polyBlepPulse (phase, dt, width, wrapResidual) * 0.6;
}
} // namespace wrenfield
