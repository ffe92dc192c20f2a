#pragma once

// The global LFO and its three modulation amounts.


#include <juce_gui_basics/juce_gui_basics.h>

class WrenfieldAudioProcessor;

namespace wrenfield::gui
{
class ModulationPageComponent : public juce::Component
{
public:
    explicit ModulationPageComponent (WrenfieldAudioProcessor& processor);
    ~ModulationPageComponent() override;

    // Every editor tick while the page is shown.
    void refresh();

    void resized() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ModulationPageComponent)
};
} // namespace wrenfield::gui
