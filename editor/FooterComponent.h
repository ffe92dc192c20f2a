#pragma once

// A thin line with the product name and version along the bottom of the window. Purely drawn:
// clicks pass through to whatever lies beneath.

#include <juce_gui_basics/juce_gui_basics.h>

namespace wrenfield::gui
{
class FooterComponent : public juce::Component
{
public:
    FooterComponent();
    ~FooterComponent() override;

    void paint (juce::Graphics& g) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FooterComponent)
};
} // namespace wrenfield::gui
