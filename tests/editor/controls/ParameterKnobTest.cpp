#include "editor/controls/ControlHelpers.h"
#include "tests/editor/controls/ControlTestSupport.h"
#include "tests/support/EditorRig.h"
#include "tests/support/ProcessorHarness.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace
{
float plainValue (test::EditorRig& rig, const char* id)
{
    auto* parameter = rig.getProcessor().getValueTreeState().getParameter (id);
    return parameter->convertFrom0to1 (parameter->getValue());
}

juce::Slider& knob (test::EditorRig& rig, const char* id) { return rig.find<juce::Slider> (id); }
} // namespace

// Every way a user edits a control reaches the host as exactly one gesture around the change.
TEST (ParameterKnobTest, EachEditIsOneHostGesture)
{
    struct Case
    {
        const char* name;
        const char* id;
        std::function<void (test::EditorRig&)> prepare; // before the host listens
        std::function<void (test::EditorRig&)> act;
        int gestures;
        std::optional<float> plainAfter; // empty: anything but the value before
    };
    using Action = std::function<void (test::EditorRig&)>;
    const Action none = [] (test::EditorRig&) {};
    const auto press = [] (juce::Component& c, juce::KeyPress key) { c.keyPressed (key); };
    const juce::KeyPress up (juce::KeyPress::upKey), down (juce::KeyPress::downKey);
    const juce::KeyPress shiftUp (juce::KeyPress::upKey, juce::ModifierKeys::shiftModifier, 0);

    const Action drag = [] (test::EditorRig& rig) { test::dragVertically (knob (rig, "osc2FineTune"), 20.0f); };
    const Action dragFurther = [] (test::EditorRig& rig) { test::dragVertically (knob (rig, "osc2FineTune"), 30.0f); };
    const Action doubleClick = [] (test::EditorRig& rig) { test::clickWithHandlers (knob (rig, "osc2FineTune"), 2); };
    const Action wheel = [] (test::EditorRig& rig) { test::scrollWheel (knob (rig, "osc2FineTune"), 0.1f); };
    const Action twoUps = [=] (test::EditorRig& rig)
    {
        press (knob (rig, "osc2FineTune"), up);
        press (knob (rig, "osc2FineTune"), up);
    };
    const Action semitoneDown = [=] (test::EditorRig& rig) { press (knob (rig, "osc2Semitone"), down); };
    const Action shiftedUp = [=] (test::EditorRig& rig) { press (knob (rig, "osc2FineTune"), shiftUp); };
    const Action upDuringDrag = [=] (test::EditorRig& rig)
    {
        auto& slider = knob (rig, "osc2FineTune");
        test::dragVertically (slider, 10.0f, false);
        press (slider, up);
        const auto at = slider.getLocalBounds().getCentre().toFloat();
        slider.mouseUp (test::mouseEventAt (slider, at, at, 1, true, {}));
    };
    const Action typed = [] (test::EditorRig& rig) { test::typeIntoValueBox (knob (rig, "osc2FineTune"), "12"); };
    const Action pickWaveform = [=] (test::EditorRig& rig)
    {
        press (rig.find<juce::ComboBox> ("osc1Waveform"), down);
        test::pumpMessages();
    };
    const Action flipSwitch = [] (test::EditorRig& rig)
    {
        rig.find<juce::Button> ("osc2Enabled").triggerClick();
        test::pumpMessages();
    };

    const Case cases[] = {
        { "drag", "osc2FineTune", none, drag, 1, {} },
        { "second click with double-click reset", "osc2FineTune", dragFurther, doubleClick, 2, -7.0f },
        { "wheel", "osc2FineTune", none, wheel, 1, {} },
        { "two arrow presses", "osc2FineTune", none, twoUps, 2, -6.8f },
        { "arrow down", "osc2Semitone", none, semitoneDown, 1, -1.0f },
        { "shifted arrow is not the knob's", "osc2FineTune", none, shiftedUp, 0, -7.0f },
        { "arrow during a drag joins the drag", "osc2FineTune", none, upDuringDrag, 1, {} },
        { "typed text", "osc2FineTune", none, typed, 1, 12.0f },
        { "waveform picked from the keyboard", "osc1Waveform", none, pickWaveform, 1, 1.0f },
        { "switch", "osc2Enabled", none, flipSwitch, 1, 0.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        test::EditorRig rig;
        c.prepare (rig);
        const float before = plainValue (rig, c.id);
        test::HostLog host (rig.getProcessor());

        c.act (rig);

        EXPECT_EQ (host.begins(), c.gestures);
        EXPECT_EQ (host.ends(), c.gestures);
        if (c.plainAfter.has_value())
            EXPECT_NEAR (plainValue (rig, c.id), *c.plainAfter, 1e-4f);
        else
            EXPECT_NE (plainValue (rig, c.id), before);
    }
}

// Text without a digit names no value: the box keeps the value it showed and the host hears
// nothing. A host typing the same text still gets 0 through the parameter's own text function.
TEST (ParameterKnobTest, TypedTextWithoutANumberKeepsTheValue)
{
    struct Case
    {
        const char* id;
        float start;
        const char* typed;
        float after;
    };
    const Case cases[] = {
        { "outputGain", -3.0f, "abc", -3.0f },
        { "outputGain", -3.0f, "", -3.0f },
        { "outputGain", -3.0f, "dB", -3.0f },
        { "outputGain", -3.0f, "-", -3.0f },
        { "masterTune", 432.0f, "abc", 432.0f },
        { "masterTune", 432.0f, "", 432.0f },
        { "masterTune", 432.0f, "Hz", 432.0f },
        { "filterCutoff", 3000.0f, "abc", 3000.0f },
        { "filterCutoff", 3000.0f, "", 3000.0f },
        { "filterCutoff", 3000.0f, "dB", 3000.0f },
        { "filterCutoff", 3000.0f, "  ", 3000.0f },
        { "filterCutoff", 3000.0f, ".", 3000.0f },
        { "osc2Semitone", 5.0f, "st", 5.0f },
        // One digit anywhere makes it a number again.
        { "filterCutoff", 3000.0f, "1 kHz", 1000.0f },
        { "outputGain", -3.0f, "-6 dB", -6.0f },
        { "masterTune", 432.0f, "0", 420.0f },
    };

    test::EditorRig rig;
    auto& state = rig.getProcessor().getValueTreeState();
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.id) + " <- \"" + c.typed + "\"");
        test::setPlain (rig.getProcessor(), c.id, c.start);
        auto& slider = knob (rig, c.id);
        const auto shown = test::valueBoxText (slider);
        test::HostLog host (rig.getProcessor());

        test::typeIntoValueBox (slider, c.typed);

        EXPECT_NEAR (plainValue (rig, c.id), c.after, 1e-3f);
        const bool kept = c.after == c.start;
        EXPECT_EQ (host.begins(), kept ? 0 : 1);
        EXPECT_EQ (host.ends(), kept ? 0 : 1);
        if (kept)
        {
            EXPECT_EQ (host.changes(), 0);
            EXPECT_EQ (test::valueBoxText (slider), shown);
        }
        else
        {
            EXPECT_EQ (test::valueBoxText (slider),
                       state.getParameter (c.id)->getText (state.getParameter (c.id)->getValue(), 0));
        }
    }
}

