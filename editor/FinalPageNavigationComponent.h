#pragma once

// The four page tabs. A click reports the page; the editor decides and answers with setCurrentPage.

#include "editor/Page.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace wrenfield::gui
{
class FinalPageNavigationComponent : public juce::Component
{
public:
    FinalPageNavigationComponent();
    ~FinalPageNavigationComponent() override;

    std::function<void (Page)> onPageSelected;

    // Lights the tab of `page` without notification.
    void setCurrentPage (Page page);

    void resized() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FinalPageNavigationComponent)
};
} // namespace wrenfield::gui
