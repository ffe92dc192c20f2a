/*
 * Checks the window's component ids, group names and focus orders against lists written out here
 * by hand, in both the plug-in and the standalone window. A recursive walk of the editor's tree
 * gathers every id, name and explicit focus order into multimaps, so duplicates show up as counts
 * above one. Further tests check that every parameter except the FX order has an ordered widget,
 * and that the code's own id, name and focus-order tables hold exactly these lists.
 */
#include "editor/controls/EditorIds.h"
#include "engine/ParameterLayout.h"
#include "tests/support/EditorRig.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

namespace
{
// What the window's ids and focus orders must be, written out by hand. The code reads its own
// table; a test reading that table back would pass whatever the table said.
const char* const expectedIds[] = {
    "wrenfield.header",
    "brand.kicker",
    "brand.title",
    "preset.previous",
    "preset.selector",
    "preset.next",
    "preset.save",
    "preset.saveAs",
    "preset.delete",
    "preset.refresh",
    "preset.openFolder",
    "preset.status",
    "random.master",
    "random.undo",
    "random.amount",
    "output.meter",
    "output.meter.l",
    "output.meter.r",

    "wrenfield.tabs",
    "page.main",
    "page.modulation",
    "page.effects",
    "page.settings",

    "wrenfield.oscillatorRow",
    "random.oscillator1",
    "lock.oscillator1",
    "random.oscillator2",
    "lock.oscillator2",

    "page.main.content",
    "random.filter",
    "lock.filter",
    "random.ampEnvelope",
    "lock.ampEnvelope",
    "random.filterEnvelope",
    "lock.filterEnvelope",
    "random.unisonStereo",
    "lock.unisonStereo",
    "random.transient",
    "lock.transient",
    "random.noise",
    "lock.noise",

    "page.modulation.content",
    "modulation.lfo.panel",
    "modulation.amounts.panel",
    "random.modulation",
    "lock.modulation",

    "page.effects.content",
    "fx.rack.header",
    "random.effectsRack",
    "lock.effectsRack",
    "fx.resetOrder",
    "fx.chorus.panel",
    "fx.delay.panel",
    "fx.reverb.panel",
    "fx.position.chorus",
    "fx.position.delay",
    "fx.position.reverb",

    "page.settings.content",
    "settings.hoverHelp",
    "settings.showWelcome",
    "settings.showWelcomeNow",
    "settings.about.product",
    "settings.about.version",
    "settings.about.description",
    "settings.about.formats",
    "settings.about.juce",
    "settings.about.platform",
    "settings.about.website",

    "welcome.overlay",
    "welcome.product",
    "welcome.subtitle",
    "welcome.orientation",
    "welcome.hint",
    "welcome.continue",
    "welcome.dontShowAgain",

    "wrenfield.footer",
};

// Only the standalone program builds the keyboard panel.
const char* const standaloneIds[] = { "standalone.keyboard.panel", "standalone.keyboard",
                                      "standalone.keyboard.octaveDown", "standalone.keyboard.octaveUp" };

// The three group frames carry these as their component name; the rack header's frame has an id
// of its own ("fx.rack.header").
const char* const expectedGroupNames[] = { "fx.utilities", "settings.preferences.panel", "settings.about.panel" };

// An expected id and its explicit focus order.
struct Order
{
    const char* id;
    int order;
};

// Areas number apart, with gaps between them; the settings page and the welcome overlay number
// their own few controls from 1.
const Order expectedOrders[] = {
    { "preset.previous", 1 },
    { "preset.selector", 2 },
    { "preset.next", 3 },
    { "masterTune", 4 },
    { "outputGain", 5 },

    { "osc1Waveform", 10 },
    { "osc1PulseWidth", 11 },
    { "osc2Enabled", 12 },
    { "osc2Waveform", 13 },
    { "osc2PulseWidth", 14 },
    { "osc2Level", 15 },
    { "osc2Octave", 16 },
    { "osc2Semitone", 17 },
    { "osc2FineTune", 18 },

    { "filterCutoff", 20 },
    { "filterResonance", 21 },
    { "filterDrive", 22 },
    { "filterKeyTracking", 23 },
    { "filterEnvAmount", 24 },
    { "ampAttack", 25 },
    { "ampDecay", 26 },
    { "ampSustain", 27 },
    { "ampRelease", 28 },
    { "filterAttack", 29 },
    { "filterDecay", 30 },
    { "filterSustain", 31 },
    { "filterRelease", 32 },
    { "unisonVoices", 33 },
    { "unisonDetune", 34 },
    { "stereoSpread", 35 },
    { "transientLevel", 36 },
    { "transientDecay", 37 },
    { "transientTone", 38 },
    { "noiseLevel", 39 },
    { "noiseDecay", 40 },
    { "noiseTone", 41 },

    { "filterEnabled", 50 },
    { "transientEnabled", 51 },
    { "noiseEnabled", 52 },

    { "lfoRate", 60 },
    { "lfoSync", 61 },
    { "lfoSyncDivision", 62 },
    { "lfoWaveform", 63 },
    { "lfoRestartMode", 64 },
    { "lfoFilterAmount", 65 },
    { "lfoPitchAmount", 66 },
    { "lfoSpreadAmount", 67 },

    { "chorusBypass", 70 },
    { "chorusRate", 71 },
    { "chorusDepth", 72 },
    { "chorusWidth", 73 },
    { "chorusMix", 74 },
    { "delayBypass", 75 },
    { "delaySync", 76 },
    { "delayTime", 77 },
    { "delaySyncDivision", 78 },
    { "delayFeedback", 79 },
    { "delayTone", 80 },
    { "delayMix", 81 },
    { "reverbBypass", 82 },
    { "reverbSize", 83 },
    { "reverbPreDelay", 84 },
    { "reverbDamping", 85 },
    { "reverbMix", 86 },
    { "fx.position.chorus", 87 },
    { "fx.position.delay", 88 },
    { "fx.position.reverb", 89 },

    { "settings.hoverHelp", 1 },
    { "settings.showWelcome", 2 },
    { "settings.showWelcomeNow", 3 },
    { "settings.about.website", 4 },

    { "welcome.continue", 1 },
    { "welcome.dontShowAgain", 2 },
};

// These exist only when the keyboard panel is built, so they are checked only in the standalone
// window.
const Order standaloneOrders[] = { { "standalone.keyboard.octaveDown", 90 }, { "standalone.keyboard.octaveUp", 91 } };

// rfind from position 0 matches only at the start, so this is a prefix test.
bool isSettingsOrWelcome (const std::string& id)
{
    return id.rfind ("settings.", 0) == 0 || id.rfind ("welcome.", 0) == 0;
}

// Multimaps keep every component that shares a key, so a second copy of an id is counted, not
// overwritten.
struct WindowIds
{
    std::multimap<std::string, juce::Component*> byId, byName;
    // A component with an order but an empty id is stored under the empty string, and the check in
    // the test below then reports it.
    std::map<std::string, int> orders; // every component with an explicit focus order, by id
};

// Walks the whole tree depth-first, hidden pages and the welcome overlay included.
void collect (juce::Component& root, WindowIds& window)
{
    const auto id = root.getComponentID().toStdString();
    if (!id.empty())
        window.byId.emplace (id, &root);
    if (root.getName().isNotEmpty())
        window.byName.emplace (root.getName().toStdString(), &root);
    // 0 is JUCE's value for no explicit focus order.
    if (root.getExplicitFocusOrder() != 0)
        window.orders[id] = root.getExplicitFocusOrder();
    for (auto* child : root.getChildren())
        collect (*child, window);
}
} // namespace

