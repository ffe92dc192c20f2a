#include "editor/WrenfieldTooltipWindow.h"

namespace wrenfield::gui
{
WrenfieldTooltipWindow::WrenfieldTooltipWindow (juce::Component* parent) :
    juce::TooltipWindow (parent, 650), listenedTo (parent)
{
    // The base listens to the whole desktop for the clicks and wheel turns that dismiss a tip, and
    // while anything listens there the framework asks the X server where the pointer is ten times a
    // second, for as long as the window is open. Tips show only over the parent, so its own mouse
    // events are enough.
    if (parent != nullptr)
    {
        juce::Desktop::getInstance().removeGlobalMouseListener (this);
        parent->addMouseListener (this, true);
    }
}

WrenfieldTooltipWindow::~WrenfieldTooltipWindow()
{
    if (listenedTo != nullptr)
        listenedTo->removeMouseListener (this);
}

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
