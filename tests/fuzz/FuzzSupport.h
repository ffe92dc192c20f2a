#pragma once

// What every fuzz target shares: the framework set up once per process as a host would have it,
// and a check that stops the run with the broken property named, so libFuzzer keeps the input.

#include <juce_events/juce_events.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace fuzz
{
// Call from LLVMFuzzerInitialize, before anything of the framework runs. The framework is never
// shut down: its own statics may already be gone when ours are destroyed at exit.
inline void initialiseFramework()
{
    static const auto* initialiser = new juce::ScopedJuceInitialiser_GUI();
    juce::ignoreUnused (initialiser);
}

// Bytes decoded exactly as the preset manager decodes a file it has read, which hands the
// framework's decoder a zero byte after them.
inline juce::String decodeFileBytes (const std::uint8_t* data, std::size_t size)
{
    std::vector<char> bytes (data, data + size);
    bytes.push_back (0);
    return juce::String::createStringFromData (bytes.data(), static_cast<int> (size));
}

inline void require (bool holds, const char* property)
{
    if (holds)
        return;
    std::fprintf (stderr, "Broken: %s\n", property);
    std::abort();
}
} // namespace fuzz