TEST (EditorIdsTest, TheWindowCarriesEachIdOnceAndNoOtherFocusOrders)
{
    for (const bool standalone : { false, true })
    {
        SCOPED_TRACE (standalone ? "standalone" : "plug-in");
        test::EditorRig::Options options;
        options.standalone = standalone;
        // A separate rig for each mode.
        test::EditorRig rig (options);
        WindowIds window;
        collect (rig.getEditor(), window);

        // A count of exactly 1 catches both a missing id and a duplicated one.
        for (const auto* id : expectedIds)
            EXPECT_EQ (window.byId.count (id), 1u) << id;
        for (const auto* id : standaloneIds)
            EXPECT_EQ (window.byId.count (id), standalone ? 1u : 0u) << id;
        for (const auto* name : expectedGroupNames)
            EXPECT_EQ (window.byName.count (name), 1u) << name;

        std::map<std::string, int> expected;
        for (const auto& entry : expectedOrders)
            expected[entry.id] = entry.order;
        // Standalone orders are added only to the standalone window's expectations.
        if (standalone)
            for (const auto& entry : standaloneOrders)
                expected[entry.id] = entry.order;
        // Each expected id must exist, carry its order and accept keyboard focus.
        for (const auto& [id, order] : expected)
        {
            const auto found = window.byId.find (id);
            ASSERT_NE (found, window.byId.end()) << id;
            EXPECT_EQ (found->second->getExplicitFocusOrder(), order) << id;
            EXPECT_TRUE (found->second->getWantsKeyboardFocus()) << id;
        }
        // The reverse check: an order on any component the list does not name fails.
        for (const auto& [id, order] : window.orders)
            EXPECT_EQ (expected.count (id), 1u) << "unexpected focus order " << order << " on \"" << id << "\"";
        // The FX order parameter has no widget of its own.
        EXPECT_EQ (window.byId.count ("fxOrder"), 0u);
    }
}

