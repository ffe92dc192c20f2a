#include "editor/WrenfieldTooltipWindow.h"

namespace wrenfield::gui
{
WrenfieldTooltipWindow::WrenfieldTooltipWindow (juce::Component* parent) : juce::TooltipWindow (parent, 650) {}
WrenfieldTooltipWindow::~WrenfieldTooltipWindow() = default;

void WrenfieldTooltipWindow::setHoverHelpEnabled (bool enabled)
{
    hoverHelpEnabled = enabled;
    if (! enabled)
        hideTip();
}

juce::String WrenfieldTooltipWindow::getTipFor (juce::Component& component)
{
    return hoverHelpEnabled ? juce::TooltipWindow::getTipFor (component) : juce::String();
}
} // namespace wrenfield::gui
