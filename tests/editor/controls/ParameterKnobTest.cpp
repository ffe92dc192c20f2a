/*
 * Drives the editor's knobs, combo box and switch the way a user would and counts the host
 * gestures and value changes that result. Each test builds a test::EditorRig holding a processor
 * and its editor. A test::HostLog created after any setup counts only the begin, end and change
 * notifications that come later. Values are compared in plain units, converted from the
 * parameter's 0–1 value. The tests cover one gesture per edit, parsing of typed text, host
 * automation during a drag, closing the editor mid-drag, double-click resets, arrow step sizes and
 * opening the value box from the keyboard.
 */
#include "editor/controls/ControlHelpers.h"
#include "engine/ParameterLayout.h"
#include "tests/editor/controls/ControlTestSupport.h"
#include "tests/support/EditorRig.h"
#include "tests/support/ProcessorHarness.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace
{
// The id must name a parameter, because the pointer is used without a check. The 0–1 value is
// converted to the parameter's own range, for example -7 for osc2FineTune at its default.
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
        // prepare runs before the value is read and before the HostLog exists, so its gestures are
        // never counted.
        std::function<void (test::EditorRig&)> prepare; // before the host listens
        std::function<void (test::EditorRig&)> act;
        int gestures;
        std::optional<float> plainAfter; // empty: anything but the value before
    };
    using Action = std::function<void (test::EditorRig&)>;
    const Action none = [] (test::EditorRig&) {};
    const auto press = [] (juce::Component& c, juce::KeyPress key) { c.keyPressed (key); };
    const juce::KeyPress up (juce::KeyPress::upKey), down (juce::KeyPress::downKey);
    // With Shift held, the up arrow is not the knob's own: its case expects no gesture and an
    // unchanged -7.
    const juce::KeyPress shiftUp (juce::KeyPress::upKey, juce::ModifierKeys::shiftModifier, 0);

    const Action drag = [] (test::EditorRig& rig) { test::dragVertically (knob (rig, "osc2FineTune"), 20.0f); };
    const Action dragFurther = [] (test::EditorRig& rig) { test::dragVertically (knob (rig, "osc2FineTune"), 30.0f); };
    const Action doubleClick = [] (test::EditorRig& rig) { test::clickWithHandlers (knob (rig, "osc2FineTune"), 2); };
    const Action wheel = [] (test::EditorRig& rig) { test::scrollWheel (knob (rig, "osc2FineTune"), 0.1f); };
    // From the default of -7, two presses reach -5, one unit each and one gesture each.
    const Action twoUps = [=] (test::EditorRig& rig)
    {
        press (knob (rig, "osc2FineTune"), up);
        press (knob (rig, "osc2FineTune"), up);
    };
    const Action semitoneDown = [=] (test::EditorRig& rig) { press (knob (rig, "osc2Semitone"), down); };
    const Action shiftedUp = [=] (test::EditorRig& rig) { press (knob (rig, "osc2FineTune"), shiftUp); };
    // The drag is left unreleased so the arrow press lands inside it. The case expects the press
    // and the later mouseUp to share a single gesture.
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

    // In the double-click case, the earlier drag moves the knob away from -7 before the host
    // listens. The two clicks then count as two gestures and end at the default. The semitone,
    // waveform and switch rows show their defaults too: 0 moving to -1, index 0 moving to 1, and
    // on turning off to 0.
    const Case cases[] = {
        { "drag", "osc2FineTune", none, drag, 1, {} },
        { "second click with double-click reset", "osc2FineTune", dragFurther, doubleClick, 2, -7.0f },
        { "wheel", "osc2FineTune", none, wheel, 1, {} },
        { "two arrow presses", "osc2FineTune", none, twoUps, 2, -5.0f },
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
        // The starting value is read before the HostLog is created, so the expectations see only
        // what act does.
        const float before = plainValue (rig, c.id);
        test::HostLog host (rig.getProcessor());

        c.act (rig);

        EXPECT_EQ (host.begins(), c.gestures);
        EXPECT_EQ (host.ends(), c.gestures);
        // A case with no expected value needs only to move the value away from where it started.
        if (c.plainAfter.has_value())
            EXPECT_NEAR (plainValue (rig, c.id), *c.plainAfter, 1e-4f);
        else
            EXPECT_NE (plainValue (rig, c.id), before);
    }
}

