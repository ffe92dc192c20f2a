// The preset library's costs off the audio thread: one preset parsed and written, a full scan at
// the 2000-file cap, and the catalogue copy every reader of the catalogue pays.

#include "library/PresetCodec.h"
#include "library/WrenfieldPresetManager.h"
#include "plugin/WrenfieldAudioProcessor.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

namespace
{
using namespace wrenfield;

// A root in a fresh temporary folder, removed afterwards; never the user's Documents folder.
struct TemporaryRoot
{
    TemporaryRoot()
    {
        // mkdtemp needs a writable pattern ending in XXXXXX, so the path is copied into a
        // std::string whose buffer it can edit.
        auto pattern = juce::File::getSpecialLocation (juce::File::tempDirectory)
                           .getChildFile ("wrenfield-bench-XXXXXX")
                           .getFullPathName()
                           .toStdString();
        // mkdtemp creates the directory and rewrites the X's in the buffer in place, so the folder
        // is built from the edited pattern. If the call fails, folder is left default-constructed.
        if (::mkdtemp (pattern.data()) != nullptr)
            folder = juce::File (pattern);
    }
    // Removes the folder together with every preset file the benchmark wrote under it.
    ~TemporaryRoot() { folder.deleteRecursively(); }

    juce::File folder;
};

// The parent directory is created first, so the first file written into a pack folder also creates
// that folder.
void writeText (const juce::File& file, const juce::String& text)
{
    file.getParentDirectory().createDirectory();
    file.replaceWithText (text, false, false, "\n");
}

// Serialises the processor's default parameter values under the given name. The returned flag and
// the error text are discarded, and only the JSON is kept.
juce::String typicalPresetText (const juce::AudioProcessorValueTreeState& state, const juce::String& name)
{
    juce::String json, error;
    writePresetJson (state, { name, "User", "0.13.0", {}, readDefaultParameterValues (state) }, json, error, false);
    return json;
}

void presetParse (benchmark::State& state)
{
    // The initialiser, processor and preset text are all set up before the timed loop, so only the
    // parse itself is measured.
    const juce::ScopedJuceInitialiser_GUI juceInitialiser;
    WrenfieldAudioProcessor processor (juce::File(), false);
    auto& parameters = processor.getValueTreeState();
    const auto defaults = readDefaultParameterValues (parameters);
    const auto json = typicalPresetText (parameters, "Glass Harp");

    for (auto _ : state)
    {
        // Each iteration starts from a fresh data object and empty error text, so no parse
        // inherits state from the previous one.
        PresetFileData data;
        juce::String error;
        benchmark::DoNotOptimize (parsePresetJson (parameters, defaults, json, data, error));
    }
}
BENCHMARK (presetParse)->Unit (benchmark::kMicrosecond);

void presetWrite (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juceInitialiser;
    WrenfieldAudioProcessor processor (juce::File(), false);
    auto& parameters = processor.getValueTreeState();
    const PresetFileData data { "Glass Harp", "User", "0.13.0", {}, readDefaultParameterValues (parameters) };

    for (auto _ : state)
    {
        juce::String json, error;
        benchmark::DoNotOptimize (writePresetJson (parameters, data, json, error, false));
    }
}
BENCHMARK (presetWrite)->Unit (benchmark::kMicrosecond);

// Request to publication of a scan over 2000 valid presets in 20 pack folders.
void presetScanAtCap (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juceInitialiser;
    WrenfieldAudioProcessor processor (juce::File(), false);
    auto& parameters = processor.getValueTreeState();
    const TemporaryRoot root;
    // Files are spread over 20 pack folders by i % 20; for example, i = 45 becomes p45 in "Pack
    // 5".
    for (int i = 0; i < WrenfieldPresetManager::maxPresetFilesPerScan; ++i)
        writeText (root.folder.getChildFile ("Pack " + juce::String (i % 20))
                       .getChildFile ("p" + juce::String (i) + presetFileExtension),
                   typicalPresetText (parameters, "Preset " + juce::String (i)));

    WrenfieldPresetManager manager (parameters, "0.13.0", root.folder);
    for (auto _ : state)
    {
        // A scan is requested and then awaited for up to 60 s, so each iteration covers the span
        // from request to completion. UseRealTime reports wall time, so time spent waiting is
        // counted.
        manager.requestScan();
        manager.waitForScan (60000);
    }
    // Reports how many entries the last scan published, which shows whether the whole cap was
    // catalogued.
    state.counters["entries"] = (double) manager.getCatalogSnapshot().entries.size();
}
BENCHMARK (presetScanAtCap)->Unit (benchmark::kMillisecond)->UseRealTime();

void catalogSnapshotAtCap (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juceInitialiser;
    WrenfieldAudioProcessor processor (juce::File(), false);
    auto& parameters = processor.getValueTreeState();
    const TemporaryRoot root;
    // Unlike the scan benchmark, every file here goes into a single "User" folder.
    for (int i = 0; i < WrenfieldPresetManager::maxPresetFilesPerScan; ++i)
        writeText (root.folder.getChildFile ("User").getChildFile ("p" + juce::String (i) + presetFileExtension),
                   typicalPresetText (parameters, "Preset " + juce::String (i)));

    WrenfieldPresetManager manager (parameters, "0.13.0", root.folder);
    // One full scan runs before timing starts, so every snapshot copies a catalogue filled to the
    // cap.
    manager.requestScan();
    manager.waitForScan (60000);

    // The only timed work is copying the snapshot; the catalogue does not change between
    // iterations.
    for (auto _ : state)
        benchmark::DoNotOptimize (manager.getCatalogSnapshot());
}
BENCHMARK (catalogSnapshotAtCap)->Unit (benchmark::kMicrosecond);
} // namespace
