/*
 * Builds the four page tabs from `tabTable` and stores them by their `Page` value, so a tab's
 * array slot equals its page's number. A click only calls `onPageSelected`; the lit tab changes
 * only when the editor calls `setCurrentPage`. `resized` splits the width into four equal cells
 * separated by fixed gaps.
 */
#include "editor/FinalPageNavigationComponent.h"

namespace wrenfield::gui
{
namespace
{
struct TabEntry
{
    const char* text;
    const char* id;
    Page page;
};

// Each `Page` must appear once, because the constructor configures only the tabs this table names.
const TabEntry tabTable[] = { { "MAIN", "page.main", Page::main },
                             { "MODULATION", "page.modulation", Page::modulation },
                             { "FX", "page.effects", Page::effects },
                             { "SETTINGS", "page.settings", Page::settings } };

constexpr int tabGap = 8;
} // namespace

FinalPageNavigationComponent::FinalPageNavigationComponent()
{
    setComponentID ("wrenfield.tabs");
    for (const auto& entry : tabTable)
    {
        auto& tab = tabs[(size_t) entry.page];
        tab.setButtonText (entry.text);
        addAndMakeVisible (tab);
        // The lit tab follows the editor's page, never the click itself.
        tab.setClickingTogglesState (false);
        tab.setComponentID (entry.id);
        tab.setTooltip (juce::String (entry.text) + " page");
        tab.onClick = [this, page = entry.page] { onTabClicked (page); };
    }
}

FinalPageNavigationComponent::~FinalPageNavigationComponent() = default;

void FinalPageNavigationComponent::setCurrentPage (Page page)
{
    for (const auto& entry : tabTable)
        tabs[(size_t) entry.page].setToggleState (entry.page == page, juce::dontSendNotification);
}

void FinalPageNavigationComponent::onTabClicked (Page page)
{
    if (onPageSelected)
        onPageSelected (page);
}

void FinalPageNavigationComponent::resized()
{
    auto area = getLocalBounds();
    // For a width of 400, the cell is (400 - 24) / 4 = 94. `jmax` keeps the cell at zero when the
    // width is smaller than the three gaps.
    const int cell = juce::jmax (0, (area.getWidth() - 3 * tabGap) / 4);
    for (auto& tab : tabs)
    {
        // The `jmin` clamps keep each cut within what is left. Pixels lost to integer division
        // stay unused at the right end; a width of 401 leaves one.
        tab.setBounds (area.removeFromLeft (juce::jmin (cell, area.getWidth())));
        area.removeFromLeft (juce::jmin (tabGap, area.getWidth()));
    }
}
} // namespace wrenfield::gui
