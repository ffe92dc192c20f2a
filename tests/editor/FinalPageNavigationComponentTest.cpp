// The page tabs report clicks and show the page the editor chose; they never switch by themselves.

#include "editor/FinalPageNavigationComponent.h"
#include "tests/support/EditorRig.h"

#include <gtest/gtest.h>

namespace
{
using wrenfield::gui::FinalPageNavigationComponent;
using wrenfield::gui::Page;

// Each row pairs a page with the text, component id and tooltip its tab must carry. The rows
// follow the order the tabs are added as children, which the first test relies on when it reads
// the children by index.
struct TabCase { Page page; const char* text; const char* id; const char* tooltip; };
const TabCase tabCases[] = { { Page::main, "MAIN", "page.main", "MAIN page" },
                             { Page::modulation, "MODULATION", "page.modulation", "MODULATION page" },
                             { Page::effects, "FX", "page.effects", "FX page" },
                             { Page::settings, "SETTINGS", "page.settings", "SETTINGS page" } };

// Reads each tab's toggle state in the table's order, so a page shows as a four-element vector,
// for example {true, false, false, false} when only the main tab is lit.
std::vector<bool> litTabs (FinalPageNavigationComponent& tabs)
{
    std::vector<bool> lit;
    for (const auto& c : tabCases)
        lit.push_back (tabs.getTab (c.page).getToggleState());
    return lit;
}

TEST (FinalPageNavigationComponentTest, FourTabsWithTheirTextsIdsAndTooltips)
{
    FinalPageNavigationComponent tabs;
    EXPECT_EQ (tabs.getComponentID(), "wrenfield.tabs");
    ASSERT_EQ (tabs.getNumChildComponents(), 4);
    for (int i = 0; i < 4; ++i)
    {
        const auto& c = tabCases[i];
        SCOPED_TRACE (c.id);
        auto* tab = dynamic_cast<juce::TextButton*> (tabs.getChildComponent (i));
        ASSERT_EQ (tab, &tabs.getTab (c.page));
        EXPECT_EQ (tab->getButtonText(), c.text);
        EXPECT_EQ (tab->getComponentID(), c.id);
        EXPECT_EQ (tab->getTooltip(), c.tooltip);
        EXPECT_TRUE (tab->isVisible());
        // Radio group 0 and clicks that do not toggle mean a click cannot light a tab, leaving
        // that to setCurrentPage; a focus order of 0 leaves the tabs to the default traversal.
        EXPECT_EQ (tab->getRadioGroupId(), 0);
        EXPECT_EQ (tab->getExplicitFocusOrder(), 0);
        EXPECT_FALSE (tab->getClickingTogglesState());
    }
}

TEST (FinalPageNavigationComponentTest, AClickReportsItsPageAndLightsNothingByItself)
{
    FinalPageNavigationComponent tabs;
    tabs.setCurrentPage (Page::main);

    // Without a listener a click changes nothing at all.
    tabs.getTab (Page::effects).triggerClick();
    test::pumpMessages();
    EXPECT_EQ (litTabs (tabs), (std::vector<bool> { true, false, false, false }));

    std::vector<Page> reported;
    tabs.onPageSelected = [&] (Page page) { reported.push_back (page); };
    for (const auto& c : tabCases)
        tabs.getTab (c.page).triggerClick();
    // Clicking main again, after the walk through all four, shows that a click on the page already
    // lit is still reported.
    tabs.getTab (Page::main).triggerClick();
    test::pumpMessages();
    EXPECT_EQ (reported, (std::vector<Page> { Page::main, Page::modulation, Page::effects, Page::settings, Page::main }));
    // Five reports, yet still only main is lit: reporting a page does not switch the tab.
    EXPECT_EQ (litTabs (tabs), (std::vector<bool> { true, false, false, false }));

    // The editor's answer lights the tab, silently.
    reported.clear();
    tabs.setCurrentPage (Page::settings);
    test::pumpMessages();
    EXPECT_EQ (litTabs (tabs), (std::vector<bool> { false, false, false, true }));
    EXPECT_TRUE (reported.empty());
}

TEST (FinalPageNavigationComponentTest, TabsShareTheWidthInEqualCellsWithGaps)
{
    struct Case { int width; std::vector<juce::Rectangle<int>> bounds; };
    // In the first case, four cells of 374 with three gaps of 8 make 4 × 374 + 3 × 8 = 1520. At
    // 103, the cells shrink to 19 and the last ends at 100. At 20, the gaps alone would take 24,
    // so every cell is empty and the fourth starts at 20 rather than 24.
    const Case cases[] = {
        { 1520, { { 0, 0, 374, 40 }, { 382, 0, 374, 40 }, { 764, 0, 374, 40 }, { 1146, 0, 374, 40 } } },
        { 103, { { 0, 0, 19, 40 }, { 27, 0, 19, 40 }, { 54, 0, 19, 40 }, { 81, 0, 19, 40 } } },
        { 20, { { 0, 0, 0, 40 }, { 8, 0, 0, 40 }, { 16, 0, 0, 40 }, { 20, 0, 0, 40 } } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.width);
        FinalPageNavigationComponent tabs;
        tabs.setSize (c.width, 40);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ (tabs.getTab (tabCases[i].page).getBounds(), c.bounds[(size_t) i]) << tabCases[i].id;
    }
}
} // namespace
