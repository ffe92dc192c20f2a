#pragma once

// The editor's tooltip window, with the hover-help switch of the preferences. It hears the clicks
// that dismiss a tip from its parent alone, so an open window costs no pointer polling.

#include <juce_gui_basics/juce_gui_basics.h>

namespace wrenfield::gui
{
class WrenfieldTooltipWindow : public juce::TooltipWindow
{
public:
    explicit WrenfieldTooltipWindow (juce::Component* parent);
    ~WrenfieldTooltipWindow() override;

    // Off also hides a tip that is showing.
    void setHoverHelpEnabled (bool enabled);
    bool isHoverHelpEnabled() const noexcept { return hoverHelpEnabled; }

    juce::String getTipFor (juce::Component& component) override;

private:
    bool hoverHelpEnabled = true;
    juce::Component::SafePointer<juce::Component> listenedTo;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WrenfieldTooltipWindow)
};
} // namespace wrenfield::gui