// Text that does not start with a number names no value: the box keeps the value it showed and
// the host hears nothing, however many digits follow ("gain 6" is no +3 dB jump from -3 dB). A
// host typing the same text still gets 0 through the parameter's own text function.
TEST (ParameterKnobTest, TypedTextThatDoesNotStartWithANumberKeepsTheValue)
{
    struct Case
    {
        const char* id;
        float start;
        const char* typed;
        float after;
    };
    // Every row down to the comment inside the table is text with no leading number, and each
    // keeps its start.
    const Case cases[] = {
        { "outputGain", -3.0f, "abc", -3.0f },
        { "outputGain", -3.0f, "", -3.0f },
        { "outputGain", -3.0f, "dB", -3.0f },
        { "outputGain", -3.0f, "-", -3.0f },
        { "outputGain", -3.0f, "gain 6", -3.0f },
        { "outputGain", -3.0f, "x5", -3.0f },
        { "outputGain", -3.0f, "~3 dB", -3.0f },
        { "outputGain", -3.0f, "+", -3.0f },
        { "outputGain", -3.0f, "-.", -3.0f },
        { "masterTune", 432.0f, "abc", 432.0f },
        { "masterTune", 432.0f, "", 432.0f },
        { "masterTune", 432.0f, "Hz", 432.0f },
        { "filterCutoff", 3000.0f, "abc", 3000.0f },
        { "filterCutoff", 3000.0f, "", 3000.0f },
        { "filterCutoff", 3000.0f, "dB", 3000.0f },
        { "filterCutoff", 3000.0f, "  ", 3000.0f },
        { "filterCutoff", 3000.0f, ".", 3000.0f },
        { "filterCutoff", 3000.0f, "~3 dB", 3000.0f },
        { "filterCutoff", 3000.0f, "approx 2 kHz", 3000.0f },
        { "filterCutoff", 3000.0f, "x5", 3000.0f },
        { "filterCutoff", 3000.0f, "inf", 3000.0f },
        { "ampDecay", 0.8f, "gain 6", 0.8f },
        { "ampDecay", 0.8f, "x5", 0.8f },
        { "ampDecay", 0.8f, "approx 2 kHz", 0.8f },
        { "ampDecay", 0.8f, "+", 0.8f },
        { "ampDecay", 0.8f, "-.", 0.8f },
        { "osc2Semitone", 5.0f, "st", 5.0f },
        // A leading number sets the value, in the parameter's own unit unless the text names
        // another, clamped to the range.
        { "filterCutoff", 3000.0f, "1 kHz", 1000.0f },
        { "filterCutoff", 3000.0f, "1e3", 1000.0f },
        { "filterCutoff", 3000.0f, ".5", 20.0f },
        { "filterCutoff", 3000.0f, "-7", 20.0f },
        { "filterCutoff", 3000.0f, "2", 20.0f },
        { "filterCutoff", 3000.0f, "2 kHz", 2000.0f },
        { "outputGain", -3.0f, "-6 dB", -6.0f },
        { "outputGain", -3.0f, ".5", 0.5f },
        { "outputGain", -3.0f, "-7", -7.0f },
        { "outputGain", -3.0f, "1e3", 6.0f },
        { "masterTune", 432.0f, "0", 420.0f },
        { "ampDecay", 0.8f, ".5", 0.5f },
        { "ampDecay", 0.8f, "-7", 0.001f },
        { "ampDecay", 0.8f, "1e3", 5.0f },
        { "ampDecay", 0.8f, "250", 5.0f },
        { "ampDecay", 0.8f, "250 ms", 0.25f },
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
        // No accepted row lands back on its start value, so equal values mark a rejected text.
        // Rejected text must produce no gesture, no change and an unchanged box.
        const bool kept = c.after == c.start;
        EXPECT_EQ (host.begins(), kept ? 0 : 1);
        EXPECT_EQ (host.ends(), kept ? 0 : 1);
        if (kept)
        {
            EXPECT_EQ (host.changes(), 0);
            EXPECT_EQ (test::valueBoxText (slider), shown);
            auto* parameter = state.getParameter (c.id);
            // getValueForText is the host's path. It must map the rejected text to the 0–1
            // position of plain 0.
            EXPECT_EQ (parameter->getValueForText (c.typed), parameter->convertTo0to1 (0.0f)) << "hosts read 0";
        }
        else
        {
            // An accepted value is shown as the parameter's own text for its new value.
            EXPECT_EQ (test::valueBoxText (slider),
                       state.getParameter (c.id)->getText (state.getParameter (c.id)->getValue(), 0));
        }
    }

    // Every parameter's knob, on every page, reads typed text that way.
    int knobs = 0;
    // findById returns null for parameters with no slider, such as choices and switches, and those
    // are skipped.
    for (const auto* id : wrenfield::parameterIds)
        if (auto* slider = test::findById<juce::Slider> (rig.getEditor(), id))
        {
            SCOPED_TRACE (id);
            ++knobs;
            // getValueFromText on rejected text returns the slider's current value, so the knob
            // does not move.
            EXPECT_EQ (slider->getValueFromText ("x5"), slider->getValue());
        }
    EXPECT_EQ (knobs, 46) << "the float and int parameters each have a knob";
}

