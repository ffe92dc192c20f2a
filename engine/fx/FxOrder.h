#pragma once

// The vocabulary of the rack's unit order, shared by the rack and the editor's order controls:
// the six permutations selected by the fxOrder parameter and two pure helpers over them.

#include <array>
#include <cstdint>

namespace wrenfield
{
enum class RackEffect : std::uint8_t
{
    chorus = 0,
    delay = 1,
    reverb = 2
};

constexpr int numFxOrders = 6;

// Row index = fxOrder value; each row lists the units in processing order. The rows follow the
// parameter's choice texts, so both must change together.
inline constexpr std::array<std::array<RackEffect, 3>, numFxOrders> fxOrderTable { {
    { RackEffect::chorus, RackEffect::delay, RackEffect::reverb },
    { RackEffect::chorus, RackEffect::reverb, RackEffect::delay },
    { RackEffect::delay, RackEffect::chorus, RackEffect::reverb },
    { RackEffect::delay, RackEffect::reverb, RackEffect::chorus },
    { RackEffect::reverb, RackEffect::chorus, RackEffect::delay },
    { RackEffect::reverb, RackEffect::delay, RackEffect::chorus },
} };

// Any thread. The row an fxOrder value selects: nearest whole number (halves away from zero),
// limited to 0..5; a value that is not finite selects row 0.
int toFxOrderIndex (float fxOrder) noexcept;

// Any thread. 1-based place of the effect in the row of fxOrder (clamped to 0..5).
int getFxPosition (int fxOrder, RackEffect effect) noexcept;

// Any thread. The fxOrder value whose row has the effect at position (clamped to 1..3) and the
// other two units in their previous relative order.
int moveFxToPosition (int fxOrder, RackEffect effect, int position) noexcept;
} // namespace wrenfield