// The orders above name a widget for every parameter but the FX order, which has none.
TEST (EditorIdsTest, EveryParameterButTheFxOrderHasAnOrderedWidget)
{
    std::set<std::string> ordered;
    for (const auto& entry : expectedOrders)
        ordered.insert (entry.id);
    // Every parameter id except "fxOrder" must appear in the hand-written orders exactly once.
    for (const auto* id : wrenfield::parameterIds)
        EXPECT_EQ (ordered.count (id), std::string (id) != "fxOrder" ? 1u : 0u) << id;
}

// The table the components read holds exactly what the window must carry.
TEST (EditorIdsTest, TheCodesTableMatchesTheExpectedOne)
{
    // Multisets, so an entry listed twice in a table makes the comparison fail.
    std::multiset<std::string> tableIds, tableNames, wantedIds, wantedNames;
    for (const auto& entry : wrenfield::gui::componentIds)
        tableIds.insert (entry.id);
    for (const auto& entry : wrenfield::gui::componentNames)
        tableNames.insert (entry.id);
    wantedIds.insert (std::begin (expectedIds), std::end (expectedIds));
    wantedIds.insert (std::begin (standaloneIds), std::end (standaloneIds));
    wantedNames.insert (std::begin (expectedGroupNames), std::end (expectedGroupNames));
    EXPECT_EQ (tableIds, wantedIds);
    EXPECT_EQ (tableNames, wantedNames);

    // The code's order table leaves out the settings page and the welcome overlay.
    std::multimap<std::string, int> tableOrders, wantedOrders;
    for (const auto& entry : wrenfield::gui::focusOrders)
        tableOrders.emplace (entry.id, entry.order);
    for (const auto& entry : expectedOrders)
        if (!isSettingsOrWelcome (entry.id))
            wantedOrders.emplace (entry.id, entry.order);
    for (const auto& entry : standaloneOrders)
        wantedOrders.emplace (entry.id, entry.order);
    EXPECT_EQ (tableOrders, wantedOrders);

    // The lookup must agree with the table for every id.
    for (const auto& [id, order] : wantedOrders)
        EXPECT_EQ (wrenfield::gui::focusOrderOf (id), order) << id;
    // An unknown id gives 0.
    EXPECT_EQ (wrenfield::gui::focusOrderOf ("no.such.id"), 0);
}
