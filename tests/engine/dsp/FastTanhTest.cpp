#include "engine/dsp/FastTanh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace
{
using wrenfield::fastTanh;

float fromBits (std::uint32_t bits)
{
    float x;
    std::memcpy (&x, &bits, sizeof x);
    return x;
}

std::uint32_t toBits (float x)
{
    std::uint32_t bits;
    std::memcpy (&bits, &x, sizeof bits);
    return bits;
}

double errorAt (float x) { return std::abs ((double) fastTanh (x) - (double) std::tanh (x)); }

TEST (FastTanhTest, StaysWithinTwoMillionthsOfTheLibraryTanhForEveryFloat)
{
    constexpr double tolerance = 2.0e-6;

    // Every float where the fit does real work, one by one (about 120 million of them).
    double worst = 0.0;
    float worstAt = 0.0f;
    for (std::uint32_t bits = toBits (0.0003f); bits <= toBits (8.0f); ++bits)
    {
        const float x = fromBits (bits);
        const float y = fastTanh (x);
        ASSERT_LE (std::abs (y), 1.0f) << x;
        const double error = std::abs ((double) y - (double) std::tanh (x));
        if (error > worst)
        {
            worst = error;
            worstAt = x;
        }
    }
    EXPECT_LE (worst, tolerance) << "at " << worstAt;

    // Every other bit pattern, both signs, sampled: the tiny inputs returned as they are, the
    // clamped tails, the odd symmetry, infinities and NaNs.
    for (std::uint64_t bits = 0; bits <= 0xffffffffull; bits += 4093)
    {
        const float x = fromBits ((std::uint32_t) bits);
        if (std::isnan (x))
        {
            ASSERT_TRUE (std::isnan (fastTanh (x)));
            continue;
        }
        ASSERT_LE (errorAt (x), tolerance) << x;
        ASSERT_LE (std::abs (fastTanh (x)), 1.0f) << x;
        ASSERT_EQ (fastTanh (-x), -fastTanh (x)) << x;
    }

    EXPECT_NEAR (fastTanh (std::numeric_limits<float>::infinity()), 1.0f, tolerance);
    EXPECT_NEAR (fastTanh (-std::numeric_limits<float>::infinity()), -1.0f, tolerance);
    EXPECT_NEAR (fastTanh (std::numeric_limits<float>::max()), 1.0f, tolerance);
    EXPECT_EQ (fastTanh (0.0f), 0.0f);
}
} // namespace