TEST (ParameterKnobTest, AHostChangeDuringADragMovesTheKnobAndTheNextMoveWins)
{
    test::EditorRig rig;
    auto& slider = knob (rig, "osc2FineTune");
    auto* parameter = rig.getProcessor().getValueTreeState().getParameter ("osc2FineTune");
    test::HostLog host (rig.getProcessor());

    const auto start = slider.getLocalBounds().getCentre().toFloat();
    slider.mouseDown (test::mouseEventAt (slider, start, start));
    // The knob is dragged 10 px up and held, so the drag is still open when the host writes.
    slider.mouseDrag (test::mouseEventAt (slider, start.translated (0.0f, -10.0f), start, 1, true));
    const int changesFromTheDrag = host.changes();

    // The VST3 wrapper applies a host's automation this way and swallows the one notification
    // it causes; anything more would be the editor echoing the value back.
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (30.0f));
    test::pumpMessages();
    EXPECT_NEAR (slider.getValue(), 30.0, 1e-3);
    // The host's write must add exactly one change notification, meaning the editor does not echo
    // it back.
    EXPECT_EQ (host.changes(), changesFromTheDrag + 1);

    slider.mouseDrag (test::mouseEventAt (slider, start.translated (0.0f, -20.0f), start, 1, true));
    EXPECT_NEAR (plainValue (rig, "osc2FineTune"), (float) slider.getValue(), 1e-3f);
    // The next drag step sets the value from the pointer again. The result falls below 20, and the
    // parameter agrees with the slider.
    EXPECT_LT (plainValue (rig, "osc2FineTune"), 20.0f);
    slider.mouseUp (test::mouseEventAt (slider, start.translated (0.0f, -20.0f), start, 1, true, {}));

    // The host's write inside the drag opens no second gesture.
    EXPECT_EQ (host.begins(), 1);
    EXPECT_EQ (host.ends(), 1);
}

TEST (ParameterKnobTest, ClosingTheWindowMidDragEndsTheHostGestureOnce)
{
    test::EditorRig rig;
    test::HostLog host (rig.getProcessor());

    // The drag is left unreleased so the gesture is still open when the editor closes.
    test::dragVertically (knob (rig, "osc2FineTune"), 15.0f, false);
    EXPECT_EQ (host.begins(), 1);
    EXPECT_EQ (host.ends(), 0);

    // Closing the editor must send the end that the unfinished drag never sent, and only one.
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

    // The drag goes through the desktop peer, not direct mouse calls. Passing the -7 default shows
    // the knob did move.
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

    // With no drag in progress, the call sends no end.
    wrenfield::gui::endSliderGestures (row, state);
    EXPECT_EQ (host.ends(), 0);

    test::dragVertically (knob (rig, "osc2Level"), 5.0f);
    // The drag above was released, so the call adds no end beyond the release's own.
    wrenfield::gui::endSliderGestures (row, state);
    EXPECT_EQ (host.ends(), 1); // the release's own, nothing more
}

