/*
 * Checks how `buildPresetList` turns the factory library and the preset catalogue into selector
 * items, and how `fillPresetSelector` puts those items into a ComboBox. An item id of 0 marks a
 * heading; the Custom item has its own id; presets take ids from `firstPresetItemId` upward in the
 * order of `presetIds`, factory entries first and catalogue entries after them. The tests cover
 * the embedded library, an empty library, headings for catalogue sections and folders, the status
 * text about skipped files, and a selector that drops stale items.
 */
#include "editor/header/PresetList.h"
#include "tests/support/ProcessorHarness.h"

#include <gtest/gtest.h>

namespace
{
using namespace wrenfield;
using namespace wrenfield::gui;

// Fills only the fields the list reads, leaving the rest at their defaults.
PresetCatalogEntry catalogEntry (const juce::String& id, const juce::String& category, const juce::String& folder,
                                 const juce::String& name)
{
    PresetCatalogEntry entry;
    entry.id = id;
    entry.category = category;
    entry.folder = folder;
    entry.name = name;
    return entry;
}

FactoryPresetEntry factoryEntry (const juce::String& id, const juce::String& category, const juce::String& name)
{
    FactoryPresetEntry entry;
    entry.id = id;
    entry.category = category;
    entry.name = name;
    return entry;
}

// Items with id 0 are headings, returned in list order.
std::vector<juce::String> headingsOf (const PresetList& list)
{
    std::vector<juce::String> headings;
    for (const auto& item : list.items)
        if (item.itemId == 0)
            headings.push_back (item.text);
    return headings;
}

// The text and the item id the list shows for a preset id; -1 when it is not listed.
std::pair<juce::String, int> itemOf (const PresetList& list, const juce::String& presetId)
{
    // A preset's item id is its index in `presetIds` plus `firstPresetItemId`: with a first id of
    // 100, index 4 is item 104.
    for (size_t k = 0; k < list.presetIds.size(); ++k)
        if (list.presetIds[k] == presetId)
            for (const auto& item : list.items)
                if (item.itemId == (int) k + PresetList::firstPresetItemId)
                    return { item.text, item.itemId };
    return { {}, -1 };
}

TEST (PresetListTest, TheEmbeddedLibraryFillsIdsOneHundredToTwoHundredFifteenUnderItsCategories)
{
    // Uses the processor's embedded factory library, so the counts checked below are those of that
    // library.
    const auto processor = test::makeProcessor();
    const auto& library = processor->getFactoryLibrary();
    ASSERT_EQ (library.entries.size(), (size_t) factoryPresetCount);

    PresetCatalog catalog;
    // An empty catalogue, so only Custom and factory items are listed.
    const auto factoryOnly = buildPresetList (library, catalog);

    ASSERT_GE (factoryOnly.items.size(), 3u);
    EXPECT_EQ (factoryOnly.items[0].text, "Custom");
    EXPECT_EQ (factoryOnly.items[0].itemId, 1);
    EXPECT_EQ (factoryOnly.items[1].text, "Factory");
    EXPECT_EQ (factoryOnly.items[1].itemId, 0);

    std::vector<juce::String> expectedHeadings { "Factory" };
    for (const auto& category : factoryCategories)
        expectedHeadings.push_back (category.folderName);
    EXPECT_EQ (headingsOf (factoryOnly), expectedHeadings);
    // Custom, every heading, and one item per factory preset, with nothing else in the list.
    EXPECT_EQ (factoryOnly.items.size(), 1u + expectedHeadings.size() + (size_t) factoryPresetCount);

    // Every entry sits under the heading of its own category, in library order, with no gaps.
    juce::String heading;
    int expectedId = PresetList::firstPresetItemId;
    for (const auto& item : factoryOnly.items)
    {
        if (item.itemId == 0)
        {
            heading = item.text;
            continue;
        }
        if (item.itemId == PresetList::customItemId)
            continue;
        SCOPED_TRACE (item.text);
        ASSERT_EQ (item.itemId, expectedId);
        // The library index comes back from the item id, so each item is checked against the entry
        // at that position.
        const auto& entry = library.entries[(size_t) (expectedId - PresetList::firstPresetItemId)];
        EXPECT_EQ (factoryOnly.presetIds[(size_t) (expectedId - PresetList::firstPresetItemId)], entry.id);
        EXPECT_EQ (item.text, entry.name);
        EXPECT_EQ (heading, factoryCategories[(size_t) findFactoryCategory (entry.category)].folderName);
        ++expectedId;
    }
    // The last factory item id is 215, so the ids run from 100 to 215 with no gap.
    EXPECT_EQ (expectedId - 1, 215);
    EXPECT_TRUE (factoryOnly.statusText.isEmpty());

    catalog.entries.push_back (catalogEntry ("user:user/first.wrenfieldpreset", "User", {}, "First"));
    const auto withUser = buildPresetList (library, catalog);
    // The first catalogue entry follows the last factory id, 215, as 216.
    EXPECT_EQ (itemOf (withUser, "user:user/first.wrenfieldpreset"), std::make_pair (juce::String ("First"), 216));
    // The "User" heading is second to last, directly above its one preset.
    EXPECT_EQ (withUser.items[withUser.items.size() - 2].text, "User");
    EXPECT_EQ (withUser.items[withUser.items.size() - 2].itemId, 0);
}

TEST (PresetListTest, AnEmptyLibraryListsTheFourLegacyPresets)
{
    // An empty library and empty catalogue still give Custom, a Factory heading and four presets
    // whose ids are "factory:0" to "factory:3".
    const auto list = buildPresetList ({}, {});

    const std::vector<PresetListItem> expected = {
        { "Custom", 1 }, { "Factory", 0 }, { "Low Strum", 100 }, { "Soft Pluck", 101 }, { "Tight Pluck", 102 },
        { "Long Pluck", 103 },
    };
    ASSERT_EQ (list.items.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_EQ (list.items[i].text, expected[i].text);
        EXPECT_EQ (list.items[i].itemId, expected[i].itemId);
    }
    EXPECT_EQ (list.presetIds, (std::vector<juce::String> { "factory:0", "factory:1", "factory:2", "factory:3" }));
}

TEST (PresetListTest, CatalogueSectionsFoldersAndTheSkippedLine)
{
    FactoryLibrary library;
    library.entries = { factoryEntry ("a", factoryCategories[0].id, "A"),
                        factoryEntry ("b", "not-a-category", "B"),
                        factoryEntry ("c", "not-a-category", "C"),
                        factoryEntry ("d", factoryCategories[2].id, "D") };

    PresetCatalog catalog;
    catalog.entries = { catalogEntry ("user:user/bass/warm bass.wrenfieldpreset", "User", "Bass", "Warm Bass"),
                        catalogEntry ("user:user/warm bass.wrenfieldpreset", "User", {}, "Warm Bass"),
                        catalogEntry ("pack:glass/keys/bell.wrenfieldpreset", "Glass Pack", "Keys", "Bell"),
                        catalogEntry ("pack:tide/pad.wrenfieldpreset", "Tide", {}, "Pad"),
                        catalogEntry ("imported:loose.wrenfieldpreset", "Imported", {}, "Loose") };
    catalog.skippedFileCount = 3;

    // Ids follow list order with no gaps: unknown-category "b" takes 101 and "tide/pad" takes 107,
    // though neither row is checked below.
    const auto list = buildPresetList (library, catalog);

    // An unknown category gets no heading, and two of them in a row still count as one run.
    EXPECT_EQ (headingsOf (list), (std::vector<juce::String> { "Factory", factoryCategories[0].folderName,
                                                               factoryCategories[2].folderName, "User",
                                                               "Glass Pack", "Tide", "Imported" }));

    struct Row { const char* presetId; const char* text; int itemId; };
    const Row rows[] = {
        { "a", "A", 100 },
        { "c", "C", 102 },
        { "d", "D", 103 },
        { "user:user/bass/warm bass.wrenfieldpreset", "Bass / Warm Bass", 104 },
        { "user:user/warm bass.wrenfieldpreset", "Warm Bass", 105 },
        { "pack:glass/keys/bell.wrenfieldpreset", "Keys / Bell", 106 },
        { "imported:loose.wrenfieldpreset", "Loose", 108 },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.presetId);
        EXPECT_EQ (itemOf (list, row.presetId), std::make_pair (juce::String (row.text), row.itemId));
    }
    // The status reports the skipped count, and it is empty when the count is 0.
    EXPECT_EQ (list.statusText, "3 preset file(s) skipped");

