#include "editor/controls/ControlHelpers.h"

namespace wrenfield::gui
{
void styleControlLabel (juce::Label&, const juce::String&) {}
void configurePercentageSlider (juce::Slider&) {}
void configureParameterComponent (juce::Component&, const char*, int) {}
void layoutRow (juce::Rectangle<int>, std::initializer_list<juce::Component*>) {}
void addAllAndMakeVisible (juce::Component&, std::initializer_list<juce::Component*>) {}
void setAlphaForAll (std::initializer_list<juce::Component*>, float) {}
void endSliderGestures (juce::Component&, juce::AudioProcessorValueTreeState&) {}
} // namespace wrenfield::gui
