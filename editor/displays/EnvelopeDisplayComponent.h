#pragma once

// The shape of an attack-decay-sustain-release envelope, drawn from its four knobs.

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <optional>

namespace wrenfield::gui
{
class EnvelopeDisplayComponent : public juce::Component
{
public:
    // Takes over the four sliders' onValueChange; they must outlive the display.
    EnvelopeDisplayComponent (juce::Slider& attack, juce::Slider& decay, juce::Slider& sustain, juce::Slider& release);
    ~EnvelopeDisplayComponent() override;

    // The owner's refresh: repaints only when the drawing would differ from the one last asked for.
    void repaintIfChanged();

    void paint (juce::Graphics& g) override;

private:
    // The values paint reads, and nothing else: the framework repaints by itself when alpha or
    // bounds change.
    struct Look
    {
        std::array<float, 4> values{}; // attack, decay, sustain, release as drawn

        bool operator== (const Look& other) const noexcept { return values == other.values; }
        bool operator!= (const Look& other) const noexcept { return ! (*this == other); }
    };

    Look currentLook() const;
    void repaintWithCurrentLook();

    juce::Slider& attackSlider;
    juce::Slider& decaySlider;
    juce::Slider& sustainSlider;
    juce::Slider& releaseSlider;
    // Kept when a repaint is asked for, not when one is painted: a paint clipped to part of the
    // display (an expose) would otherwise claim pixels it never drew.
    std::optional<Look> lookAskedFor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EnvelopeDisplayComponent)
};
} // namespace wrenfield::gui
