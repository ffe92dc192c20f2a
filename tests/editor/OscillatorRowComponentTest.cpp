/*
 * Checks the editor's oscillator row: where its two panels, displays and controls sit, the ids,
 * items, tooltips and focus orders its widgets carry, and that a Tab walk follows the focus-order
 * table both ways. Most tests set parameters through the value tree state and then step the rig's
 * refresh tick before reading the row. The dimming tests show that switching oscillator 2 off, or
 * choosing a waveform without pulse width, lowers a control's alpha while leaving it editable.
 * Further tests cover a lock or host changes from another thread reaching the row, and closing the
 * editor mid-edit leaving no gesture open or focus held.
 */
#include "editor/OscillatorRowComponent.h"
#include "editor/controls/EditorIds.h"
#include "plugin/WrenfieldAudioProcessor.h"
#include "tests/editor/controls/ControlTestSupport.h"
#include "tests/support/EditorRig.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using juce::Rectangle;
using wrenfield::gui::EditorArea;
using wrenfield::gui::focusOrders;

namespace
{
// The alpha a dimmed control reads back: 0.45 stored as 8-bit alpha becomes 115 (0.45 × 255 =
// 114.75, rounded), so an exact float comparison needs 115/255 ≈ 0.451, the same figure the
// automation test checks to within 0.001.
constexpr float dimmed = 115.0f / 255.0f; // 0.45 in the component's 8-bit alpha

// Keeps the table's order, which the Tab-walk test uses as the expected walk and the gap check
// uses as the expected run of orders.
std::vector<const char*> rowParameterIds()
{
    std::vector<const char*> ids;
    for (const auto& entry : focusOrders)
        if (entry.area == EditorArea::oscillatorRow)
            ids.push_back (entry.id);
    return ids;
}

// Counts the root too and recurses through every child, so a duplicate anywhere under the editor
// shows as a count above 1 and a missing widget as 0.
int countWithId (juce::Component& root, const juce::String& id)
{
    int count = root.getComponentID() == id ? 1 : 0;
    for (auto* child : root.getChildren())
        count += countWithId (*child, id);
    return count;
}

// The wrapper control (caption and widget) that holds the widget with this id.
juce::Component& controlOf (test::EditorRig& rig, const char* id) { return *rig.find (id).getParentComponent(); }

// Takes a plain value, for example 4 for the fifth waveform item, converts it to the parameter's
// 0-to-1 range and notifies the host, as an automation change would.
void setPlain (test::EditorRig& rig, const char* id, float plain)
{
    auto* parameter = rig.getProcessor().getValueTreeState().getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plain));
}
} // namespace

TEST (OscillatorRowComponentTest, TheRowHoldsBothOscillatorsUnderTheirPanels)
{
    test::EditorRig rig;
    auto& row = rig.getEditor().getOscillatorRow();
    EXPECT_EQ (row.getComponentID(), "wrenfield.oscillatorRow");
    EXPECT_EQ (row.getBounds(), Rectangle<int> (8, 122, 1520, 200));

    auto& panel1 = row.getOscillator1Panel();
    auto& panel2 = row.getOscillator2Panel();
    EXPECT_EQ (panel1.getTitleLabel().getText(), "OSCILLATOR 1");
    EXPECT_EQ (panel2.getTitleLabel().getText(), "OSCILLATOR 2");
    EXPECT_EQ (panel1.getRandomizeButton().getComponentID(), "random.oscillator1");
    EXPECT_EQ (panel2.getLockButton().getComponentID(), "lock.oscillator2");

    // The display comes first in each panel, then the controls left to right.
    const std::pair<wrenfield::gui::ModulePanelComponent*, std::vector<const char*>> panels[] = {
        { &panel1, { "osc1Waveform", "osc1PulseWidth" } },
        { &panel2,
          { "osc2Enabled", "osc2Waveform", "osc2PulseWidth", "osc2Level", "osc2Octave", "osc2Semitone",
            "osc2FineTune" } },
    };
    // For each panel the display must be its fourth child, and the controls follow from index 4 in
    // the listed order, each one a direct child of that panel.
    for (const auto& [panel, ids] : panels)
    {
        EXPECT_EQ (panel->getIndexOfChildComponent (panel == &panel1
                                                        ? static_cast<juce::Component*> (&row.getOscillator1Display())
                                                        : static_cast<juce::Component*> (&row.getOscillator2Display())),
                   3);
        for (size_t i = 0; i < ids.size(); ++i)
        {
            SCOPED_TRACE (ids[i]);
            EXPECT_EQ (controlOf (rig, ids[i]).getParentComponent(), panel);
            EXPECT_EQ (panel->getIndexOfChildComponent (&controlOf (rig, ids[i])), 4 + (int) i);
        }
    }

    for (const auto* id : { "osc1Waveform", "osc2Waveform" })
    {
        auto& box = rig.find<juce::ComboBox> (id);
        ASSERT_EQ (box.getNumItems(), 5);
        // Item ids run from 1 because a JUCE combo box reserves id 0 for no selection, so item i
        // carries id i + 1.
        const char* names[] = { "Saw", "Triangle", "Square", "Sine", "Pulse" };
        for (int i = 0; i < 5; ++i)
        {
            EXPECT_EQ (box.getItemText (i), names[i]);
            EXPECT_EQ (box.getItemId (i), i + 1);
        }
    }
    EXPECT_TRUE (rig.find<juce::Button> ("osc2Enabled").getButtonText().isEmpty());
    EXPECT_EQ (rig.find<juce::Slider> ("osc2Level").getTooltip(), "Level (dB)");
}

