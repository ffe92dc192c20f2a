#pragma once

// The shape of an attack-decay-sustain-release envelope, drawn from its four knobs.

#include <juce_gui_basics/juce_gui_basics.h>

namespace wrenfield::gui
{
class EnvelopeDisplayComponent : public juce::Component
{
public:
    // Takes over the four sliders' onValueChange; they must outlive the display.
    EnvelopeDisplayComponent (juce::Slider& attack, juce::Slider& decay, juce::Slider& sustain, juce::Slider& release);
    ~EnvelopeDisplayComponent() override;

    void paint (juce::Graphics& g) override;

private:
    juce::Slider& attackSlider;
    juce::Slider& decaySlider;
    juce::Slider& sustainSlider;
    juce::Slider& releaseSlider;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EnvelopeDisplayComponent)
};
} // namespace wrenfield::gui
