#pragma once

// The always-visible strip with both oscillators' controls and waveform displays.


#include <juce_gui_basics/juce_gui_basics.h>

class WrenfieldAudioProcessor;

namespace wrenfield::gui
{
class OscillatorRowComponent : public juce::Component
{
public:
    explicit OscillatorRowComponent (WrenfieldAudioProcessor& processor);
    ~OscillatorRowComponent() override;

    // Every editor tick, whatever page is shown.
    void refresh();

    void resized() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OscillatorRowComponent)
};
} // namespace wrenfield::gui
