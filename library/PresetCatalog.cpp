/*
 * Pure helpers shared by the preset scan and the file operations: source names, path comparison as
 * text only, the extension test, and the orders for names and catalogue entries.
 */
#include "library/PresetCatalog.h"

#include <algorithm>

namespace wrenfield
{
juce::String presetSourceName (PresetSource source)
{
    switch (source)
    {
        case PresetSource::user: return "user";
        case PresetSource::pack: return "pack";
        case PresetSource::imported: return "imported";
    }
    return "unknown";
}

juce::String normalizePathForComparison (const juce::File& file)
{
    // "C:\Presets\" and "c:/presets" both become "c:/presets".
    auto path = file.getFullPathName().replaceCharacter ('\\', '/').toLowerCase();
    while (path.endsWithChar ('/'))
        path = path.dropLastCharacters (1);
    return path;
}

bool isPathInsideFolder (const juce::File& file, const juce::File& folder)
{
    const auto path = normalizePathForComparison (file);
    const auto folderPath = normalizePathForComparison (folder);
    // The added "/" keeps "/x/presets2" from counting as inside "/x/presets".
    return path == folderPath || path.startsWith (folderPath + "/");
}

bool hasPresetFileExtension (const juce::File& file)
{
    return file.getFileExtension().equalsIgnoreCase (presetFileExtension);
}

int compareNamesForDisplay (const juce::String& a, const juce::String& b)
{
    // "apple" and "Apple" tie when case is ignored, so the exact comparison decides and always
    // puts "Apple" first.
    if (const int ignoringCase = a.compareIgnoreCase (b); ignoringCase != 0)
        return ignoringCase;
    return a.compare (b);
}

void sortCatalogEntries (std::vector<PresetCatalogEntry>& entries)
{
    std::stable_sort (entries.begin(), entries.end(), [] (const PresetCatalogEntry& a, const PresetCatalogEntry& b)
    {
        // Sources order by their enum numbers; the exact-text comparisons at the end give a total
        // order even for names that differ only in case.
        if (a.source != b.source)
            return a.source < b.source;
        if (const int byCategory = a.category.compareIgnoreCase (b.category); byCategory != 0)
            return byCategory < 0;
        if (const int byPath = a.relativePath.compareIgnoreCase (b.relativePath); byPath != 0)
            return byPath < 0;
        if (const int byExactCategory = a.category.compare (b.category); byExactCategory != 0)
            return byExactCategory < 0;
        return a.relativePath.compare (b.relativePath) < 0;
    });
}
} // namespace wrenfield
