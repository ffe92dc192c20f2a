#pragma once

// A thin line with the product name and version along the bottom of the window.


#include <juce_gui_basics/juce_gui_basics.h>

class WrenfieldAudioProcessor;

namespace wrenfield::gui
{
class FooterComponent : public juce::Component
{
public:
    FooterComponent();
    ~FooterComponent() override;

    void resized() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FooterComponent)
};
} // namespace wrenfield::gui