TEST (OscillatorRowComponentTest, EachParameterOfTheRowIsOneWidgetWithItsFocusOrder)
{
    test::EditorRig rig;
    for (const auto& entry : focusOrders)
    {
        if (entry.area != EditorArea::oscillatorRow)
            continue;
        SCOPED_TRACE (entry.id);
        EXPECT_EQ (countWithId (rig.getEditor(), entry.id), 1);
        auto& widget = rig.find (entry.id);
        EXPECT_EQ (widget.getExplicitFocusOrder(), entry.order);
        EXPECT_TRUE (widget.getWantsKeyboardFocus());
    }
    // The component id table is checked separately from the focus orders; each of its row entries
    // must also appear exactly once in the editor.
    for (const auto& entry : wrenfield::gui::componentIds)
    {
        if (entry.area == EditorArea::oscillatorRow)
        {
            EXPECT_EQ (countWithId (rig.getEditor(), entry.id), 1) << entry.id;
        }
    }

    // The orders run 10 to 18 without a gap, as the table says.
    int expected = 10;
    for (const auto* id : rowParameterIds())
        EXPECT_EQ (wrenfield::gui::focusOrderOf (id), expected++);
}

TEST (OscillatorRowComponentTest, TabWalksTheRowInItsFocusOrderAndShiftTabWalksBack)
{
    test::EditorRig::Options options;
    options.onDesktop = true;
    test::EditorRig rig (options);
    ASSERT_NE (rig.getEditor().getPeer(), nullptr);

    const auto ids = rowParameterIds();
    const auto walk = [&] (const char* from, bool forwards)
    {
        rig.find (from).grabKeyboardFocus();
        std::vector<juce::String> visited{ from };
        const juce::KeyPress tab (juce::KeyPress::tabKey,
                                  forwards ? juce::ModifierKeys() : juce::ModifierKeys::shiftModifier, 0);
        // Stops once it has seen as many ordered widgets as the row holds, or after 60 presses so
        // that a walk which never reaches them still ends; focus landing on nothing ends it at
        // once.
        for (int step = 0; step < 60 && visited.size() < ids.size(); ++step)
        {
            test::pressKey (rig.getEditor(), tab);
            auto* focused = juce::Component::getCurrentlyFocusedComponent();
            if (focused == nullptr)
                break;
            // Value boxes and panel buttons may lie between the widgets; only the ordered ones count.
            if (wrenfield::gui::focusOrderOf (focused->getComponentID().toRawUTF8()) != 0)
                visited.push_back (focused->getComponentID());
        }
        return visited;
    };

    std::vector<juce::String> forwards (ids.begin(), ids.end());
    // Forward from the first id must meet the ids in table order, and backward from the last id,
    // the reverse order.
    EXPECT_EQ (walk (ids.front(), true), forwards);
    std::vector<juce::String> backwards (ids.rbegin(), ids.rend());
    EXPECT_EQ (walk (ids.back(), false), backwards);
}

