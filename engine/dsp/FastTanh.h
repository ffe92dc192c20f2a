#pragma once

// A hyperbolic tangent for the ladder filter's feedback path, several times cheaper than the
// library's and within 2e-6 of it for every float (the test sweeps the whole range).
// A rational minimax fit, odd over even polynomial, on the range where tanh is not yet 1 in float.
// The same expression serves one float and a vector of four (FloatLanes), lane for lane alike.

#include "engine/dsp/FloatLanes.h"

namespace wrenfield
{
template <typename Value>
inline Value fastTanhOf (Value x) noexcept
{
    // Beyond this the fit returns its value here, within 1e-7 of 1, as tanh does to within 3e-7.
    constexpr float clampAt = 7.90531110763549805f;

    // No branches, so the filter's two channels can share vector instructions; near zero the fit
    // is x times 0.99999987, well inside the tolerance. A NaN comes out as NaN. The square is
    // clamped on its own so the polynomials need not wait for the clamp of x.
    const Value xc = minOf (maxOf (x, Value (-clampAt)), Value (clampAt));
    const Value x2 = minOf (x * x, Value (clampAt * clampAt));
    const Value x4 = x2 * x2;
    const Value x8 = x4 * x4;

    // Evaluated in pairs (Estrin's scheme) rather than term by term: the filter's feedback waits
    // on this result, so a shorter chain of dependent operations is what makes it fast.
    const Value p01 = 4.89352455891786e-03f + 6.37261928875436e-04f * x2;
    const Value p23 = 1.48572235717979e-05f + 5.12229709037114e-08f * x2;
    const Value p45 = -8.60467152213735e-11f + 2.00018790482477e-13f * x2;
    const Value p6 = Value (-2.76076847742355e-16f);
    const Value p = (p01 + p23 * x4) + (p45 + p6 * x4) * x8;

    const Value q01 = 4.89352518554385e-03f + 2.26843463243900e-03f * x2;
    const Value q23 = 1.18534705686654e-04f + 1.19825839466702e-06f * x2;
    const Value q = q01 + q23 * x4;

    return p * (xc / q);
}

inline float fastTanh (float x) noexcept { return fastTanhOf (x); }
} // namespace wrenfield
