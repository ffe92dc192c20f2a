/*
 * Keeps per-channel output peaks in atomics that the audio thread only raises; a reader takes and
 * zeroes each one with a single exchange.
 */
#include "engine/fx/OutputPeakMeter.h"

#include <algorithm>
#include <cmath>

namespace wrenfield
{
void OutputPeakMeter::raisePeak (std::atomic<float>& peak, float value) noexcept
{
    const float limited = std::isfinite (value) ? std::clamp (value, 0.0f, 4.0f) : 0.0f;
    float stored = peak.load (std::memory_order_relaxed);
    // On failure compare_exchange_weak reloads stored, so the loop ends once any thread has stored
    // a value at least this high.
    while (stored < limited && ! peak.compare_exchange_weak (stored, limited, std::memory_order_relaxed))
    {
    }
}

void OutputPeakMeter::push (float left, float right) noexcept
{
    raisePeak (leftPeak, left);
    raisePeak (rightPeak, right);
}

std::pair<float, float> OutputPeakMeter::consume() noexcept
{
    return { leftPeak.exchange (0.0f), rightPeak.exchange (0.0f) };
}

void OutputPeakMeter::reset() noexcept
{
    leftPeak.store (0.0f);
    rightPeak.store (0.0f);
}
} // namespace wrenfield
