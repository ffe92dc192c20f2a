/*
 * Shared helpers for the editor's controls. They read typed numbers, style captions, tie slider
 * text to each parameter's formatting, lay out rows of equal cells, and end drag gestures that are
 * still open.
 */
#include "editor/controls/ControlHelpers.h"

#include "editor/Palette.h"
#include "editor/controls/ParameterKnob.h"
#include "engine/ParameterText.h"

namespace wrenfield::gui
{
namespace
{
constexpr int rowGap = 8;

// Depth-first over every descendant, so sliders nested inside child components are found too.
template <typename Visitor>
void forEachSliderBelow (juce::Component& component, Visitor&& visit)
{
    for (auto* child : component.getChildren())
    {
        if (auto* slider = dynamic_cast<juce::Slider*> (child))
            visit (*slider);
        forEachSliderBelow (*child, visit);
    }
}
} // namespace

double parseTypedNumber (const juce::String& text)
{
    // "1,5 dB" keeps only "1,5", which becomes "1.5" and then 1.5. Letters and spaces are dropped,
    // so "-3 %" gives -3.
    return text.retainCharacters ("0123456789.,-").replaceCharacter (',', '.').getDoubleValue();
}

// Text such as "%" or "-" has no digit, which lets callers tell it apart from a typed 0.
bool holdsANumber (const juce::String& typed) { return typed.containsAnyOf ("0123456789"); }

void styleControlLabel (juce::Label& label, const juce::String& text)
{
    label.setText (text, juce::dontSendNotification);
    label.setFont (juce::Font (16.0f, juce::Font::bold));
    label.setColour (juce::Label::textColourId, palette::text);
    label.setJustificationType (juce::Justification::centred);
}

void configurePercentageSlider (juce::Slider& slider)
{
    // 0.253 shows as "25.3 %", and typing "25,3" gives back 0.253.
    slider.textFromValueFunction = [] (double value) { return juce::String (value * 100.0, 1) + " %"; };
    slider.valueFromTextFunction = [] (const juce::String& text) { return parseTypedNumber (text) * 0.01; };
    slider.updateText();
}

void configureParameterComponent (juce::Component& component, const char* id, int focusOrder)
{
    component.setComponentID (id);
    component.setWantsKeyboardFocus (true);
    component.setExplicitFocusOrder (focusOrder);

    // For sliders, the text shown and typed goes through the parameter's own formatting and
    // parsing, keyed by the component id.
    if (auto* slider = dynamic_cast<juce::Slider*> (&component))
    {
        const juce::String parameterId (id);
        slider->setTextValueSuffix ({});
        slider->textFromValueFunction = [parameterId] (double value)
        { return formatParameterValue (parameterId, (float) value); };
        slider->valueFromTextFunction = [parameterId] (const juce::String& text)
        { return (double) parseParameterText (parameterId, text); };
        slider->updateText();
        if (auto* knob = dynamic_cast<ParameterKnob*> (slider))
            knob->setParameterId (parameterId);
    }
}

void layoutRow (juce::Rectangle<int> area, std::initializer_list<juce::Component*> components)
{
    // An empty list returns here, before count could divide by zero.
    if (components.size() == 0)
        return;

    const int count = (int) components.size();
    // With a width of 300 and 3 components the cells are (300 - 16) / 3 = 94 px, laid out as 94,
    // 8, 94, 8, 94. If the area is narrower than the gaps, the clamps shrink the cells to 0 px.
    const int cellWidth = (area.getWidth() - rowGap * (count - 1)) / count;
    for (auto* component : components)
    {
        component->setBounds (area.removeFromLeft (juce::jlimit (0, area.getWidth(), cellWidth)));
        area.removeFromLeft (juce::jmin (rowGap, area.getWidth()));
    }
}

void addAllAndMakeVisible (juce::Component& parent, std::initializer_list<juce::Component*> components)
{
    for (auto* component : components)
        parent.addAndMakeVisible (component);
}

void setAlphaForAll (std::initializer_list<juce::Component*> components, float alpha)
{
    for (auto* component : components)
        component->setAlpha (alpha);
}

void endSliderGestures (juce::Component& owner, juce::AudioProcessorValueTreeState& state)
{
    // The slider's own end arrives when it dies, after the attachment that would pass it on.
    forEachSliderBelow (owner,
                        [&state] (juce::Slider& slider)
                        {
                            // Only a slider with a thumb being dragged has an open gesture. The
                            // parameter is looked up by the slider's component id.
                            if (slider.getThumbBeingDragged() == -1)
                                return;
                            if (auto* parameter = state.getParameter (slider.getComponentID()))
                                parameter->endChangeGesture();
                        });
}
} // namespace wrenfield::gui
