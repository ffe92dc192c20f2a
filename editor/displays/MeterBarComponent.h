#pragma once

// One vertical peak meter with a caption, -60..+6 dB, with a short fall-off hold.

#include <juce_gui_basics/juce_gui_basics.h>

namespace wrenfield::gui
{
class MeterBarComponent : public juce::Component
{
public:
    explicit MeterBarComponent (const juce::String& caption);
    ~MeterBarComponent() override;

    // Linear peak since the last tick; message thread. Repaints the bar only when what it shows
    // changes, so a meter at rest costs nothing.
    void setLevel (float peak);
    float getLevel() const noexcept { return level; }

    void paint (juce::Graphics& g) override;

private:
    juce::Rectangle<int> getCaptionArea() const;
    juce::Rectangle<float> getBarArea() const;

    juce::String caption;
    float level = 0.0f;
    float proportionAskedFor = 0.0f; // the lit share of the bar last asked to be painted

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MeterBarComponent)
};
} // namespace wrenfield::gui