TEST (OscillatorRowComponentTest, TheRowIsLaidOutAsTwoPanelsWithADisplayAndARowOfControls)
{
    test::EditorRig rig;
    auto& row = rig.getEditor().getOscillatorRow();
    // Panel 1 is 547 wide, and panel 2 starts after a 10-pixel gap at 557; its width of 963 fills
    // the row's 1520 (557 + 963 = 1520).
    EXPECT_EQ (row.getOscillator1Panel().getBounds(), Rectangle<int> (0, 0, 547, 200));
    EXPECT_EQ (row.getOscillator2Panel().getBounds(), Rectangle<int> (557, 0, 963, 200));
    EXPECT_EQ (row.getOscillator1Display().getBounds(), Rectangle<int> (16, 38, 243, 150));
    EXPECT_EQ (row.getOscillator2Display().getBounds(), Rectangle<int> (16, 38, 254, 150));

    // Oscillator 1's two controls are 128 wide at a pitch of 136, leaving an 8-pixel gap; the
    // second ends at 535, inside the panel's 547.
    EXPECT_EQ (controlOf (rig, "osc1Waveform").getBounds(), Rectangle<int> (271, 34, 128, 158));
    EXPECT_EQ (controlOf (rig, "osc1PulseWidth").getBounds(), Rectangle<int> (407, 34, 128, 158));
    // Oscillator 2's seven controls are 88 wide at a pitch of 96, again an 8-pixel gap; the last
    // starts at 282 + 6 × 96 = 858 and ends at 946, inside the panel's 963.
    int x = 282;
    for (const auto* id :
         { "osc2Enabled", "osc2Waveform", "osc2PulseWidth", "osc2Level", "osc2Octave", "osc2Semitone", "osc2FineTune" })
    {
        EXPECT_EQ (controlOf (rig, id).getBounds(), Rectangle<int> (x, 34, 88, 158)) << id;
        x += 96;
    }
}

TEST (OscillatorRowComponentTest, InactiveControlsAreDimmedButStayEditable)
{
    test::EditorRig rig;
    // Defaults: oscillator 2 on, both on the saw.
    EXPECT_FLOAT_EQ (controlOf (rig, "osc1PulseWidth").getAlpha(), dimmed);
    EXPECT_FLOAT_EQ (controlOf (rig, "osc2PulseWidth").getAlpha(), dimmed);
    EXPECT_FLOAT_EQ (controlOf (rig, "osc2Level").getAlpha(), 1.0f);

    // Oscillator 2 off and oscillator 1 on the pulse: after the tick, everything of oscillator 2
    // except its switch should dim, and Pulse Width 1 should light.
    setPlain (rig, "osc2Enabled", 0.0f);
    setPlain (rig, "osc1Waveform", 4.0f);
    rig.tick();
    auto& row = rig.getEditor().getOscillatorRow();
    for (const auto* id :
         { "osc2Waveform", "osc2PulseWidth", "osc2Level", "osc2Octave", "osc2Semitone", "osc2FineTune" })
    {
        SCOPED_TRACE (id);
        EXPECT_FLOAT_EQ (controlOf (rig, id).getAlpha(), dimmed);
        // Dimming is alpha only; the widget stays enabled, which the key press below relies on.
        EXPECT_TRUE (rig.find (id).isEnabled());
    }
    EXPECT_FLOAT_EQ (row.getOscillator2Display().getAlpha(), dimmed);
    EXPECT_FLOAT_EQ (controlOf (rig, "osc2Enabled").getAlpha(), 1.0f);
    EXPECT_FLOAT_EQ (controlOf (rig, "osc1PulseWidth").getAlpha(), 1.0f);

    // A dimmed knob still takes an edit.
    test::HostLog host (rig.getProcessor());
    rig.find<juce::Slider> ("osc2Level").keyPressed (juce::KeyPress (juce::KeyPress::upKey));
    // The host log's single gesture begin shows that the key press on the dimmed knob started an
    // edit.
    EXPECT_EQ (host.begins(), 1);

    // On again with the pulse: everything lights, Pulse Width 2 too.
    setPlain (rig, "osc2Enabled", 1.0f);
    setPlain (rig, "osc2Waveform", 4.0f);
    rig.tick();
    EXPECT_FLOAT_EQ (controlOf (rig, "osc2PulseWidth").getAlpha(), 1.0f);
    EXPECT_FLOAT_EQ (row.getOscillator2Display().getAlpha(), 1.0f);
}

