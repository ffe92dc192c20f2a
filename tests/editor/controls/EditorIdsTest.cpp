#include "editor/controls/EditorIds.h"
#include "engine/ParameterLayout.h"
#include "tests/support/EditorRig.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

using wrenfield::gui::EditorArea;

namespace
{
void collectIds (juce::Component& root, std::multimap<std::string, juce::Component*>& found)
{
    if (root.getComponentID().isNotEmpty())
        found.emplace (root.getComponentID().toStdString(), &root);
    for (auto* child : root.getChildren())
        collectIds (*child, found);
}

// The id that shows an area's components have been built.
const char* rootIdOf (EditorArea area)
{
    switch (area)
    {
        case EditorArea::header: return "wrenfield.header";
        case EditorArea::pageTabs: return "wrenfield.tabs";
        case EditorArea::oscillatorRow: return "wrenfield.oscillatorRow";
        case EditorArea::mainPage: return "page.main.content";
        case EditorArea::modulationPage: return "page.modulation.content";
        case EditorArea::effectsPage: return "page.effects.content";
        case EditorArea::settingsPage: return "page.settings.content";
        case EditorArea::welcomeOverlay: return "welcome.overlay";
        case EditorArea::footer: return "wrenfield.footer";
        case EditorArea::keyboardPanel: return "standalone.keyboard.panel";
    }
    return "";
}
} // namespace

TEST (EditorIdsTest, TheTablesNameEachIdOnceAndKeepTheAreasOrdersApart)
{
    std::set<std::string> ids;
    for (const auto& entry : wrenfield::gui::componentIds)
        EXPECT_TRUE (ids.insert (entry.id).second) << entry.id;

    std::set<int> orders;
    std::set<std::string> ordered;
    for (const auto& entry : wrenfield::gui::focusOrders)
    {
        EXPECT_TRUE (orders.insert (entry.order).second) << entry.order;
        EXPECT_TRUE (ordered.insert (entry.id).second) << entry.id;
        for (int gap : { 6, 7, 8, 9, 19, 42, 43, 44, 45, 46, 47, 48, 49, 53, 54, 55, 56, 57, 58, 59, 68, 69 })
            EXPECT_NE (entry.order, gap) << entry.id;
    }

    // Every parameter but the FX order has a widget with an explicit order.
    for (const auto* id : wrenfield::parameterIds)
        EXPECT_EQ (wrenfield::gui::focusOrderOf (id) != 0, std::string (id) != "fxOrder") << id;
    EXPECT_EQ (wrenfield::gui::focusOrderOf ("osc2FineTune"), 18);
    EXPECT_EQ (wrenfield::gui::focusOrderOf ("fx.position.reverb"), 89);
    EXPECT_EQ (wrenfield::gui::focusOrderOf ("no.such.id"), 0);
}

// Each built area of the window carries every id of the tables exactly once, with its focus order.
TEST (EditorIdsTest, TheWindowCarriesEachIdOnceWithItsFocusOrder)
{
    for (const bool standalone : { false, true })
    {
        SCOPED_TRACE (standalone ? "standalone" : "plug-in");
        test::EditorRig::Options options;
        options.standalone = standalone;
        test::EditorRig rig (options);
        std::multimap<std::string, juce::Component*> found;
        collectIds (rig.getEditor(), found);

        const auto isBuilt = [&] (EditorArea area)
        {
            if (area == EditorArea::keyboardPanel && ! standalone)
                return false;
            return found.count (rootIdOf (area)) > 0;
        };
        EXPECT_TRUE (isBuilt (EditorArea::oscillatorRow));
        if (! standalone)
        {
            EXPECT_EQ (found.count (rootIdOf (EditorArea::keyboardPanel)), 0u);
        }

        for (const auto& entry : wrenfield::gui::componentIds)
        {
            if (isBuilt (entry.area))
            {
                EXPECT_EQ (found.count (entry.id), 1u) << entry.id;
            }
        }

        for (const auto& entry : wrenfield::gui::focusOrders)
        {
            if (! isBuilt (entry.area))
                continue;
            ASSERT_EQ (found.count (entry.id), 1u) << entry.id;
            auto* component = found.find (entry.id)->second;
            EXPECT_EQ (component->getExplicitFocusOrder(), entry.order) << entry.id;
            EXPECT_TRUE (component->getWantsKeyboardFocus()) << entry.id;
        }
        EXPECT_EQ (found.count ("fxOrder"), 0u);
    }
}
