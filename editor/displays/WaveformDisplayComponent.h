#pragma once

// One cycle of an oscillator's selected waveform, read from its waveform box and pulse-width knob.

#include <juce_gui_basics/juce_gui_basics.h>

namespace wrenfield::gui
{
class WaveformDisplayComponent : public juce::Component
{
public:
    // Takes over the box's onChange and the slider's onValueChange; both must outlive the display.
    WaveformDisplayComponent (juce::ComboBox& waveformBox, juce::Slider& pulseWidthSlider);
    ~WaveformDisplayComponent() override;

    void paint (juce::Graphics& g) override;

private:
    juce::ComboBox& waveformBox;
    juce::Slider& pulseWidthSlider;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WaveformDisplayComponent)
};
} // namespace wrenfield::gui
