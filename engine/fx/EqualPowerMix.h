#pragma once

// The dry/wet law the three rack units share: equal power between dry and a scaled wet signal,
// renormalised so the sum keeps unit power until the boost limit is reached.

#include <algorithm>
#include <cmath>

namespace wrenfield
{
struct MixGains
{
    float dry = 1.0f;
    float wet = 0.0f;
};

// g is the wet mix 0..1; wetScale the unit's fixed wet scale. The dry gain returned is k x c,
// before any bypass restore.
inline MixGains equalPowerMixGains (float g, float wetScale) noexcept
{
    if (! (g > 0.0f))
        return {};

    constexpr float halfPi = 1.5707964f;
    const float c = g >= 1.0f ? 0.0f : std::cos (g * halfPi);
    const float s = wetScale * std::sin (g * halfPi);
    const float norm = std::sqrt (s * s + c * c);
    const float k = norm > 0.0f ? std::clamp (1.0f / norm, 1.0f, 1.75f) : 1.0f;
    return { k * c, k * s };
}

// Keeps the last gains so sine and cosine run only while the mix moves.
class CachedMixGains
{
public:
    explicit CachedMixGains (float scale) noexcept : wetScale (scale) {}

    const MixGains& get (float g) noexcept
    {
        if (! (g == lastMix))
        {
            lastMix = g;
            gains = equalPowerMixGains (g, wetScale);
        }
        return gains;
    }

private:
    float wetScale;
    float lastMix = 0.0f;
    MixGains gains;
};
} // namespace wrenfield
