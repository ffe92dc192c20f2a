/*
 * Tests FxOrderController, which ties three Position boxes to the single "fxOrder" parameter: a
 * box choice becomes a new index into fxOrderTable, written to the parameter in one gesture, and
 * refresh pushes the current index back into all three boxes. Most tests use OrderRig, a processor
 * plus three boxes holding items 1 to 3, write the parameter and then call refresh. Expected
 * orders are worked out on their own terms by reorderedByHand and positionsOf. The thread tests
 * run a full editor and check that writes from another thread reach the boxes only through a tick
 * or the editor's timer, and only while the effects page is showing.
 */
#include "editor/pages/FxOrderController.h"

#include "engine/fx/FxOrder.h"
#include "tests/editor/pages/PageTestSupport.h"
#include "tests/support/ProcessorHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>

using wrenfield::RackEffect;
using wrenfield::gui::FxOrderController;

namespace
{
// Three Position boxes as the FX page fills them, bound by a controller.
struct OrderRig
{
    // Items are added before the controller is made, because the controller selects ids in the
    // boxes as it starts.
    OrderRig()
    {
        for (auto* box : boxes)
            box->addItemList ({ "1", "2", "3" }, 1);
        controller = std::make_unique<FxOrderController> (processor->getValueTreeState(), chorus, delay, reverb);
    }

    std::vector<int> shown() const { return { chorus.getSelectedId(), delay.getSelectedId(), reverb.getSelectedId() }; }

    // Members are built in declaration order, so the processor and boxes exist before the
    // controller; the controller, declared last, is destroyed first, while the boxes it holds are
    // still alive.
    std::unique_ptr<WrenfieldAudioProcessor> processor = test::makeProcessor();
    juce::ComboBox chorus, delay, reverb;
    juce::ComboBox* boxes[3]{ &chorus, &delay, &reverb };
    std::unique_ptr<FxOrderController> controller;
};

// Counts the boxes' change notifications, which reach listeners exactly when they reach onChange.
struct ChangeCounter : juce::ComboBox::Listener
{
    // Counts are kept per box, so a test can tell which box reported and how often.
    void comboBoxChanged (juce::ComboBox* box) override { ++counts[box]; }
    std::map<juce::ComboBox*, int> counts;
};

// The order as written out by hand: take the unit out, put it back in at its new place.
int reorderedByHand (int start, RackEffect effect, int position)
{
    // Example: start 0 with reverb moved to place 1 erases reverb from the row and inserts it at
    // index 0; the matching row is order 4, as the first assertion of the next test requires.
    // Returns -1 when no table row matches.
    std::vector<RackEffect> row (wrenfield::fxOrderTable[(size_t) start].begin(),
                                 wrenfield::fxOrderTable[(size_t) start].end());
    row.erase (std::find (row.begin(), row.end(), effect));
    row.insert (row.begin() + (position - 1), effect);
    for (int i = 0; i < wrenfield::numFxOrders; ++i)
        if (std::equal (row.begin(), row.end(), wrenfield::fxOrderTable[(size_t) i].begin()))
            return i;
    return -1;
}

// Places of chorus, delay and reverb for an order, in the same sequence as OrderRig::shown.
std::vector<int> positionsOf (int order)
{
    return { wrenfield::getFxPosition (order, RackEffect::chorus), wrenfield::getFxPosition (order, RackEffect::delay),
             wrenfield::getFxPosition (order, RackEffect::reverb) };
}
} // namespace

TEST (FxOrderControllerTest, AChosenPositionMovesThatUnitInOneGestureAndTheOthersFollowSilently)
{
    ASSERT_EQ (reorderedByHand (0, RackEffect::reverb, 1), 4);

    OrderRig rig;
    auto& state = rig.processor->getValueTreeState();
    test::GestureLog gestures (*rig.processor);
    ChangeCounter changes;
    for (auto* box : rig.boxes)
        box->addListener (&changes);

    // Covers every start order, unit and place, numFxOrders × 3 × 3 cases, each begun from a fresh
    // refresh and cleared logs.
    for (int start = 0; start < wrenfield::numFxOrders; ++start)
        for (int effect = 0; effect < 3; ++effect)
            for (int position = 1; position <= 3; ++position)
            {
                SCOPED_TRACE (juce::String ("start ") + juce::String (start) + ", effect " + juce::String (effect)
                              + ", position " + juce::String (position));
                test::setPlainValue (state, "fxOrder", (float) start);
                // refresh is called directly because the rig has no editor timer to call it.
                rig.controller->refresh();
                gestures.clear();
                changes.counts.clear();

                // A popup choice arrives as the framework's popup delivers it: an async selection.
                rig.boxes[effect]->setSelectedId (position);
                // The selection is delivered asynchronously, so the controller's handler and its
                // write happen only during this pump.
                test::pumpMessages();

                const int expected = reorderedByHand (start, static_cast<RackEffect> (effect), position);
                // expected equals start when the chosen place is the one the unit already has.
                const bool moved = expected != start;
                EXPECT_EQ (test::plainValueOf (state, "fxOrder"), (float) expected);
                EXPECT_EQ (rig.controller->getOrderIndex(), expected);
                EXPECT_EQ (rig.shown(), positionsOf (expected));
                // Choosing the place a unit already has changes nothing, so the box reports nothing.
                EXPECT_EQ (gestures.begins(), moved ? 1 : 0);
                EXPECT_EQ (gestures.ends(), gestures.begins());
                for (auto* box : rig.boxes)
                    EXPECT_EQ (changes.counts[box], box == rig.boxes[effect] && moved ? 1 : 0);
            }

    for (auto* box : rig.boxes)
        box->removeListener (&changes);
}