    catalog.skippedFileCount = 0;
    EXPECT_TRUE (buildPresetList (library, catalog).statusText.isEmpty());
}

TEST (PresetListTest, TheSelectorHoldsExactlyTheList)
{
    PresetCatalog catalog;
    catalog.entries = { catalogEntry ("user:user/a.wrenfieldpreset", "User", {}, "A") };
    // Empty library plus one catalogue preset: Custom, the Factory heading, four presets, the User
    // heading and "A".
    const auto list = buildPresetList ({}, catalog);

    juce::ComboBox selector;
    selector.addItem ("stale", 7);
    selector.setSelectedId (7, juce::dontSendNotification);
    fillPresetSelector (selector, list);

    // Filling clears the stale item and its selection, so nothing is selected afterwards.
    EXPECT_EQ (selector.getSelectedId(), 0);
    // The ComboBox counts only selectable items, 6 here, so item index 5 is "A" with id 104.
    EXPECT_EQ (selector.getNumItems(), 6);
    EXPECT_EQ (selector.getItemText (0), "Custom");
    EXPECT_EQ (selector.getItemId (5), 104);
    EXPECT_EQ (selector.getItemText (5), "A");

    int headings = 0;
    // Headings become section headers in the root menu; the two here are Factory and User.
    for (juce::PopupMenu::MenuItemIterator it (*selector.getRootMenu()); it.next();)
        headings += it.getItem().isSectionHeader ? 1 : 0;
    EXPECT_EQ (headings, 2);
}
} // namespace
