#include "engine/fx/EffectsRack.h"

namespace wrenfield
{
void EffectsRack::prepare (double, int) { reset(); }

void EffectsRack::reset() noexcept { resetRequested.store (false); }

void EffectsRack::process (juce::AudioBuffer<float>&, const ParameterSnapshot&, double) noexcept
{
    if (resetRequested.exchange (false))
        reset();
}
} // namespace wrenfield
