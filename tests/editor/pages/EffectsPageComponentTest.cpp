/*
 * Drives the effects page through an editor rig and checks what a user meets there: the tab order,
 * the three Position boxes that rewrite the single "fxOrder" parameter, the Reset Order button,
 * bypass and sync dimming, the rack's lock and Random buttons, parameter bindings, closing with an
 * open popup, fixed layout and a loaded sound. Each test builds its own rig and switches to the
 * effects page. Parameters are written through the value tree state, and a tick lets the page
 * catch up before anything is checked. Gesture counts come from a GestureLog made after setup, so
 * only the action under test is counted.
 */
#include "engine/fx/FxOrder.h"
#include "library/RandomizationModule.h"
#include "tests/editor/pages/PageTestSupport.h"

#include <gtest/gtest.h>

using wrenfield::gui::Page;

namespace
{
// Alpha is read from the widget's parent, the labelled control, because dimming is applied to that
// wrapper while enablement is checked on the widget itself.
juce::Component& controlOf (test::EditorRig& rig, const char* id) { return *rig.find (id).getParentComponent(); }

// Returns the selected item ids of the chorus, delay and reverb Position boxes, in that fixed
// order; ids 1 to 3 are places in the rack, and 0 would mean nothing is selected.
std::vector<int> shownPositions (test::EditorRig& rig)
{
    return { rig.find<juce::ComboBox> ("fx.position.chorus").getSelectedId(),
             rig.find<juce::ComboBox> ("fx.position.delay").getSelectedId(),
             rig.find<juce::ComboBox> ("fx.position.reverb").getSelectedId() };
}

// Both ends are inclusive, so range (70, 76) yields seven values and range (5, 4) yields none.
std::vector<int> range (int first, int last)
{
    std::vector<int> orders;
    for (int order = first; order <= last; ++order)
        orders.push_back (order);
    return orders;
}

// Reads the plain value of every parameter the randomizer lists for the effects rack, in that
// listed order, so two calls can be compared element by element before and after a Random click.
std::vector<float> rackValues (juce::AudioProcessorValueTreeState& state)
{
    std::vector<float> values;
    for (const int index : wrenfield::getRandomizationModuleParameters (wrenfield::RandomizationModule::effectsRack))
        values.push_back (test::plainValueOf (state, wrenfield::parameterIds[(size_t) index]));
    return values;
}
} // namespace

TEST (EffectsPageComponentTest, TabVisitsTheTableOrderPassingOverTheDelayTimingThatDoesNotApply)
{
    test::EditorRig rig (test::onDesktop());
    auto& state = rig.getProcessor().getValueTreeState();
    rig.getEditor().setPage (Page::effects);

    // The first vector is taken by value so the two ranges can be joined without touching either
    // argument.
    const auto join = [] (std::vector<int> a, const std::vector<int>& b)
    {
        a.insert (a.end(), b.begin(), b.end());
        return a;
    };
    struct Row
    {
        float bypass, sync;
        std::vector<int> expected;
    };
    // Only 77 and 78 come and go: both drop out when bypassed, 77 stays only when free running and
    // 78 only when synced, the same pattern as the timeEnabled and divisionEnabled rows of the
    // bypass test.
    const Row rows[] = { { 1.0f, 1.0f, join (range (70, 76), range (79, 89)) },
                         { 0.0f, 0.0f, join (range (70, 77), range (79, 89)) },
                         { 0.0f, 1.0f, join (range (70, 76), range (78, 89)) } };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (juce::String (row.bypass) + " " + juce::String (row.sync));
        // Both parameters are written before the single tick, so the page is only ever checked in
        // the combined state of the row.
        test::setPlainValue (state, "delayBypass", row.bypass);
        test::setPlainValue (state, "delaySync", row.sync);
        rig.tick();
        EXPECT_EQ (test::numberedTabOrder (rig, rig.getEditor().getEffectsPage()), row.expected);
    }
}

