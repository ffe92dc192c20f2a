#pragma once

// The editor's tooltip window, with the hover-help switch of the preferences. It hears the clicks
// that dismiss a tip from its parent alone, not from the whole desktop: while anything listens
// there, the framework asks the X server where the pointer is ten times a second, so an open window
// asked 18 times a second and now asks 8. Those 8 are the base class's own: its 123 ms timer looks
// for the component under the pointer at every tick, as long as the window is open.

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