TEST (ParameterKnobTest, AHostChangeDuringADragMovesTheKnobAndTheNextMoveWins)
{
    test::EditorRig rig;
    auto& slider = knob (rig, "osc2FineTune");
    auto* parameter = rig.getProcessor().getValueTreeState().getParameter ("osc2FineTune");
    test::HostLog host (rig.getProcessor());

    const auto start = slider.getLocalBounds().getCentre().toFloat();
    slider.mouseDown (test::mouseEventAt (slider, start, start));
    slider.mouseDrag (test::mouseEventAt (slider, start.translated (0.0f, -10.0f), start, 1, true));
    const int changesFromTheDrag = host.changes();

    // The VST3 wrapper applies a host's automation this way and swallows the one notification
    // it causes; anything more would be the editor echoing the value back.
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (30.0f));
    test::pumpMessages();
    EXPECT_NEAR (slider.getValue(), 30.0, 1e-3);
    EXPECT_EQ (host.changes(), changesFromTheDrag + 1);

    slider.mouseDrag (test::mouseEventAt (slider, start.translated (0.0f, -20.0f), start, 1, true));
    EXPECT_NEAR (plainValue (rig, "osc2FineTune"), (float) slider.getValue(), 1e-3f);
    EXPECT_LT (plainValue (rig, "osc2FineTune"), 20.0f);
    slider.mouseUp (test::mouseEventAt (slider, start.translated (0.0f, -20.0f), start, 1, true, {}));

    EXPECT_EQ (host.begins(), 1);
    EXPECT_EQ (host.ends(), 1);
}

TEST (ParameterKnobTest, ClosingTheWindowMidDragEndsTheHostGestureOnce)
{
    test::EditorRig rig;
    test::HostLog host (rig.getProcessor());

    test::dragVertically (knob (rig, "osc2FineTune"), 15.0f, false);
    EXPECT_EQ (host.begins(), 1);
    EXPECT_EQ (host.ends(), 0);

    rig.closeEditor();
    EXPECT_EQ (host.begins(), 1);
    EXPECT_EQ (host.ends(), 1);

    // The parameter is free again: a new window's drag is a gesture of its own.
    rig.openEditor();
    test::dragVertically (knob (rig, "osc2FineTune"), 15.0f);
    EXPECT_EQ (host.begins(), 2);
    EXPECT_EQ (host.ends(), 2);
}

TEST (ParameterKnobTest, ClosingTheWindowDuringADragWithTheRealMouseEndsTheGestureOnce)
{
    test::EditorRig::Options options;
    options.onDesktop = true;
    test::EditorRig rig (options);
    test::HostLog host (rig.getProcessor());

    test::dragThroughPeer (knob (rig, "osc2FineTune"), 24.0f, false);
    EXPECT_GT (plainValue (rig, "osc2FineTune"), -7.0f);
    EXPECT_EQ (host.begins(), 1);
    EXPECT_EQ (host.ends(), 0);

    rig.closeEditor();
    EXPECT_EQ (host.ends(), 1);

    rig.openEditor();
    test::dragThroughPeer (knob (rig, "osc2FineTune"), 24.0f);
    EXPECT_EQ (host.begins(), 2);
    EXPECT_EQ (host.ends(), 2);
}

TEST (ParameterKnobTest, EndingGesturesTouchesOnlyKnobsBeingDragged)
{
    test::EditorRig rig;
    test::HostLog host (rig.getProcessor());
    auto& row = rig.getEditor().getOscillatorRow();
    auto& state = rig.getProcessor().getValueTreeState();

    wrenfield::gui::endSliderGestures (row, state);
    EXPECT_EQ (host.ends(), 0);

    test::dragVertically (knob (rig, "osc2Level"), 5.0f);
    wrenfield::gui::endSliderGestures (row, state);
    EXPECT_EQ (host.ends(), 1); // the release's own, nothing more
}
