#pragma once

// The ten groups of sound parameters that the randomiser moves, the module panels show and the
// lock buttons protect. Their ids form the editor's "random.<id>" and "lock.<id>" component ids.

#include <cstddef>
#include <cstdint>

namespace wrenfield
{
enum class RandomizationModule : std::uint8_t
{
    oscillator1,
    oscillator2,
    ampEnvelope,
    filter,
    filterEnvelope,
    transient,
    noise,
    unisonStereo,
    modulation,
    effectsRack
};

constexpr int numRandomizationModules = 10;

// A read-only view of a constant list of parameter indices.
class ParameterIndexList
{
public:
    constexpr ParameterIndexList() noexcept = default;
    constexpr ParameterIndexList (const int* firstIndex, std::size_t numIndices) noexcept
        : first (firstIndex), count (numIndices) {}

    constexpr const int* begin() const noexcept { return first; }
    constexpr const int* end() const noexcept { return first + count; }
    constexpr std::size_t size() const noexcept { return count; }
    constexpr bool empty() const noexcept { return count == 0; }
    constexpr int operator[] (std::size_t i) const noexcept { return first[i]; }

private:
    const int* first = nullptr;
    std::size_t count = 0;
};

// Any thread. Values above 9 give "Unknown", "unknown" and an empty list.
const char* getRandomizationModuleName (RandomizationModule module) noexcept;
const char* getRandomizationModuleId (RandomizationModule module) noexcept;
ParameterIndexList getRandomizationModuleParameters (RandomizationModule module) noexcept;
} // namespace wrenfield
