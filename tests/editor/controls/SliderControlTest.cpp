/*
 * Checks the knob control that pairs a caption with a juce::Slider: how its value box writes and
 * reads text when no parameter is bound, the tooltip it builds from name and unit, where layout
 * places label, knob and value box, and how the shared helpers bind a component to a processor
 * parameter or turn a slider into a percentage knob. Most tests build the control through
 * LaidOutControl so the value box is laid out before text is read or typed. Cases sit in tables,
 * each row under SCOPED_TRACE so a failure names its row. The bound-knob rows share one processor,
 * and each row returns its parameter to the default before the next row runs.
 */
#include "editor/controls/SliderControl.h"
#include "editor/controls/ControlHelpers.h"
#include "plugin/WrenfieldAudioProcessor.h"
#include "tests/editor/controls/ControlTestSupport.h"
#include "tests/support/ProcessorHarness.h"

#include <gtest/gtest.h>

#include <cmath>

using wrenfield::gui::SliderControl;

namespace
{
// A control as a page builds it, sized so that its value box exists at its laid-out size.
struct LaidOutControl
{
    // The percent and plain flags go straight to the control; minimum and maximum set only the
    // slider's own range, so a row's value must fall inside them or the slider clamps it before
    // any text is produced.
    LaidOutControl (const juce::String& name, const juce::String& unit, bool percent, bool plain, double minimum,
                    double maximum) :
        control (name, unit, percent, plain)
    {
        control.slider.setRange (minimum, maximum);
        // Setting bounds runs the control's layout; at a width of 120 the layout test below shows
        // it gives a 104 px wide value box.
        control.setBounds (0, 0, 120, 160);
    }

    SliderControl control;
};
} // namespace

TEST (SliderControlTest, WithoutAParameterTheKnobShowsItsOwnTextModes)
{
    struct Case
    {
        const char* name;
        const char* unit;
        bool percent, plain;
        double value;
        const char* text;
    };
    // Each row pairs a unit and a value with the exact text expected, so precision follows both: "
    // Hz" shows 99.5 as "99.50" but 1000 as "1000", " s" shows 0.25 as "0.250", and the percent
    // row shows 0.25 as "25.0 %" although its unit is empty.
    const Case cases[] = {
        { "Fine Tune", " ct", false, false, -7.0, "-7.0 ct" },
        { "Cutoff", " Hz", false, false, 99.5, "99.50 Hz" },
        { "Cutoff", " Hz", false, false, 1000.0, "1000 Hz" },
        { "Time", " s", false, false, 0.25, "0.250 s" },
        { "Voices", " dB", false, false, 3.0, "3 dB" },
        { "Octave", "", false, false, -1.0, "-1" },
        { "Depth", "", false, false, 0.5, "0.50" },
        { "Pulse Width", "", false, true, 0.5, "0.50" },
        { "Mix", "", true, true, 0.25, "25.0 %" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.name) + c.unit);
        // A range of -2000 to 2000 holds every row's value, from -7 to 1000, so no value is
        // clamped before it is shown.
        LaidOutControl laidOut (c.name, c.unit, c.percent, c.plain, -2000.0, 2000.0);
        laidOut.control.slider.setValue (c.value, juce::dontSendNotification);
        EXPECT_EQ (test::valueBoxText (laidOut.control.slider), c.text);
    }
}

TEST (SliderControlTest, TypedTextKeepsOnlyTheNumberAndReadsACommaAsAPoint)
{
    struct Case
    {
        bool percent;
        const char* typed;
        double value;
    };
    // Percent rows divide what is typed by 100 ("12,5 %" is 12.5, then 0.125; "-10" is -0.1).
    // Other rows drop letters ("x1.5y" is 1.5) and read a comma as a point ("7,25 Hz" is 7.25).
    // "no digits" expects 3.0, the value each row starts from.
    const Case cases[] = {
        { true, "12,5 %", 0.125 },   { true, "-10", -0.1 },      { false, "x1.5y", 1.5 },
        { false, "no digits", 3.0 }, { false, "7,25 Hz", 7.25 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.typed);
        LaidOutControl laidOut ("Amount", {}, c.percent, true, -1000.0, 1000.0);
        // Starting every row from 3.0 is what lets the "no digits" row show that unreadable text
        // leaves the value as it was.
        laidOut.control.slider.setValue (3.0, juce::dontSendNotification);
        test::typeIntoValueBox (laidOut.control.slider, c.typed);
        EXPECT_NEAR (laidOut.control.slider.getValue(), c.value, 1e-9);
    }
}

TEST (SliderControlTest, TheTooltipNamesTheUnitOnce)
{
    // The unit is trimmed of its spaces and put in parentheses after the name (" Hz " gives
    // "(Hz)"); an empty unit leaves the name alone.
    EXPECT_EQ (SliderControl ("Fine Tune", " ct", false, false).slider.getTooltip(), "Fine Tune (ct)");
    EXPECT_EQ (SliderControl ("Master Tune", " Hz ", false, false).slider.getTooltip(), "Master Tune (Hz)");
    EXPECT_EQ (SliderControl ("Pulse Width", "", false, true).slider.getTooltip(), "Pulse Width");
}

