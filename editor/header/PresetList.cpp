/*
 * Builds the header's preset list as flat data and fills a combo box from it. Custom comes first,
 * then the factory presets, then the catalogue entries under headings. The k-th preset added,
 * counting from 0, gets item id firstPresetItemId + k, and its id string goes to presetIds[k], so
 * the two stay in step. Headings carry id 0 and add no presetIds entry.
 */
#include "editor/header/PresetList.h"

#include "library/LegacyPresets.h"

namespace wrenfield::gui
{
namespace
{
void addPreset (PresetList& list, const juce::String& presetId, const juce::String& text)
{
    list.presetIds.push_back (presetId);
    // For example, the first preset makes the size 1, giving id 100 - 1 + 1 = 100; the third gets
    // 102.
    list.items.push_back ({ text, PresetList::firstPresetItemId - 1 + (int) list.presetIds.size() });
}

void addHeading (PresetList& list, const juce::String& text) { list.items.push_back ({ text, 0 }); }
} // namespace

PresetList buildPresetList (const FactoryLibrary& library, const PresetCatalog& catalog)
{
    PresetList list;
    list.items.push_back ({ "Custom", PresetList::customItemId });
    addHeading (list, "Factory");

    // An empty factory library falls back to the legacy presets, with ids built from their index
    // and no category headings.
    if (library.entries.empty())
    {
        for (int i = 0; i < numLegacyPresets; ++i)
            addPreset (list, "factory:" + juce::String (i), legacyFactoryPresets[(std::size_t) i].name);
    }
    else
    {
        juce::String previousCategory;
        for (const auto& entry : library.entries)
        {
            // A heading is added only when the category changes between neighbouring entries, so
            // each category's entries must arrive together. A category that findFactoryCategory
            // does not know gets no heading, and its presets sit under the previous one.
            if (entry.category != previousCategory)
                if (const int row = findFactoryCategory (entry.category); row >= 0)
                    addHeading (list, factoryCategories[(std::size_t) row].folderName);
            previousCategory = entry.category;
            addPreset (list, entry.id, entry.name);
        }
    }

    juce::String previousCategory;
    for (const auto& entry : catalog.entries)
    {
        if (entry.category != previousCategory)
            addHeading (list, entry.category);
        previousCategory = entry.category;
        // Catalogue presets in a folder read as "folder / name".
        addPreset (list, entry.id, entry.folder.isNotEmpty() ? entry.folder + " / " + entry.name : entry.name);
    }

    if (catalog.skippedFileCount > 0)
        list.statusText = juce::String (catalog.skippedFileCount) + " preset file(s) skipped";
    return list;
}

void fillPresetSelector (juce::ComboBox& selector, const PresetList& list)
{
    selector.clear (juce::dontSendNotification);
    for (const auto& item : list.items)
    {
        // Id 0 marks a heading, which the box shows but does not let the user choose.
        if (item.itemId == 0)
            selector.addSectionHeading (item.text);
        else
            selector.addItem (item.text, item.itemId);
    }
}
} // namespace wrenfield::gui
