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
void collectIds (juce::Component& root, std::multimap<std::string, juce::Component*>& ids,
                 std::multimap<std::string, juce::Component*>& names)
{
    if (root.getComponentID().isNotEmpty())
        ids.emplace (root.getComponentID().toStdString(), &root);
    if (root.getName().isNotEmpty())
        names.emplace (root.getName().toStdString(), &root);
    for (auto* child : root.getChildren())
        collectIds (*child, ids, names);
}

} // namespace

TEST (EditorIdsTest, TheTablesNameEachIdOnceAndKeepTheAreasOrdersApart)
{
    std::set<std::string> ids;
    for (const auto& entry : wrenfield::gui::componentIds)
        EXPECT_TRUE (ids.insert (entry.id).second) << entry.id;
    for (const auto& entry : wrenfield::gui::componentNames)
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

// The window carries every id of the tables exactly once, with its focus order.
TEST (EditorIdsTest, TheWindowCarriesEachIdOnceWithItsFocusOrder)
{
    for (const bool standalone : { false, true })
    {
        SCOPED_TRACE (standalone ? "standalone" : "plug-in");
        test::EditorRig::Options options;
        options.standalone = standalone;
        test::EditorRig rig (options);
        std::multimap<std::string, juce::Component*> found, names;
        collectIds (rig.getEditor(), found, names);

        // The keyboard panel and its ids exist only in the standalone program.
        const auto isBuilt = [standalone] (EditorArea area) { return area != EditorArea::keyboardPanel || standalone; };
        if (! standalone)
        {
            EXPECT_EQ (found.count ("standalone.keyboard.panel"), 0u);
        }

        for (const auto& entry : wrenfield::gui::componentIds)
        {
            if (isBuilt (entry.area))
            {
                EXPECT_EQ (found.count (entry.id), 1u) << entry.id;
            }
        }

        for (const auto& entry : wrenfield::gui::componentNames)
        {
            if (isBuilt (entry.area))
            {
                EXPECT_EQ (names.count (entry.id), 1u) << entry.id;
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