TEST (OscillatorRowComponentTest, LockingAnOscillatorShowsOnTheNextTick)
{
    test::EditorRig rig;
    auto& panel = rig.getEditor().getOscillatorRow().getOscillator2Panel();
    // The lock is toggled on the processor, not through the panel; after the tick, oscillator 2's
    // lock button is lit and its randomize button disabled, while oscillator 1's stays enabled.
    rig.getProcessor().toggleRandomizationLock (wrenfield::RandomizationModule::oscillator2);
    rig.tick();
    EXPECT_TRUE (panel.getLockButton().getToggleState());
    EXPECT_FALSE (panel.getRandomizeButton().isEnabled());
    EXPECT_TRUE (rig.getEditor().getOscillatorRow().getOscillator1Panel().getRandomizeButton().isEnabled());
}

// A host automating from its own thread: the row catches up on the message thread.
TEST (OscillatorRowAutomationTest, HostChangesFromAnotherThreadReachTheRowWithinTwoTicks)
{
    test::EditorRig rig;
    auto& state = rig.getProcessor().getValueTreeState();
    const auto display1Before = test::snapshotOf (rig.getEditor().getOscillatorRow().getOscillator1Display());

    // Both changes run on a separate thread and finish before the message thread resumes; pumping
    // messages and then two ticks gives the row its chance to catch up.
    std::thread host (
        [&state]
        {
            state.getParameter ("osc1Waveform")->setValueNotifyingHost (1.0f);
            state.getParameter ("osc2Enabled")->setValueNotifyingHost (0.0f);
        });
    host.join();
    test::pumpMessages();
    rig.tick();
    rig.tick();

    auto& row = rig.getEditor().getOscillatorRow();
    // Normalised 1.0 on the waveform picks its last item, index 4, the pulse, which is why Pulse
    // Width 1 now lights.
    EXPECT_EQ (rig.find<juce::ComboBox> ("osc1Waveform").getSelectedItemIndex(), 4);
    EXPECT_FLOAT_EQ (controlOf (rig, "osc1PulseWidth").getAlpha(), 1.0f);
    EXPECT_FALSE (rig.find<juce::Button> ("osc2Enabled").getToggleState());
    EXPECT_FLOAT_EQ (controlOf (rig, "osc2Enabled").getAlpha(), 1.0f);
    for (const auto* id :
         { "osc2Waveform", "osc2PulseWidth", "osc2Level", "osc2Octave", "osc2Semitone", "osc2FineTune" })
    {
        EXPECT_NEAR (controlOf (rig, id).getAlpha(), 0.451f, 0.001f) << id;
        EXPECT_TRUE (rig.find (id).isEnabled()) << id;
    }
    EXPECT_NEAR (row.getOscillator2Display().getAlpha(), 0.451f, 0.001f);

    // The display redrew the pulse: its upper half now spans the first half of the cycle.
    const auto display1After = test::snapshotOf (row.getOscillator1Display());
    // Compares every pixel with the snapshot taken before the changes; more than 500 differing
    // pixels means the display redrew its waveform, not just a few stray pixels.
    int changedPixels = 0;
    for (int y = 0; y < display1After.getHeight(); ++y)
        for (int x = 0; x < display1After.getWidth(); ++x)
            changedPixels += display1After.getPixelAt (x, y) != display1Before.getPixelAt (x, y) ? 1 : 0;
    EXPECT_GT (changedPixels, 500);
}

TEST (OscillatorRowComponentTest, ClosingWithTheWaveformPopupOpenLeavesNothingBehind)
{
    test::EditorRig::Options options;
    options.onDesktop = true;
    test::EditorRig rig (options);
    test::HostLog host (rig.getProcessor());
    auto* modal = juce::ModalComponentManager::getInstance();

    rig.find<juce::ComboBox> ("osc1Waveform").showPopup();
    test::pumpMessages (20);
    EXPECT_EQ (modal->getNumModalComponents(), 1);

    // The popup is modal while open, so closing the editor must dismiss it; since nothing was
    // picked, the host sees no gesture or change, and the waveform stays at normalised 0, the
    // first item.
    rig.closeEditor();
    EXPECT_EQ (modal->getNumModalComponents(), 0);
    test::pumpMessages (50);
    EXPECT_EQ (host.begins(), 0);
    EXPECT_EQ (host.changes(), 0);
    EXPECT_EQ (rig.getProcessor().getValueTreeState().getParameter ("osc1Waveform")->getValue(), 0.0f);
}

