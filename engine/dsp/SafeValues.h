#pragma once

// Settings and sample rates reach the blocks from hosts, automation and saved files. Every block
// applies the same rule to a value it cannot use: out of range is held to the range, and a
// non-finite value (or a rate that is not positive) gives the block's fallback.

#include <algorithm>
#include <cmath>

namespace wrenfield
{
inline float limitOr (float value, float low, float high, float fallback) noexcept
{
    return std::isfinite (value) ? std::clamp (value, low, high) : fallback;
}

inline double sanitiseSampleRate (double sampleRate) noexcept
{
    return std::isfinite (sampleRate) && sampleRate > 0.0 ? sampleRate : 44100.0;
}
} // namespace wrenfield
