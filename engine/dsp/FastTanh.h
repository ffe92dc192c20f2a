#pragma once

// A hyperbolic tangent for the ladder filter's feedback path, several times cheaper than the
// library's and within 2e-6 of it for every float (the test sweeps the whole range).
// A rational minimax fit, odd over even polynomial, on the range where tanh is not yet 1 in float.

#include <algorithm>
#include <cmath>

namespace wrenfield
{
inline float fastTanh (float x) noexcept
{
    // Below this tanh(x) equals x to within x^3 / 3 < 3e-11.
    constexpr float linearBelow = 0.0004f;
    // Beyond this the fit returns exactly +-1, as tanh does to within 3e-7.
    constexpr float clampAt = 7.90531110763549805f;

    if (std::abs (x) < linearBelow)
        return x;

    // A NaN passes through both comparisons and comes out as NaN.
    const float xc = std::min (std::max (x, -clampAt), clampAt);
    const float x2 = xc * xc;

    float p = -2.76076847742355e-16f;
    p = p * x2 + 2.00018790482477e-13f;
    p = p * x2 - 8.60467152213735e-11f;
    p = p * x2 + 5.12229709037114e-08f;
    p = p * x2 + 1.48572235717979e-05f;
    p = p * x2 + 6.37261928875436e-04f;
    p = p * x2 + 4.89352455891786e-03f;

    float q = 1.19825839466702e-06f;
    q = q * x2 + 1.18534705686654e-04f;
    q = q * x2 + 2.26843463243900e-03f;
    q = q * x2 + 4.89352518554385e-03f;

    return xc * p / q;
}
} // namespace wrenfield
