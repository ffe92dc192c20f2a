#pragma once

// The header's preset list as plain data: Custom, the factory presets (or the legacy four) under
// their category headings, then the catalogue under User, pack and Imported headings. Built from
// copies, so tests check it without a window.

#include "library/FactoryLibrary.h"
#include "library/PresetCatalog.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace wrenfield::gui
{
struct PresetListItem
{
    juce::String text;
    int itemId = 0;   // 0: a section heading, which cannot be chosen
};

struct PresetList
{
    static constexpr int customItemId = 1;
    static constexpr int firstPresetItemId = 100;

    std::vector<PresetListItem> items;
    std::vector<juce::String> presetIds;   // presetIds[k] is the preset of item id k + 100
    juce::String statusText;               // the skipped-files line, usually empty
};

// Any thread; reads only its arguments.
PresetList buildPresetList (const FactoryLibrary& library, const PresetCatalog& catalog);

// Message thread. Replaces the box's items without a change notification.
void fillPresetSelector (juce::ComboBox& selector, const PresetList& list);
} // namespace wrenfield::gui