namespace
{
// A parameter's plain value, or the header's Amount, which is the randomiser's and no parameter.
float shownValue (test::EditorRig& rig, const char* id)
{
    // random.amount is not in the value tree, so its value is read from the randomiser.
    if (rig.getProcessor().getValueTreeState().getParameter (id) == nullptr)
        return rig.getProcessor().getRandomizer().getAmount();
    return plainValue (rig, id);
}

// Parameters are set as a host would set them. The Amount knob is set directly with a synchronous
// notification. The rig is then ticked and messages pumped so the editor reflects the value before
// a case reads it.
void setShownValue (test::EditorRig& rig, const char* id, float value)
{
    if (auto* parameter = rig.getProcessor().getValueTreeState().getParameter (id))
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    else
        knob (rig, id).setValue (value, juce::sendNotificationSync);
    rig.tick();
    test::pumpMessages();
}

// The tests that use this put the editor on the desktop, where the knob can take keyboard focus.
// They assert that it has it.
test::EditorRig::Options inAWindow()
{
    test::EditorRig::Options options;
    options.onDesktop = true;
    return options;
}
} // namespace

// A double-click takes a parameter's knob back to the parameter's default; the header's Amount
// has no default and stays where it is.
TEST (ParameterKnobTest, ADoubleClickRestoresAParametersDefaultAndLeavesTheAmount)
{
    struct Case
    {
        const char* id;
        float start;
        float after;
    };
    // The defaults are -7 for osc2FineTune and 1800 Hz for filterCutoff.
    const Case cases[] = {
        { "osc2FineTune", 10.0f, -7.0f },
        { "filterCutoff", 3000.0f, 1800.0f },
        { "random.amount", 0.3f, 0.3f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        test::EditorRig rig;
        setShownValue (rig, c.id, c.start);
        test::clickWithHandlers (knob (rig, c.id), 2);
        test::pumpMessages();
        EXPECT_NEAR (shownValue (rig, c.id), c.after, 1e-3f);
    }
}

// An arrow moves a knob by 1 % of its travel, or by the parameter's own step where that is
// coarser; each press that moves it is one gesture, and a press at the end of the travel none.
TEST (ParameterKnobTest, ArrowsStepOnePercentOfTheTravelOrTheParametersOwnStep)
{
    const int up = juce::KeyPress::upKey, down = juce::KeyPress::downKey;
    const int left = juce::KeyPress::leftKey, right = juce::KeyPress::rightKey;
    struct Case
    {
        const char* id;
        float start;
        int key;
        int presses;
        float expected;
        float tolerance;
        int gestures;
    };
    // For resonance, 1 % of its 0–1 travel is 0.01. Stepped parameters move one step per press.
    // Extra presses past the end of the travel, such as three downs on the octave from 0 to -1,
    // add no gesture. The Amount moves but is not a parameter, so the host sees nothing.
    const Case cases[] = {
        { "filterResonance", 0.18f, up, 1, 0.19f, 1e-5f, 1 },
        { "filterResonance", 0.5f, left, 1, 0.49f, 1e-5f, 1 },
        { "filterResonance", 0.0f, right, 100, 1.0f, 1e-5f, 100 },    // the whole travel
        { "filterCutoff", 632.456f, up, 1, 696.57f, 0.05f, 1 },         // mid-travel of the skewed range
        { "filterCutoff", 632.456f, down, 1, 573.30f, 0.05f, 1 },
        { "filterCutoff", 20.0f, up, 100, 20000.0f, 0.01f, 100 },
        { "ampAttack", 0.001f, up, 100, 2.0f, 1e-6f, 100 },          // leaves the flat end of its skew
        { "outputGain", -3.0f, up, 1, -2.3f, 1e-4f, 1 },               // 0.66 dB, held to its 0.1 dB step
        { "masterTune", 440.0f, down, 1, 439.6f, 1e-3f, 1 },
        { "osc2FineTune", -7.0f, up, 2, -5.0f, 1e-4f, 2 },
        { "osc2Octave", 0.0f, up, 1, 1.0f, 0.0f, 1 },
        { "osc2Octave", 0.0f, down, 3, -1.0f, 0.0f, 1 },
        { "osc2Semitone", 0.0f, right, 1, 1.0f, 0.0f, 1 },
        { "osc2Semitone", 11.0f, up, 3, 12.0f, 0.0f, 1 },
        { "unisonVoices", 2.0f, up, 1, 3.0f, 0.0f, 1 },
        { "unisonVoices", 2.0f, left, 4, 1.0f, 0.0f, 1 },
        { "random.amount", 0.5f, up, 1, 0.51f, 1e-5f, 0 },             // the header's Amount, no parameter
    };

    // A single rig serves every case, and setShownValue resets the starting value each time.
    test::EditorRig rig (inAWindow());
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.id) + " from " + juce::String (c.start) + ", " + juce::String (c.presses)
                      + " presses of key " + juce::String (c.key));
        setShownValue (rig, c.id, c.start);
        auto& slider = knob (rig, c.id);
        slider.grabKeyboardFocus();
        ASSERT_TRUE (slider.hasKeyboardFocus (false));
        test::HostLog host (rig.getProcessor());

        for (int i = 0; i < c.presses; ++i)
            EXPECT_TRUE (test::pressKey (rig.getEditor(), juce::KeyPress (c.key)));

        EXPECT_NEAR (shownValue (rig, c.id), c.expected, c.tolerance);
        EXPECT_EQ (host.begins(), c.gestures);
        EXPECT_EQ (host.ends(), c.gestures);
    }
}

