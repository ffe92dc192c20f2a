/*
 * Tests the modulation page through an EditorRig. Each test builds a rig, often on the desktop so
 * that input passes through a real window, and switches to the modulation page. It then sets
 * parameters as host automation would and calls tick so the editor refreshes before anything is
 * read. The tests cover Tab order, how lfoSync swaps the free rate for the division control, that
 * a disabled rate ignores input, every control's binding, the panel geometry and a loaded sound.
 */
#include "tests/editor/pages/PageTestSupport.h"

#include <gtest/gtest.h>

using wrenfield::gui::Page;

namespace
{
// Returns the parent of the widget with that ID. Alpha and bounds are checked on this wrapper,
// while enabled state and values are read from the widget itself.
juce::Component& controlOf (test::EditorRig& rig, const char* id) { return *rig.find (id).getParentComponent(); }
} // namespace

TEST (ModulationPageComponentTest, TabVisitsTheTableOrderSkippingWhicheverOfRateAndDivisionIsOff)
{
    test::EditorRig rig (test::onDesktop());
    auto& state = rig.getProcessor().getValueTreeState();
    rig.getEditor().setPage (Page::modulation);

    // Each pair is an lfoSync value and the focus orders Tab must meet. With sync off, 62 is
    // absent; with sync on, 60 is absent. So the control that is off drops out of the chain, and
    // the lists differ only in their first entries.
    const std::pair<float, std::vector<int>> cases[] = { { 0.0f, { 60, 61, 63, 64, 65, 66, 67 } },
                                                         { 1.0f, { 61, 62, 63, 64, 65, 66, 67 } } };
    for (auto& [sync, expected] : cases)
    {
        SCOPED_TRACE (sync);
        test::setPlainValue (state, "lfoSync", sync);
        // The tick lets the editor apply the new sync state before numberedTabOrder walks the
        // chain.
        rig.tick();
        EXPECT_EQ (test::numberedTabOrder (rig, rig.getEditor().getModulationPage()), expected);
    }
}

TEST (ModulationPageComponentTest, SyncSwapsFreeRateAndDivisionAtTheNextRefresh)
{
    test::EditorRig rig;
    auto& state = rig.getProcessor().getValueTreeState();
    rig.getEditor().setPage (Page::modulation);
    auto& rate = controlOf (rig, "lfoRate");
    auto& division = controlOf (rig, "lfoSyncDivision");

    struct Row
    {
        float sync;
        float rateAlpha;
        bool rateEnabled;
        float divisionAlpha;
        bool divisionEnabled;
    };
    // Sync goes on, off, then on again, so the swap is checked in both directions and not only
    // from the default. 0.45 is the dimmed alpha of whichever control is off.
    const Row rows[] = { { 1.0f, 0.45f, false, 1.0f, true },
                         { 0.0f, 1.0f, true, 0.45f, false },
                         { 1.0f, 0.45f, false, 1.0f, true } };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.sync);
        test::setPlainValue (state, "lfoSync", row.sync);
        // The swap happens at this refresh, not when the parameter changes.
        rig.tick();
        EXPECT_NEAR (rate.getAlpha(), row.rateAlpha, test::alphaTolerance);
        EXPECT_EQ (rig.find ("lfoRate").isEnabled(), row.rateEnabled);
        EXPECT_NEAR (division.getAlpha(), row.divisionAlpha, test::alphaTolerance);
        EXPECT_EQ (rig.find ("lfoSyncDivision").isEnabled(), row.divisionEnabled);
        // Shape, restart and the amounts never change state.
        for (auto* id : { "lfoWaveform", "lfoRestartMode", "lfoFilterAmount", "lfoPitchAmount", "lfoSpreadAmount" })
        {
            EXPECT_NEAR (controlOf (rig, id).getAlpha(), 1.0f, test::alphaTolerance);
            EXPECT_TRUE (rig.find (id).isEnabled());
        }
    }
}

TEST (ModulationPageComponentTest, ADragOnTheDisabledFreeRateLeavesTheRateAlone)
{
    test::EditorRig rig (test::onDesktop());
    auto& state = rig.getProcessor().getValueTreeState();
    rig.getEditor().setPage (Page::modulation);
    // With sync on, the free rate is the disabled control, and the tick applies that before any
    // input.
    test::setPlainValue (state, "lfoSync", 1.0f);
    rig.tick();
    const float before = test::plainValueOf (state, "lfoRate");
    // The log is made after the setup, so only the drag and the key press below can add gestures.
    test::GestureLog gestures (rig.getProcessor());

    test::Mouse mouse (rig.getEditor());
    auto& rate = rig.find<juce::Slider> ("lfoRate");
    // An upward drag of 100 pixels would move an enabled slider's value.
    mouse.drag (rate, { 0.0f, -100.0f });
    // Nor can the keyboard reach it.
    rate.grabKeyboardFocus();
    // A disabled slider refuses focus, so the up-arrow below cannot reach the rate through it.
    EXPECT_FALSE (rate.hasKeyboardFocus (true));
    test::pressKey (rig.getEditor(), juce::KeyPress (juce::KeyPress::upKey));

    // Exact equality holds because any accepted drag or key would have moved the value.
    EXPECT_EQ (test::plainValueOf (state, "lfoRate"), before);
    EXPECT_EQ (gestures.begins(), 0);
}

