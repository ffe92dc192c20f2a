#pragma once

// Filter, both envelopes, unison, transient and noise.


#include <juce_gui_basics/juce_gui_basics.h>

class WrenfieldAudioProcessor;

namespace wrenfield::gui
{
class MainPageComponent : public juce::Component
{
public:
    explicit MainPageComponent (WrenfieldAudioProcessor& processor);
    ~MainPageComponent() override;

    // Every editor tick while the page is shown.
    void refresh();

    void resized() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainPageComponent)
};
} // namespace wrenfield::gui