TEST (OscillatorRowComponentTest, ClosingWithAValueBeingTypedLeavesNothingBehind)
{
    test::EditorRig::Options options;
    options.onDesktop = true;
    test::EditorRig rig (options);
    test::HostLog host (rig.getProcessor());

    auto* box = test::valueBoxOf (rig.find<juce::Slider> ("osc2FineTune"));
    ASSERT_NE (box, nullptr);
    box->showEditor();
    ASSERT_NE (box->getCurrentTextEditor(), nullptr);
    box->getCurrentTextEditor()->setText ("25", false);
    box->getCurrentTextEditor()->grabKeyboardFocus();

    // Closes with a half-typed fine tune value in the box's editor: every gesture begin must be
    // matched by an end, and no component may keep the keyboard.
    rig.closeEditor();
    test::pumpMessages (50);
    EXPECT_EQ (host.begins(), host.ends());
    EXPECT_EQ (juce::Component::getCurrentlyFocusedComponent(), nullptr);
}

// The row as the window shows it, with a sound that is not the default. With
// WRENFIELD_SNAPSHOT_DIR set, the picture is also written there for a look by eye.
TEST (OscillatorRowComponentTest, TheRowDrawsTheSoundItShows)
{
    test::EditorRig rig;
    // Sets a non-default sound: oscillator 1 on the pulse at width 0.3, oscillator 2 on the
    // triangle at +12 cents and −6 dB, and oscillator 2 locked.
    setPlain (rig, "osc1Waveform", 4.0f);
    setPlain (rig, "osc1PulseWidth", 0.3f);
    setPlain (rig, "osc2Waveform", 1.0f);
    setPlain (rig, "osc2FineTune", 12.0f);
    setPlain (rig, "osc2Level", -6.0f);
    rig.getProcessor().toggleRandomizationLock (wrenfield::RandomizationModule::oscillator2);
    test::pumpMessages();
    rig.tick();

    auto& editor = rig.getEditor();
    const auto image = editor.createComponentSnapshot (editor.getLocalBounds(), true, 1.0f);
    if (const auto folder = juce::SystemStats::getEnvironmentVariable ("WRENFIELD_SNAPSHOT_DIR", {});
        folder.isNotEmpty())
    {
        // A JUCE FileOutputStream opens an existing file at its end, so the position is reset and
        // the file cut before the picture is written over it.
        juce::FileOutputStream stream (juce::File (folder).getChildFile ("oscillator-row.png"));
        stream.setPosition (0);
        stream.truncate();
        juce::PNGImageFormat().writeImageToStream (image, stream);
    }

    // Oscillator 1's pulse of 0.3: warm fill above the centre line at 20 % of the cycle, below it at 50 %.
    auto& display = editor.getOscillatorRow().getOscillator1Display();
    const auto origin = display.localPointToGlobal (juce::Point<int>()) - editor.getScreenPosition();
    // The test takes the plot as the display inset by 11 pixels at each side and 10 at top and
    // bottom; with the display's width of 243, 20 % of the cycle lands at 11 + 0.2 × 221 = 55.2,
    // rounded to column 55.
    const auto plot =
        juce::Rectangle<float> (11.0f, 10.0f, (float) display.getWidth() - 22.0f, (float) display.getHeight() - 20.0f);
    const auto warmAt = [&] (float proportion, float offsetFromCentre)
    {
        const auto pixel = image.getPixelAt (origin.x + juce::roundToInt (plot.getX() + proportion * plot.getWidth()),
                                             origin.y + juce::roundToInt (plot.getCentreY() + offsetFromCentre));
        // A pixel counts as warm when its red exceeds its blue by more than 15, which tells the
        // fill from the background without fixing its exact colour.
        return pixel.getRed() > pixel.getBlue() + 15;
    };
    // Each point sits 20 pixels from the centre line and both sides are checked, so a fill drawn
    // on both sides, or on neither, fails.
    EXPECT_TRUE (warmAt (0.2f, -20.0f));
    EXPECT_FALSE (warmAt (0.2f, 20.0f));
    EXPECT_TRUE (warmAt (0.5f, 20.0f));
    EXPECT_FALSE (warmAt (0.5f, -20.0f));
    EXPECT_EQ (test::valueBoxText (rig.find<juce::Slider> ("osc2FineTune")), "+12 ct");
}
