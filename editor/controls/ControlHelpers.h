#pragma once

// The small steps every page and the header share: caption style, binding a widget to a parameter
// id, the row layout, adding and dimming groups, and ending a knob's drag when its owner closes.

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <initializer_list>

namespace wrenfield::gui
{
void styleControlLabel (juce::Label& label, const juce::String& text);

// Typed text of a knob without a parameter: only digits, '-', '.' and ',' count, a comma is a
// decimal point, and text without digits reads 0.
double parseTypedNumber (const juce::String& text);

// Typed text of a knob without a parameter names a value only when it holds a digit. "abc", "%"
// or an emptied box do not, and the box keeps the value it shows instead of reading 0.
bool holdsANumber (const juce::String& typed);

// The percent text pair: 0.25 reads "25.0 %", "12,5" reads 0.125.
void configurePercentageSlider (juce::Slider& slider);

// Id, keyboard focus and focus order; a slider also gets the parameter's own text functions (and a
// knob the parameter's rule for typed text). Always before the attachment is made.
void configureParameterComponent (juce::Component& component, const char* id, int focusOrder);

void layoutRow (juce::Rectangle<int> area, std::initializer_list<juce::Component*> components);
void addAllAndMakeVisible (juce::Component& parent, std::initializer_list<juce::Component*> components);
void setAlphaForAll (std::initializer_list<juce::Component*> components, float alpha);

// A knob dragged while its owner is destroyed would leave the host inside a gesture: each owner
// calls this in its destructor, before its attachments go, to end the gesture of every slider
// below `owner` that is being dragged (the parameter is found by the slider's component id).
void endSliderGestures (juce::Component& owner, juce::AudioProcessorValueTreeState& state);
} // namespace wrenfield::gui