// The knob and its value box are one Tab stop: Return or a digit on the knob opens the box for
// typing, and the keyboard stays with the knob once the box closes.
TEST (ParameterKnobTest, ReturnOrADigitOnAFocusedKnobOpensItsValueBox)
{
    test::EditorRig rig (inAWindow());
    auto& editor = rig.getEditor();
    auto& slider = knob (rig, "osc2FineTune");
    auto* box = test::valueBoxOf (slider);
    ASSERT_NE (box, nullptr);
    const auto press = [&] (const juce::KeyPress& key) { return test::pressKey (editor, key); };
    // The KeyPress carries the character as its text, so it reads as a typed digit.
    const auto typed = [] (char c) { return juce::KeyPress (c, {}, (juce::juce_wchar) c); };

    slider.grabKeyboardFocus();
    EXPECT_TRUE (press (juce::KeyPress (juce::KeyPress::returnKey)));
    auto* textEditor = box->getCurrentTextEditor();
    ASSERT_NE (textEditor, nullptr) << "Return opens the box";
    EXPECT_TRUE (textEditor->hasKeyboardFocus (false));
    EXPECT_EQ (textEditor->getHighlightedText(), textEditor->getText()) << "all selected, so typing replaces it";
    press (juce::KeyPress (juce::KeyPress::escapeKey));
    EXPECT_EQ (box->getCurrentTextEditor(), nullptr);
    EXPECT_NEAR (plainValue (rig, "osc2FineTune"), -7.0f, 1e-4f) << "Escape keeps the value";
    EXPECT_TRUE (slider.hasKeyboardFocus (true)) << "Escape leaves the keyboard with the knob";

    // The log starts after the Escape, so the counts below cover only the typed entry.
    test::HostLog host (rig.getProcessor());
    EXPECT_TRUE (press (typed ('1')));
    ASSERT_NE (box->getCurrentTextEditor(), nullptr) << "a digit opens the box";
    EXPECT_EQ (box->getCurrentTextEditor()->getText(), "1") << "and is its first character";
    press (typed ('2'));
    press (juce::KeyPress (juce::KeyPress::returnKey));
    EXPECT_EQ (box->getCurrentTextEditor(), nullptr);
    EXPECT_NEAR (plainValue (rig, "osc2FineTune"), 12.0f, 1e-4f);
    EXPECT_EQ (host.begins(), 1);
    EXPECT_EQ (host.ends(), 1);

    ASSERT_TRUE (slider.hasKeyboardFocus (true)) << "the keyboard stays with the knob";
    // One arrow press after entering 12 moves the knob to 13, which shows the knob, not the closed
    // box, has the keyboard.
    press (juce::KeyPress (juce::KeyPress::upKey));
    EXPECT_NEAR (plainValue (rig, "osc2FineTune"), 13.0f, 1e-4f);
}