TEST (EffectsPageComponentTest, APositionChoiceStillWaitingForItsHandlerSurvivesATick)
{
    test::EditorRig rig;
    auto& state = rig.getProcessor().getValueTreeState();
    rig.getEditor().setPage (Page::effects);
    auto& reverb = rig.find<juce::ComboBox> ("fx.position.reverb");

    // Both ways the framework delivers a choice later: the popup's result, and an arrow key.
    const std::pair<const char*, std::function<void()>> deliveries[] = {
        { "popup", [&] { reverb.setSelectedId (1); } },
        { "arrow keys",
          [&]
          {
              // At order 0 the reverb box shows 3, so two up presses step it through 2 to 1, the
              // same target as the popup case.
              reverb.keyPressed (juce::KeyPress (juce::KeyPress::upKey));
              reverb.keyPressed (juce::KeyPress (juce::KeyPress::upKey));
          } },
    };
    for (auto& [how, choose] : deliveries)
    {
        SCOPED_TRACE (how);
        // Each delivery starts again from order 0, which shows 1, 2, 3, and the log is made only
        // after that reset so the reset's own write is not counted.
        test::setPlainValue (state, "fxOrder", 0.0f);
        rig.tick();
        test::pumpMessages();
        test::GestureLog gestures (rig.getProcessor());

        choose();
        // This tick runs before pumpMessages delivers the queued change, so the refresh it
        // triggers must not put the box back to the old order before the handler writes the new
        // one.
        rig.tick();
        test::pumpMessages();

        // Moving reverb to the front of order 0 gives order 4: reverb is first, and chorus and
        // delay move down to 2 and 3.
        EXPECT_EQ (test::plainValueOf (state, "fxOrder"), 4.0f);
        EXPECT_EQ (shownPositions (rig), (std::vector<int>{ 2, 3, 1 }));
        EXPECT_EQ (gestures.begins(), 1);
        EXPECT_EQ (gestures.ends(), 1);
    }
}

TEST (EffectsPageComponentTest, ResetOrderIsOneGestureToTheFirstOrderWhateverTheOrder)
{
    test::EditorRig rig (test::onDesktop());
    auto& state = rig.getProcessor().getValueTreeState();
    rig.getEditor().setPage (Page::effects);

    // Start 5 checks a real change; start 0 checks that a reset to the value already held still
    // opens and closes exactly one gesture.
    for (const float start : { 5.0f, 0.0f })
    {
        SCOPED_TRACE (start);
        test::setPlainValue (state, "fxOrder", start);
        rig.tick();
        test::GestureLog gestures (rig.getProcessor());

        test::click (rig.find ("fx.resetOrder"));

        EXPECT_EQ (test::plainValueOf (state, "fxOrder"), 0.0f);
        EXPECT_EQ (shownPositions (rig), (std::vector<int>{ 1, 2, 3 }));
        EXPECT_EQ (gestures.begins(), 1);
        EXPECT_EQ (gestures.ends(), 1);
    }
}

TEST (EffectsPageComponentTest, BypassDimsAUnitAndTheDelayTimingFollowsBypassAndSync)
{
    test::EditorRig rig;
    auto& state = rig.getProcessor().getValueTreeState();
    rig.getEditor().setPage (Page::effects);

    // Enablement is checked on the widget found by id and alpha on its parent control; a dimmed
    // unit control must stay enabled.
    const auto expectUnit = [&] (std::initializer_list<const char*> ids, bool bypassed)
    {
        for (auto* id : ids)
        {
            SCOPED_TRACE (id);
            EXPECT_NEAR (controlOf (rig, id).getAlpha(), bypassed ? 0.45f : 1.0f, test::alphaTolerance);
            EXPECT_TRUE (rig.find (id).isEnabled());
        }
    };

    struct Row
    {
        float bypass, sync;
        bool timeEnabled, divisionEnabled;
    };
    // Bypassed and synced: both disabled; un-bypassing enables the division only.
    const Row rows[] = { { 1.0f, 1.0f, false, false },
                         { 0.0f, 1.0f, false, true },
                         { 0.0f, 0.0f, true, false },
                         { 1.0f, 0.0f, false, false } };
    // The last row goes back to bypassed after the free-running row, so the time control must dim
    // again even though sync is still off.
    for (const auto& row : rows)
    {
        SCOPED_TRACE (juce::String (row.bypass) + " " + juce::String (row.sync));
        // All three bypass switches get the same value, so each row checks every unit in one
        // state.
        for (auto* id : { "chorusBypass", "delayBypass", "reverbBypass" })
            test::setPlainValue (state, id, row.bypass);
        test::setPlainValue (state, "delaySync", row.sync);
        rig.tick();

        // Plain values above 0.5 count as on; the rows only use 0 and 1.
        const bool bypassed = row.bypass > 0.5f;
        expectUnit ({ "chorusMix", "chorusRate", "chorusDepth", "chorusWidth" }, bypassed);
        expectUnit ({ "delayMix", "delaySync", "delayFeedback", "delayTone" }, bypassed);
        expectUnit ({ "reverbMix", "reverbSize", "reverbPreDelay", "reverbDamping" }, bypassed);

        // delayTime and delaySyncDivision are the only controls here that are disabled as well as
        // dimmed: time only when unbypassed and free running, division only when unbypassed and
        // synced.
        EXPECT_EQ (rig.find ("delayTime").isEnabled(), row.timeEnabled);
        EXPECT_NEAR (controlOf (rig, "delayTime").getAlpha(), row.timeEnabled ? 1.0f : 0.45f, test::alphaTolerance);
        EXPECT_EQ (rig.find ("delaySyncDivision").isEnabled(), row.divisionEnabled);
        EXPECT_NEAR (controlOf (rig, "delaySyncDivision").getAlpha(), row.divisionEnabled ? 1.0f : 0.45f,
                     test::alphaTolerance);

        // Switches and Position boxes are never dimmed.
        for (auto* id : { "chorusBypass", "delayBypass", "reverbBypass", "fx.position.chorus", "fx.position.delay",
                          "fx.position.reverb" })
            EXPECT_NEAR (controlOf (rig, id).getAlpha(), 1.0f, test::alphaTolerance);
    }
}