TEST (FxOrderControllerTest, ResetOrderIsOneCompleteGestureEvenAtTheFirstOrder)
{
    OrderRig rig;
    auto& state = rig.processor->getValueTreeState();
    test::GestureLog gestures (*rig.processor);

    // Start 5 checks a real change; start 0 checks that resetting to the value already held still
    // makes one full begin and end.
    for (const int start : { 5, 0 })
    {
        SCOPED_TRACE (start);
        test::setPlainValue (state, "fxOrder", (float) start);
        rig.controller->refresh();
        gestures.clear();

        rig.controller->resetOrder();
        test::pumpMessages();

        EXPECT_EQ (gestures.begins(), 1);
        EXPECT_EQ (gestures.ends(), 1);
        EXPECT_EQ (test::plainValueOf (state, "fxOrder"), 0.0f);
        EXPECT_EQ (rig.shown(), (std::vector<int>{ 1, 2, 3 }));
    }
}

TEST (FxOrderControllerTest, ParameterValuesBecomeOrderIndicesByTheRoundingRule)
{
    OrderRig rig;
    // Values round to the nearest index with halves going up (2.5 to 3, 1.49 to 1) and are clamped
    // to 0 to 5 (-1 to 0, 7 to 5), while NaN and infinity both fall back to 0 rather than to the
    // nearest end.
    const std::pair<float, int> cases[] = { { 2.5f, 3 },           { -1.0f, 0 }, { 7.0f, 5 },
                                            { std::nanf (""), 0 }, { 1.49f, 1 }, { INFINITY, 0 } };
    for (auto [value, expected] : cases)
    {
        SCOPED_TRACE (value);
        // parameterChanged is called directly, as the parameter listener would call it; the index
        // changes at once, but the boxes follow only at refresh.
        rig.controller->parameterChanged ("fxOrder", value);
        EXPECT_EQ (rig.controller->getOrderIndex(), expected);
        rig.controller->refresh();
        EXPECT_EQ (rig.shown(), positionsOf (expected));
    }
}

TEST (FxOrderControllerTest, TheBoxesStartAtTheOrderAndAreReleasedWithTheController)
{
    auto processor = test::makeProcessor();
    test::setPlainValue (processor->getValueTreeState(), "fxOrder", 3.0f);
    juce::ComboBox chorus, delay, reverb;
    for (auto* box : { &chorus, &delay, &reverb })
        box->addItemList ({ "1", "2", "3" }, 1);

    {
        // The constructor reads the existing value 3, so the boxes show order 3 without any
        // refresh.
        FxOrderController controller (processor->getValueTreeState(), chorus, delay, reverb);
        EXPECT_EQ (controller.getOrderIndex(), 3);
        EXPECT_EQ (std::vector<int> ({ chorus.getSelectedId(), delay.getSelectedId(), reverb.getSelectedId() }),
                   positionsOf (3));
    }

    // Destruction clears each box's onChange, so a later selection cannot call into a controller
    // that no longer exists.
    for (auto* box : { &chorus, &delay, &reverb })
        EXPECT_FALSE (box->onChange);
    // No listener is left behind on the parameter.
    test::setPlainValue (processor->getValueTreeState(), "fxOrder", 1.0f);
}

TEST (FxOrderControllerTest, WithoutAnOrderParameterTheBoxesStillMoveButTheHostHearsNothing)
{
    // A processor whose state has no "fxOrder".
    struct BareProcessor : juce::AudioProcessor
    {
        BareProcessor() :
            state (*this, nullptr, "Bare",
                   { std::make_unique<juce::AudioParameterFloat> (juce::ParameterID{ "gain", 1 }, "Gain", 0.0f, 1.0f,
                                                                  0.5f) })
        {
        }
        const juce::String getName() const override { return "Bare"; }
        void prepareToPlay (double, int) override {}
        void releaseResources() override {}
        void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
        double getTailLengthSeconds() const override { return 0.0; }
        bool acceptsMidi() const override { return false; }
        bool producesMidi() const override { return false; }
        juce::AudioProcessorEditor* createEditor() override { return nullptr; }
        bool hasEditor() const override { return false; }
        int getNumPrograms() override { return 1; }
        int getCurrentProgram() override { return 0; }
        void setCurrentProgram (int) override {}
        const juce::String getProgramName (int) override { return {}; }
        void changeProgramName (int, const juce::String&) override {}
        void getStateInformation (juce::MemoryBlock&) override {}
        void setStateInformation (const void*, int) override {}

        juce::AudioProcessorValueTreeState state;
    } processor;

    juce::ComboBox chorus, delay, reverb;
    for (auto* box : { &chorus, &delay, &reverb })
        box->addItemList ({ "1", "2", "3" }, 1);
    FxOrderController controller (processor.state, chorus, delay, reverb);
    test::GestureLog gestures (processor);

    // With no "fxOrder" the controller keeps its index locally: the move still gives order 4 and
    // the boxes follow, but no gesture reaches the host.
    reverb.setSelectedId (1);
    test::pumpMessages();

    EXPECT_EQ (controller.getOrderIndex(), 4);
    EXPECT_EQ (std::vector<int> ({ chorus.getSelectedId(), delay.getSelectedId(), reverb.getSelectedId() }),
               positionsOf (4));
    EXPECT_EQ (gestures.begins(), 0);
}

