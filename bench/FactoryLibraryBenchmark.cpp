// What the embedded factory library costs every processor construction: the whole validation of
// the catalogue and its 116 files (two parses and a digest each), and one resource lookup.

#include "library/FactoryLibrary.h"
#include "plugin/WrenfieldAudioProcessor.h"
#include "resources/EmbeddedResources.h"

#include <benchmark/benchmark.h>

namespace
{
using namespace wrenfield;

void loadEmbeddedLibrary (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juceInitialiser;
    WrenfieldAudioProcessor processor (juce::File(), false);
    const auto& parameters = processor.getValueTreeState();

    for (auto _ : state)
    {
        auto library = loadEmbeddedFactoryLibrary (parameters);
        benchmark::DoNotOptimize (library.entries.data());
    }
}
BENCHMARK (loadEmbeddedLibrary)->Unit (benchmark::kMillisecond);

void findResourceByName (benchmark::State& state)
{
    const char* const name = embeddedResourceCount > 0 ? embeddedResourceNames[embeddedResourceCount - 1] : "catalog_json";
    for (auto _ : state)
    {
        int size = 0;
        benchmark::DoNotOptimize (findEmbeddedResource (name, size));
        benchmark::DoNotOptimize (size);
    }
}
BENCHMARK (findResourceByName);
} // namespace