TEST (EffectsPageComponentTest, TheRackLockGreysOutRandomWhichThenLeavesEveryRackValue)
{
    test::EditorRig rig (test::onDesktop());
    auto& state = rig.getProcessor().getValueTreeState();
    rig.getEditor().setPage (Page::effects);
    auto& lock = rig.find<juce::Button> ("lock.effectsRack");
    auto& random = rig.find<juce::Button> ("random.effectsRack");
    // The rack is expected to cover 18 parameters; a different count means the module list and
    // this test disagree before any button is clicked.
    ASSERT_EQ (rackValues (state).size(), 18u);

    // The click must reach the processor's randomizer, not only toggle the button, so that Random
    // is refused there too.
    test::click (lock);
    EXPECT_TRUE (lock.getToggleState());
    EXPECT_TRUE (rig.getProcessor().getRandomizer().isLocked (wrenfield::RandomizationModule::effectsRack));
    EXPECT_FALSE (random.isEnabled());
    EXPECT_NEAR (random.getAlpha(), 0.45f, test::alphaTolerance);

    const auto before = rackValues (state);
    // Clicks on the disabled Random button must do nothing: three of them plus a tick leave every
    // rack value as it was and the lock still on.
    for (int click = 0; click < 3; ++click)
        test::click (random);
    rig.tick();
    EXPECT_EQ (rackValues (state), before);
    EXPECT_TRUE (lock.getToggleState());

    test::click (lock);
    EXPECT_FALSE (lock.getToggleState());
    EXPECT_TRUE (random.isEnabled());
    EXPECT_NEAR (random.getAlpha(), 1.0f, test::alphaTolerance);
    // After unlocking, one click must change at least one of the 18 values.
    test::click (random);
    EXPECT_NE (rackValues (state), before);
}

TEST (EffectsPageComponentTest, EveryControlShowsItsParameterAndWritesItInOneGesture)
{
    test::EditorRig rig (test::onDesktop());
    rig.getEditor().setPage (Page::effects);

    // delayTime and delaySyncDivision are only enabled in one delay state each, so the binding
    // check first sets the delay unbypassed and either free running or synced; every other control
    // needs no setup.
    const std::vector<test::Precondition> delayFree = { { "delayBypass", 0.0f }, { "delaySync", 0.0f } };
    const std::vector<test::Precondition> delaySynced = { { "delayBypass", 0.0f }, { "delaySync", 1.0f } };
    test::checkBindings (rig, { { "chorusBypass" },
                                { "chorusRate" },
                                { "chorusDepth" },
                                { "chorusWidth" },
                                { "chorusMix" },
                                { "delayBypass" },
                                { "delaySync" },
                                { "delayTime", delayFree },
                                { "delaySyncDivision", delaySynced },
                                { "delayFeedback" },
                                { "delayTone" },
                                { "delayMix" },
                                { "reverbBypass" },
                                { "reverbSize" },
                                { "reverbPreDelay" },
                                { "reverbDamping" },
                                { "reverbMix" },
                                { "fx.position.chorus" },
                                { "fx.position.delay" },
                                { "fx.position.reverb" } });
}

TEST (EffectsPageComponentTest, ClosingTheWindowWithAPositionPopupOpenLeavesNothingBehind)
{
    test::EditorRig rig (test::onDesktop());
    rig.getEditor().setPage (Page::effects);
    test::GestureLog gestures (rig.getProcessor());

    auto& reverb = rig.find<juce::ComboBox> ("fx.position.reverb");
    // The popup opens asynchronously, so messages are pumped before asserting that it is active.
    reverb.showPopup();
    test::pumpMessages (50);
    ASSERT_TRUE (reverb.isPopupActive());
    rig.closeEditor();
    test::pumpMessages (50);

    // dismissAllActiveMenus returns whether it closed any menu, so false means closing the editor
    // already took the popup down; no gesture began and fxOrder kept its default 0.
    EXPECT_FALSE (juce::PopupMenu::dismissAllActiveMenus());
    EXPECT_EQ (gestures.begins(), 0);
    EXPECT_EQ (test::plainValueOf (rig.getProcessor().getValueTreeState(), "fxOrder"), 0.0f);
}

