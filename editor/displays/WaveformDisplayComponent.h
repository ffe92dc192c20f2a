#pragma once

// One cycle of an oscillator's selected waveform, read from its waveform box and pulse-width knob.

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

namespace wrenfield::gui
{
class WaveformDisplayComponent : public juce::Component
{
public:
    // Takes over the box's onChange and the slider's onValueChange; both must outlive the display.
    WaveformDisplayComponent (juce::ComboBox& waveformBox, juce::Slider& pulseWidthSlider);
    ~WaveformDisplayComponent() override;

    // The owner's refresh: repaints only when the drawing would differ from the one last asked for.
    void repaintIfChanged();

    void paint (juce::Graphics& g) override;

private:
    // The values paint reads, and nothing else: the framework repaints by itself when alpha or
    // bounds change.
    struct Look
    {
        int shape = 0;
        float pulseWidth = 0.0f;

        bool operator== (const Look& other) const noexcept
        {
            return shape == other.shape && pulseWidth == other.pulseWidth;
        }
        bool operator!= (const Look& other) const noexcept { return ! (*this == other); }
    };

    Look currentLook() const;
    void repaintWithCurrentLook();

    juce::ComboBox& waveformBox;
    juce::Slider& pulseWidthSlider;
    // Kept when a repaint is asked for, not when one is painted: a paint clipped to part of the
    // display (an expose) would otherwise claim pixels it never drew.
    std::optional<Look> lookAskedFor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WaveformDisplayComponent)
};
} // namespace wrenfield::gui
