#pragma once

// The records of one scan of the preset folders, and the pure path and ordering rules the scan
// and the file operations share. Plain values: copied freely between threads.

#include "engine/ParameterValues.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <vector>

namespace wrenfield
{
enum class PresetSource : std::uint8_t
{
    user = 0,
    pack = 1,
    imported = 2
};

// "user", "pack" or "imported": the prefix of every catalogue id.
juce::String presetSourceName (PresetSource source);

struct PresetCatalogEntry
{
    juce::String id;
    juce::String name;
    juce::String author;
    juce::String category;
    juce::String folder;
    juce::String relativePath;
    juce::File file;
    PresetSource source = PresetSource::user;
    bool editable = false;
    ParameterValues values {};
};

struct PresetCatalog
{
    std::vector<PresetCatalogEntry> entries;
    std::int32_t skippedFileCount = 0;
    std::int64_t generation = 0;
};

inline constexpr const char* presetFileExtension = ".wrenfieldpreset";

// Any thread. Full path, "/" separators, lower-cased, no trailing "/".
juce::String normalizePathForComparison (const juce::File& file);

// Any thread. Path text only: links are not resolved and the disk is not touched.
bool isPathInsideFolder (const juce::File& file, const juce::File& folder);

// Any thread. The extension alone, ignoring case; the caller checks that it is not a folder.
bool hasPresetFileExtension (const juce::File& file);

// Folder listings and catalogue entries both order ignoring case, then by exact text, so two
// names that differ only in case keep one stable order on a case-sensitive file system.
int compareNamesForDisplay (const juce::String& a, const juce::String& b);

// User first, then packs grouped by category, then imported; within a category by path.
void sortCatalogEntries (std::vector<PresetCatalogEntry>& entries);
} // namespace wrenfield