TEST (EffectsPageComponentTest, TheRackStripAndTheSevenColumnsSitWhereTheLayoutPutsThem)
{
    test::EditorRig rig;
    // The strip spans the page's full 1520 width and is 40 high; its component name differs from
    // the id used to find it.
    EXPECT_EQ (rig.find ("fx.rack.header").getBounds(), juce::Rectangle<int> (0, 0, 1520, 40));
    EXPECT_EQ (rig.find ("fx.rack.header").getName(), "fx.utilities");
    // (490 - 45 - 10) / 3 = 145 per unit.
    EXPECT_EQ (rig.find ("fx.chorus.panel").getBounds(), juce::Rectangle<int> (0, 45, 1520, 145));
    // Each panel starts 5 below the one above it: 45 + 145 + 5 = 195, then 195 + 145 + 5 = 345.
    EXPECT_EQ (rig.find ("fx.delay.panel").getBounds(), juce::Rectangle<int> (0, 195, 1520, 145));
    EXPECT_EQ (rig.find ("fx.reverb.panel").getBounds(), juce::Rectangle<int> (0, 345, 1520, 145));

    // Strip inset (12, 6): 74 free for the title, Random 92, 8, Lock 74, Reset Order the right 120.
    EXPECT_EQ (rig.find ("random.effectsRack").getBounds(), juce::Rectangle<int> (86, 6, 92, 28));
    // Random starts at 12 + 74 = 86, Lock at 86 + 92 + 8 = 186 and Reset Order at 1520 - 12 - 120
    // = 1388; each is 40 - 2 × 6 = 28 high.
    EXPECT_EQ (rig.find ("lock.effectsRack").getBounds(), juce::Rectangle<int> (186, 6, 74, 28));
    EXPECT_EQ (rig.find ("fx.resetOrder").getBounds(), juce::Rectangle<int> (1388, 6, 120, 28));

    // Short unit panels: content (12, 26, 1496, 115); columns 78, 110, 288, 288, 105, 288, 291.
    const std::pair<const char*, juce::Rectangle<int>> delay[] = {
        { "delayBypass", { 12, 26, 78, 115 } },     { "fx.position.delay", { 98, 26, 110, 115 } },
        { "delayMix", { 216, 26, 288, 115 } },      { "delayTime", { 512, 26, 288, 115 } },
        { "delaySync", { 808, 26, 105, 56 } },      { "delaySyncDivision", { 808, 85, 105, 56 } },
        { "delayFeedback", { 921, 26, 288, 115 } }, { "delayTone", { 1217, 26, 291, 115 } },
    };
    // Columns are 8 apart: 12 + 78 + 8 = 98, 98 + 110 + 8 = 216, and so on up to 1217 + 291 = 1508
    // = 12 + 1496; sync and division split the 115 height into 56, a 3 px gap and 56.
    for (auto& [id, bounds] : delay)
    {
        SCOPED_TRACE (id);
        EXPECT_EQ (controlOf (rig, id).getBounds(), bounds);
    }
    // Chorus and reverb leave the fifth column empty so their later columns line up.
    EXPECT_EQ (controlOf (rig, "chorusDepth").getBounds(), juce::Rectangle<int> (921, 26, 288, 115));
    EXPECT_EQ (controlOf (rig, "reverbDamping").getBounds(), juce::Rectangle<int> (1217, 26, 291, 115));
}

TEST (EffectsPageComponentTest, ShowsALoadedSound)
{
    test::EditorRig rig;
    const auto values = test::loadNonDefaultSound (rig);
    rig.getEditor().setPage (Page::effects);

    // The loaded value is truncated to an int, and the expected places come from the engine's
    // getFxPosition, so the page is checked against the engine's own table rather than fixed
    // numbers.
    const int order = (int) values[wrenfield::toIndex (wrenfield::ParameterIndex::fxOrder)];
    EXPECT_EQ (shownPositions (rig),
               (std::vector<int>{ wrenfield::getFxPosition (order, wrenfield::RackEffect::chorus),
                                  wrenfield::getFxPosition (order, wrenfield::RackEffect::delay),
                                  wrenfield::getFxPosition (order, wrenfield::RackEffect::reverb) }));
    EXPECT_NEAR (rig.find<juce::Slider> ("reverbMix").getValue(),
                 values[wrenfield::toIndex (wrenfield::ParameterIndex::reverbMix)], 1e-3);
    test::writeSnapshotIfAsked (rig.getEditor(), "page-effects");
}
