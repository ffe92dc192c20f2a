#pragma once

// Four floats worked on together with one instruction per operation, for blocks that run a few
// channels through the same maths. Each lane is rounded exactly as a lone float would be (plain
// IEEE add, subtract, multiply, divide; no fused multiply-add), so a block may move between one
// float and four lanes without changing a bit. The compiler's portable vector type, not a
// particular instruction set: on x86-64 it is SSE, which every such processor has.

#include <cstdint>

#if defined(__SSE2__)
    #include <emmintrin.h>
#endif

#include <cstring>

namespace wrenfield
{
struct FloatLanes
{
    using Native = float __attribute__ ((vector_size (16)));
    using Mask = std::int32_t __attribute__ ((vector_size (16)));

    Native v;

    FloatLanes() = default; // uninitialised, like a float
    constexpr FloatLanes (float x) noexcept : v { x, x, x, x } {} // every lane; implicit, like a float operand
    constexpr FloatLanes (float a, float b, float c, float d) noexcept : v { a, b, c, d } {}
    static FloatLanes fromNative (Native n) noexcept
    {
        FloatLanes lanes;
        lanes.v = n;
        return lanes;
    }

    float operator[] (int lane) const noexcept { return v[lane]; }
};

inline FloatLanes operator+ (FloatLanes a, FloatLanes b) noexcept { return FloatLanes::fromNative (a.v + b.v); }
inline FloatLanes operator- (FloatLanes a, FloatLanes b) noexcept { return FloatLanes::fromNative (a.v - b.v); }
inline FloatLanes operator* (FloatLanes a, FloatLanes b) noexcept { return FloatLanes::fromNative (a.v * b.v); }
inline FloatLanes operator/ (FloatLanes a, FloatLanes b) noexcept { return FloatLanes::fromNative (a.v / b.v); }

// std::min and std::max, lane by lane and scalar alike: b < a ? b : a and a < b ? b : a.
inline float minOf (float a, float b) noexcept { return b < a ? b : a; }
inline float maxOf (float a, float b) noexcept { return a < b ? b : a; }
#if defined(__SSE2__)
// The instructions pick their second operand when the comparison fails, NaNs included, which is
// exactly the library's rule with the operands swapped.
inline FloatLanes minOf (FloatLanes a, FloatLanes b) noexcept { return FloatLanes::fromNative (_mm_min_ps (b.v, a.v)); }
inline FloatLanes maxOf (FloatLanes a, FloatLanes b) noexcept { return FloatLanes::fromNative (_mm_max_ps (b.v, a.v)); }
#else
inline FloatLanes minOf (FloatLanes a, FloatLanes b) noexcept { return FloatLanes::fromNative (b.v < a.v ? b.v : a.v); }
inline FloatLanes maxOf (FloatLanes a, FloatLanes b) noexcept { return FloatLanes::fromNative (a.v < b.v ? b.v : a.v); }
#endif

// The magnitude (sign bit cleared, as std::abs) and whether each lane is finite.
inline FloatLanes absoluteOf (FloatLanes x) noexcept
{
    return FloatLanes::fromNative ((FloatLanes::Native) ((FloatLanes::Mask) x.v & 0x7fffffff));
}

inline FloatLanes::Mask isFiniteMask (FloatLanes x) noexcept
{
    return ((FloatLanes::Mask) x.v & 0x7f800000) != 0x7f800000;
}

// Bit i set when lane i is finite.
inline int finiteLaneBits (FloatLanes x) noexcept
{
    const FloatLanes::Mask finite = isFiniteMask (x);
#if defined(__SSE2__)
    return _mm_movemask_ps ((__m128) finite);
#else
    return (finite[0] != 0 ? 1 : 0) | (finite[1] != 0 ? 2 : 0) | (finite[2] != 0 ? 4 : 0) | (finite[3] != 0 ? 8 : 0);
#endif
}

// Four floats from memory, and back.
inline FloatLanes loadLanes (const float* values) noexcept
{
    FloatLanes lanes;
    std::memcpy (&lanes.v, values, sizeof (lanes.v));
    return lanes;
}

inline void storeLanes (float* values, FloatLanes lanes) noexcept { std::memcpy (values, &lanes.v, sizeof (lanes.v)); }

// Rows to columns: afterwards lane j of row i holds what lane i of row j held.
inline void transpose (FloatLanes& r0, FloatLanes& r1, FloatLanes& r2, FloatLanes& r3) noexcept
{
#if defined(__SSE2__)
    __m128 a = r0.v, b = r1.v, c = r2.v, d = r3.v;
    _MM_TRANSPOSE4_PS (a, b, c, d);
    r0.v = a;
    r1.v = b;
    r2.v = c;
    r3.v = d;
#else
    const FloatLanes c0 (r0[0], r1[0], r2[0], r3[0]), c1 (r0[1], r1[1], r2[1], r3[1]);
    const FloatLanes c2 (r0[2], r1[2], r2[2], r3[2]), c3 (r0[3], r1[3], r2[3], r3[3]);
    r0 = c0;
    r1 = c1;
    r2 = c2;
    r3 = c3;
#endif
}

// Lanes where x > limit.
inline FloatLanes::Mask aboveMask (FloatLanes x, float limit) noexcept { return x.v > FloatLanes (limit).v; }

// {a0, a1, b0, b1}: the lower halves of two vectors side by side.
inline FloatLanes joinLowHalves (FloatLanes a, FloatLanes b) noexcept
{
#if defined(__SSE2__)
    return FloatLanes::fromNative (_mm_movelh_ps (a.v, b.v));
#else
    return { a[0], a[1], b[0], b[1] };
#endif
}

// {from0, from1, keep2, keep3} and {from2, from3, keep2, keep3}: one half of a vector put in the
// lower half of another.
inline FloatLanes withLowerHalfOf (FloatLanes keep, FloatLanes from) noexcept
{
#if defined(__SSE2__)
    return FloatLanes::fromNative (_mm_shuffle_ps (from.v, keep.v, _MM_SHUFFLE (3, 2, 1, 0)));
#else
    return { from[0], from[1], keep[2], keep[3] };
#endif
}

inline FloatLanes withUpperHalfOf (FloatLanes keep, FloatLanes from) noexcept
{
#if defined(__SSE2__)
    return FloatLanes::fromNative (_mm_shuffle_ps (from.v, keep.v, _MM_SHUFFLE (3, 2, 3, 2)));
#else
    return { from[2], from[3], keep[2], keep[3] };
#endif
}

// Lanes whose mask is set take ifTrue, the others ifFalse.
inline FloatLanes select (FloatLanes::Mask mask, FloatLanes ifTrue, FloatLanes ifFalse) noexcept
{
    return FloatLanes::fromNative (mask ? ifTrue.v : ifFalse.v);
}
} // namespace wrenfield