TEST (SliderControlTest, LaidOutTheKnobSitsUnderItsCaptionWithA104By24ValueBox)
{
    SliderControl control ("Level", " dB", false, false);
    // Before any bounds are set the value box is 26 px high; the layout below changes it to 24.
    EXPECT_EQ (control.slider.getTextBoxHeight(), 26);
    control.setBounds (10, 20, 120, 150);
    EXPECT_EQ (control.getLabel().getBounds(), juce::Rectangle<int> (0, 0, 120, 24));
    // The label takes the top 24 px at full width. The knob is inset 4 px on each side (120 - 8 =
    // 112) and gets the remaining height (150 - 24 = 126). The value box is 104 wide, another 8 px
    // narrower than the knob.
    EXPECT_EQ (control.slider.getBounds(), juce::Rectangle<int> (4, 24, 112, 126));
    EXPECT_EQ (control.slider.getTextBoxWidth(), 104);
    EXPECT_EQ (control.slider.getTextBoxHeight(), 24);
    EXPECT_EQ (control.slider.getTextBoxPosition(), juce::Slider::TextBoxBelow);
    EXPECT_TRUE (control.slider.isTextBoxEditable());

    // At 6 x 10 the label takes all 10 px and the knob's size comes out as 0 x 0 at (4, 10), not
    // the negative 6 - 8 width.
    control.setBounds (0, 0, 6, 10);
    EXPECT_EQ (control.getLabel().getBounds(), juce::Rectangle<int> (0, 0, 6, 10));
    EXPECT_EQ (control.slider.getBounds(), juce::Rectangle<int> (4, 10, 0, 0));
}

// A knob bound to a parameter shows and takes exactly the parameter's own text.
TEST (SliderControlTest, ABoundKnobShowsAndTakesTheParametersText)
{
    struct Case
    {
        const char* id;
        const char* typed; // null: the default as it is
        const char* text;
        float plain;
    };
    // A null typed value reads the default text as it is. "2,5 kHz" expects the parameter's own
    // parser to take the comma and the kHz, giving 2500. "abc" expects the -15 dB default to
    // remain. The percent row stores 0.2 for "20".
    const Case cases[] = {
        { "osc2FineTune", nullptr, "-7 ct", -7.0f },        { "masterTune", nullptr, "440.0 Hz", 440.0f },
        { "filterCutoff", "2,5 kHz", "2.50 kHz", 2500.0f }, { "osc2Level", "abc", "-15.0 dB", -15.0f },
        { "osc1PulseWidth", "20", "20 %", 0.2f },           { "osc2Semitone", "7", "+7 st", 7.0f },
    };

    auto processor = test::makeProcessor();
    auto& state = processor->getValueTreeState();
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        // The unit argument must not survive the binding.
        LaidOutControl laidOut ("Knob", " units", false, false, 0.0, 1.0);
        auto& knob = laidOut.control.slider;
        wrenfield::gui::configureParameterComponent (knob, c.id, 42);
        // The attachment is made after configureParameterComponent and is destroyed at the end of
        // each row, which releases the knob before the next row binds another parameter.
        juce::AudioProcessorValueTreeState::SliderAttachment attachment (state, c.id, knob);

        EXPECT_EQ (knob.getComponentID(), c.id);
        EXPECT_TRUE (knob.getWantsKeyboardFocus());
        EXPECT_EQ (knob.getExplicitFocusOrder(), 42);
        // The " units" suffix given to the control must be empty once the parameter is bound, or
        // it would be appended to the parameter's own text.
        EXPECT_TRUE (knob.getTextValueSuffix().isEmpty());

        if (c.typed != nullptr)
            test::typeIntoValueBox (knob, c.typed);
        EXPECT_EQ (test::valueBoxText (knob), c.text);
        auto* parameter = state.getParameter (c.id);
        // The tolerance grows with the value: for 2500 Hz it is 2500 x 1e-5 + 1e-4, about 0.025,
        // and for 0.2 it is about 0.0001.
        EXPECT_NEAR (parameter->convertFrom0to1 (parameter->getValue()), c.plain, std::abs (c.plain) * 1e-5f + 1e-4f);
        // Typing changed the shared processor's parameter; restoring its default keeps later rows
        // starting from a known state.
        parameter->setValueNotifyingHost (parameter->getDefaultValue());
    }
}

TEST (SliderControlTest, BindingOnlyIdentifiesButtonsAndBoxes)
{
    juce::ToggleButton button ("Enabled");
    juce::ComboBox box;
    // Binding sets the ID, focus order and keyboard focus, but the button keeps its "Enabled"
    // text, as the check on its text below confirms.
    wrenfield::gui::configureParameterComponent (button, "osc2Enabled", 12);
    wrenfield::gui::configureParameterComponent (box, "fx.position.chorus", 87);
    EXPECT_EQ (button.getComponentID(), "osc2Enabled");
    EXPECT_EQ (button.getExplicitFocusOrder(), 12);
    EXPECT_TRUE (button.getWantsKeyboardFocus());
    EXPECT_EQ (button.getButtonText(), "Enabled");
    EXPECT_EQ (box.getComponentID(), "fx.position.chorus");
    EXPECT_EQ (box.getExplicitFocusOrder(), 87);
}

TEST (SliderControlTest, PercentagePairReadsAndWritesHundredths)
{
    juce::Slider slider;
    slider.setRange (0.0, 1.0);
    slider.setValue (0.25, juce::dontSendNotification);
    wrenfield::gui::configurePercentageSlider (slider);
    // The pair scales by 100 both ways: 0.25 is written as "25.0 %", and "12,5 %" is read as 12.5
    // / 100 = 0.125.
    EXPECT_EQ (slider.getTextFromValue (0.25), "25.0 %");
    EXPECT_DOUBLE_EQ (slider.getValueFromText ("12,5 %"), 0.125);
    EXPECT_DOUBLE_EQ (slider.getValueFromText ("-10"), -0.1);
}
