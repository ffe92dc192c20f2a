#pragma once

// Change detection for the DSP setters. The framework's own comparison in this version scales the
// tolerance by max(a, b), so any negative pair compares exactly, and it has no finite check; this
// one scales by the larger magnitude and treats non-finite values exactly.

#include <algorithm>
#include <cmath>
#include <limits>
#include <type_traits>

namespace wrenfield
{
template <typename FloatType>
inline bool approximatelyEqual (FloatType a, FloatType b) noexcept
{
    static_assert (std::is_floating_point_v<FloatType>);

    if (! (std::isfinite (a) && std::isfinite (b)))
        return a == b;

    const auto difference = std::abs (a - b);
    const auto largest = std::max (std::abs (a), std::abs (b));
    return difference <= std::numeric_limits<FloatType>::min()
        || difference <= std::numeric_limits<FloatType>::epsilon() * largest;
}
} // namespace wrenfield