TEST (FxOrderControllerTest, ABoxLeftWithNothingSelectedIsIgnoredAndRestoredByTheNextRefresh)
{
    OrderRig rig;
    test::GestureLog gestures (*rig.processor);

    // Id 0 clears the selection; the controller must treat this as no choice, so nothing is
    // written and the index stays 0.
    rig.delay.setSelectedId (0);
    test::pumpMessages();
    EXPECT_EQ (gestures.begins(), 0);
    EXPECT_EQ (rig.controller->getOrderIndex(), 0);

    // refresh puts the delay box back to 2, its place in order 0.
    rig.controller->refresh();
    EXPECT_EQ (rig.shown(), (std::vector<int>{ 1, 2, 3 }));
}

namespace
{
std::vector<int> shownOnPage (test::EditorRig& rig)
{
    return { rig.find<juce::ComboBox> ("fx.position.chorus").getSelectedId(),
             rig.find<juce::ComboBox> ("fx.position.delay").getSelectedId(),
             rig.find<juce::ComboBox> ("fx.position.reverb").getSelectedId() };
}

// The thread is joined before returning, so the write has finished when the caller checks the
// boxes, and the reference capture of state cannot outlive it.
void writeOnAnotherThread (juce::AudioProcessorValueTreeState& state, float order)
{
    std::thread ([&state, order] { test::setPlainValue (state, "fxOrder", order); }).join();
}
} // namespace

TEST (FxOrderControllerThreadTest, AnOrderWrittenOnAnotherThreadShowsOnlyWhereAndWhenThePageIsRefreshed)
{
    using wrenfield::gui::Page;
    test::EditorRig rig;
    auto& editor = rig.getEditor();
    auto& state = rig.getProcessor().getValueTreeState();

    // While MAIN is shown the boxes keep the old order, however many ticks pass.
    writeOnAnotherThread (state, 5.0f);
    rig.tick();
    rig.tick();
    EXPECT_EQ (shownOnPage (rig), (std::vector<int>{ 1, 2, 3 }));
    // Switching to the effects page refreshes the boxes at once: order 5 shows 3, 2, 1.
    editor.setPage (Page::effects);
    EXPECT_EQ (shownOnPage (rig), (std::vector<int>{ 3, 2, 1 }));

    // Shown: nothing moves before the next tick, and that tick brings it.
    writeOnAnotherThread (state, 2.0f);
    EXPECT_EQ (shownOnPage (rig), (std::vector<int>{ 3, 2, 1 }));
    rig.tick();
    EXPECT_EQ (shownOnPage (rig), positionsOf (2));

    // The editor's own 30 Hz timer does the same, with no tick from the test. How soon is the
    // timer's business: a busy machine delays any timer, so only its arrival is checked.
    writeOnAnotherThread (state, 5.0f);
    // Up to 1000 single pumps, stopping as soon as the boxes show order 5 again.
    for (int i = 0; i < 1000 && shownOnPage (rig) != std::vector<int>{ 3, 2, 1 }; ++i)
        test::pumpMessages (1);
    EXPECT_EQ (shownOnPage (rig), (std::vector<int>{ 3, 2, 1 }));
}

TEST (FxOrderControllerThreadTest, EditorsComeAndGoWhileAnotherThreadWritesTheOrder)
{
    test::EditorRig rig;
    auto& state = rig.getProcessor().getValueTreeState();

    std::atomic<bool> stop{ false };
    // Cycles fxOrder through every index as fast as it can while the main thread closes, reopens
    // and refreshes the editor, so controllers are built and destroyed while the parameter changes
    // under them.
    std::thread writer (
        [&]
        {
            for (int i = 0; !stop.load(); ++i)
            {
                test::setPlainValue (state, "fxOrder", (float) (i % wrenfield::numFxOrders));
                std::this_thread::yield();
            }
        });

    for (int round = 0; round < 50; ++round)
    {
        rig.closeEditor();
        rig.openEditor();
        rig.getEditor().setPage (wrenfield::gui::Page::effects);
        rig.tick();
    }

    // The writer is stopped and joined before the last tick, so the value read afterwards is final
    // and the boxes must match it.
    stop = true;
    writer.join();

    rig.tick();
    EXPECT_EQ (shownOnPage (rig), positionsOf ((int) test::plainValueOf (state, "fxOrder")));
}
