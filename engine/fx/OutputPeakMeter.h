#pragma once

// The output peaks of the last blocks, raised lock-free by the audio thread and read-and-cleared
// by the editor's meters, so no peak is lost between a read and its reset.

#include <atomic>
#include <utility>

namespace wrenfield
{
class OutputPeakMeter
{
public:
    void push (float left, float right) noexcept;         // audio thread
    std::pair<float, float> consume() noexcept;          // message thread
    void reset() noexcept;                               // while no block runs, or on bypass

    // Atomic maximum: a NaN or infinite value counts as 0, anything else is clamped to 0..4.
    static void raisePeak (std::atomic<float>& peak, float value) noexcept;

private:
    std::atomic<float> leftPeak { 0.0f };
    std::atomic<float> rightPeak { 0.0f };
};
} // namespace wrenfield