TEST (ModulationPageComponentTest, EveryControlShowsItsParameterAndWritesItInOneGesture)
{
    test::EditorRig rig (test::onDesktop());
    rig.getEditor().setPage (Page::modulation);

    // checkBindings asserts each widget is enabled before moving it. That is why the rate first
    // gets lfoSync 0 and the division gets lfoSync 1.
    test::checkBindings (rig, { { "lfoRate", { { "lfoSync", 0.0f } } },
                                { "lfoSync" },
                                { "lfoSyncDivision", { { "lfoSync", 1.0f } } },
                                { "lfoWaveform" },
                                { "lfoRestartMode" },
                                { "lfoFilterAmount" },
                                { "lfoPitchAmount" },
                                { "lfoSpreadAmount" } });
}

TEST (ModulationPageComponentTest, TwoPanelsOf145AndTheAmountsInset)
{
    test::EditorRig rig;
    // The amounts panel starts at 150 = 145 + 5, a 5-pixel gap below the LFO panel.
    EXPECT_EQ (rig.find ("modulation.lfo.panel").getBounds(), juce::Rectangle<int> (0, 0, 1520, 145));
    EXPECT_EQ (rig.find ("modulation.amounts.panel").getBounds(), juce::Rectangle<int> (0, 150, 1520, 145));

    // Short panels: content (12, 26, 1496, 115). Five cells of (1496 - 32) / 5 = 292.
    EXPECT_EQ (controlOf (rig, "lfoSync").getBounds(), juce::Rectangle<int> (12, 26, 292, 115));
    // Cells step by 292 + 8 = 300, the 32 being four 8-pixel gaps. So the second cell starts at 12
    // + 300 = 312 and the fifth at 12 + 4 × 300 = 1212.
    EXPECT_EQ (controlOf (rig, "lfoRate").getBounds(), juce::Rectangle<int> (312, 26, 292, 115));
    EXPECT_EQ (controlOf (rig, "lfoRestartMode").getBounds(), juce::Rectangle<int> (1212, 26, 292, 115));
    // Amounts: inset 150 each side, three cells of (1196 - 16) / 3 = 393.
    EXPECT_EQ (controlOf (rig, "lfoFilterAmount").getBounds(), juce::Rectangle<int> (162, 26, 393, 115));
    // Amount cells start at 12 + 150 = 162 and step 393 + 8 = 401, so the third sits at 162 + 2 ×
    // 401 = 964.
    EXPECT_EQ (controlOf (rig, "lfoSpreadAmount").getBounds(), juce::Rectangle<int> (964, 26, 393, 115));

    // Only the LFO panel carries randomise and lock buttons.
    EXPECT_EQ (rig.find ("random.modulation").getParentComponent(), &rig.find ("modulation.lfo.panel"));
    EXPECT_EQ (test::findComponentById (rig.find ("modulation.amounts.panel"), "random.modulation"), nullptr);
    EXPECT_EQ (test::findComponentById (rig.find ("modulation.amounts.panel"), "lock.modulation"), nullptr);
}

TEST (ModulationPageComponentTest, ShowsALoadedSound)
{
    test::EditorRig rig;
    // The helper loads the sound and ticks before the page is shown, so the page must pick up
    // values that are already in place.
    const auto values = test::loadNonDefaultSound (rig);
    rig.getEditor().setPage (Page::modulation);

    // The waveform's plain value is an item index, so it is cast to int to compare with the
    // selected item.
    EXPECT_EQ (rig.find<juce::ComboBox> ("lfoWaveform").getSelectedItemIndex(),
               (int) values[wrenfield::toIndex (wrenfield::ParameterIndex::lfoWaveform)]);
    EXPECT_NEAR (rig.find<juce::Slider> ("lfoPitchAmount").getValue(),
                 values[wrenfield::toIndex (wrenfield::ParameterIndex::lfoPitchAmount)], 1e-3);
    // This writes a PNG only when WRENFIELD_SNAPSHOT_DIR is set; otherwise it does nothing.
    test::writeSnapshotIfAsked (rig.getEditor(), "page-modulation");
}
