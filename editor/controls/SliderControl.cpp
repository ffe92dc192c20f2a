/*
 * Builds a captioned knob: a caption across the top, and a ParameterKnob below it with its value
 * box underneath. The constructor picks one of three text pairs for the knob: percent, plain two
 * decimals, or unit-aware decimals from unitAwareDecimals.
 */
#include "editor/controls/SliderControl.h"

#include "editor/Palette.h"
#include "editor/controls/ControlHelpers.h"

namespace wrenfield::gui
{
namespace
{
constexpr int captionHeight = 24;
constexpr int textBoxWidth = 104;
constexpr int constructedTextBoxHeight = 26;
constexpr int laidOutTextBoxHeight = 24;
constexpr int knobInsetX = 4;

// The checks run in order, so a caption match beats the unit: "Octave" shows 0 decimals whatever
// its suffix. Hz depends on size: 440 shows "440", 87.3 shows "87.30". " s" needs the space, so "
// ms" does not match and falls through to 2.
int unitAwareDecimals (const juce::String& name, const juce::String& unitSuffix, double value)
{
    if (name == "Voices" || name == "Octave" || name == "Semitone")
        return 0;
    if (unitSuffix.contains ("dB") || unitSuffix.contains ("ct"))
        return 1;
    if (unitSuffix.contains ("Hz"))
        return std::abs (value) >= 100.0 ? 0 : 2;
    if (unitSuffix.contains (" s"))
        return 3;
    return 2;
}
} // namespace

SliderControl::SliderControl (const juce::String& name, const juce::String& unitSuffix, bool percentMode,
                              bool plainMode)
{
    styleControlLabel (label, name);
    addAndMakeVisible (label);

    slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    slider.setTextBoxStyle (juce::Slider::TextBoxBelow, false, textBoxWidth, constructedTextBoxHeight);
    slider.setTextValueSuffix (unitSuffix);
    slider.setTooltip (unitSuffix.isNotEmpty() ? name + " (" + unitSuffix.trim() + ")" : name);
    slider.setColour (juce::Slider::rotarySliderFillColourId, palette::accent);
    slider.setColour (juce::Slider::rotarySliderOutlineColourId, palette::outline);
    slider.setColour (juce::Slider::thumbColourId, palette::accentWarm);

    if (percentMode)
    {
        configurePercentageSlider (slider);
    }
    else if (plainMode)
    {
        slider.textFromValueFunction = [] (double value) { return juce::String (value, 2); };
        slider.valueFromTextFunction = parseTypedNumber;
    }
    else
    {
        // The unit shows once, as the slider's suffix.
        slider.textFromValueFunction = [name, unitSuffix] (double value)
        { return juce::String (value, unitAwareDecimals (name, unitSuffix, value)); };
        slider.valueFromTextFunction = parseTypedNumber;
    }

    addAndMakeVisible (slider);
}

SliderControl::~SliderControl() = default;

void SliderControl::resized()
{
    auto area = getLocalBounds();
    label.setBounds (area.removeFromTop (juce::jmin (captionHeight, area.getHeight())));

    // Set again at every layout with the 24 px box, replacing the 26 px given at construction.
    slider.setTextBoxStyle (juce::Slider::TextBoxBelow, false, textBoxWidth, laidOutTextBoxHeight);
    // Inset 4 px on each side. The knob keeps the full remaining height, and its value box is
    // taken from that height.
    slider.setBounds (area.getX() + knobInsetX, area.getY(), juce::jmax (0, area.getWidth() - 2 * knobInsetX),
                      area.getHeight());
}
} // namespace wrenfield::gui
