#pragma once

// The effects rack: chorus, delay and reverb rows, their order and the rack's randomise and lock.


#include <juce_gui_basics/juce_gui_basics.h>

class WrenfieldAudioProcessor;

namespace wrenfield::gui
{
class EffectsPageComponent : public juce::Component
{
public:
    explicit EffectsPageComponent (WrenfieldAudioProcessor& processor);
    ~EffectsPageComponent() override;

    // Every editor tick while the page is shown.
    void refresh();

    void resized() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EffectsPageComponent)
};
} // namespace wrenfield::gui
