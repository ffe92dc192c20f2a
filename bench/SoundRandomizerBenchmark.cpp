// One press of the Random button and one of Undo, as the editor triggers them on the message
// thread: 60 draws, the blend, and the parameter writes with host notification.

#include "library/SoundRandomizer.h"
#include "plugin/WrenfieldAudioProcessor.h"

#include <benchmark/benchmark.h>

namespace
{
void soundRandomizerRandomizeAndUndo (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juceInitialiser;
    WrenfieldAudioProcessor processor (juce::File(), false);
    wrenfield::SoundRandomizer randomizer (processor.getValueTreeState(), 1234);
    randomizer.setAmount (state.range (0) / 100.0f);

    for (auto _ : state)
    {
        benchmark::DoNotOptimize (randomizer.randomizeAll());
        benchmark::DoNotOptimize (randomizer.undo());
    }
}
BENCHMARK (soundRandomizerRandomizeAndUndo)->Arg (100)->Arg (50)->ArgName ("amountPercent")->Unit (benchmark::kMicrosecond);
} // namespace
