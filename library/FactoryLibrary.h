#pragma once

// The factory presets compiled into the program: the strict validation of the embedded catalogue
// and its preset files, and the lookups over the embedded resources. A catalogue that fails any
// test leaves the library empty and in legacy mode, where the four legacy presets stand in.

#include "engine/ParameterValues.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <functional>
#include <vector>

namespace wrenfield
{
struct FactoryCategory
{
    const char* id;
    const char* folderName;   // also the section heading of the preset list
    const char* namePrefix;
};

constexpr int numFactoryCategories = 8;

// The category order of the whole system: sorting, list sections, the loader's counts.
extern const std::array<FactoryCategory, numFactoryCategories> factoryCategories;

// How many approved presets each category must hold, index for index (116 in all).
extern const std::array<int, numFactoryCategories> requiredFactoryCategoryCounts;

constexpr int factoryPresetCount = 116;

struct FactoryPresetEntry
{
    juce::String id;
    juce::String category;
    juce::String name;
    juce::String author;
    juce::String contentVersion;
    juce::String path;
    juce::String sha256;
    ParameterValues values {};
};

struct FactoryLibrary
{
    std::vector<FactoryPresetEntry> entries;
    bool legacyMode = true;
    juce::String error;
};

// From a catalogue path to that file's text; empty when there is none.
using FactoryContentReader = std::function<juce::String (const juce::String& path)>;

// Message thread, once per processor, after the parameter state exists.
FactoryLibrary loadEmbeddedFactoryLibrary (const juce::AudioProcessorValueTreeState& state);

// Any thread (the state is only read). Validates a catalogue and every file it names; on failure
// the library is empty, in legacy mode and holds the failure text. A catalogue still awaiting
// curation passes, in legacy mode, unless requireApprovedLibrary is set.
bool parseFactoryCatalog (const juce::AudioProcessorValueTreeState& state, const juce::String& catalogText,
                          const FactoryContentReader& readContent, bool requireApprovedLibrary,
                          FactoryLibrary& result);

// Any thread. The embedded file of exactly this file name (case-sensitive), or an empty text.
juce::String readEmbeddedFactoryFile (const juce::String& fileName);

// Any thread. The reader the embedded library uses: only the part after the last "/" selects.
juce::String readEmbeddedFactoryContent (const juce::String& path);

// Any thread. A preset or file name that is safe as a file name on every desktop system.
bool isSafeFactoryFileName (const juce::String& name);

// Any thread. The row index of a category id (exact), or -1.
int findFactoryCategory (const juce::String& categoryId);
} // namespace wrenfield
