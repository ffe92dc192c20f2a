/*
 * Maps the fxOrder parameter to a row of fxOrderTable and answers the editor's queries: where a
 * unit sits, and which row results from moving it.
 */
#include "engine/fx/FxOrder.h"

#include <algorithm>
#include <cmath>

namespace wrenfield
{
namespace
{
const std::array<RackEffect, 3>& rowOf (int fxOrder) noexcept
{
    // Out-of-range values clamp to the nearest row; for example, 9 reads row 5.
    return fxOrderTable[(std::size_t) std::clamp (fxOrder, 0, numFxOrders - 1)];
}

int indexIn (const std::array<RackEffect, 3>& row, RackEffect effect) noexcept
{
    const auto found = std::find (row.begin(), row.end(), effect);
    // Returns -1 when the effect is absent; both callers turn that into index 0.
    return found == row.end() ? -1 : (int) (found - row.begin());
}
} // namespace

int toFxOrderIndex (float fxOrder) noexcept
{
    if (! std::isfinite (fxOrder))
        return 0;
    // For example, 2.5 rounds to 3, and -0.4 rounds to -0 and clamps to 0.
    return (int) std::clamp (std::round (fxOrder), 0.0f, (float) (numFxOrders - 1));
}

int getFxPosition (int fxOrder, RackEffect effect) noexcept
{
    return 1 + std::max (0, indexIn (rowOf (fxOrder), effect));
}

int moveFxToPosition (int fxOrder, RackEffect effect, int position) noexcept
{
    auto row = rowOf (fxOrder);
    // For example, moving reverb to position 1 in row 0 (chorus, delay, reverb) gives source 2 and
    // target 0. The rotation yields reverb, chorus, delay, which is row 4.
    const int target = std::clamp (position - 1, 0, 2);
    const int source = std::max (0, indexIn (row, effect));

    // A rotation keeps the other two units in their relative order.
    if (source < target)
        std::rotate (row.begin() + source, row.begin() + source + 1, row.begin() + target + 1);
    else
        std::rotate (row.begin() + target, row.begin() + source, row.begin() + source + 1);
    row[(std::size_t) target] = effect;

    const auto match = std::find (fxOrderTable.begin(), fxOrderTable.end(), row);
    return match == fxOrderTable.end() ? 0 : (int) (match - fxOrderTable.begin());
}
} // namespace wrenfield
