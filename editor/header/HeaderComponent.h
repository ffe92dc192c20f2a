#pragma once

// The bar above everything: preset browsing and management, randomise and undo, master tune, output gain and the output meter.


#include <juce_gui_basics/juce_gui_basics.h>

class WrenfieldAudioProcessor;

namespace wrenfield::gui
{
class HeaderComponent : public juce::Component
{
public:
    explicit HeaderComponent (WrenfieldAudioProcessor& processor);
    ~HeaderComponent() override;

    // Every editor tick: preset label and list, button states, knob dimming.
    void refresh();
    // Every editor tick: consumes the processor's output peaks into the meter.
    void updateMeters();

    void resized() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HeaderComponent)
};
} // namespace wrenfield::gui
