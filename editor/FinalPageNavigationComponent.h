#pragma once

// The four page tabs. A click reports the page; the editor decides and answers with setCurrentPage.

#include "editor/Page.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>

namespace wrenfield::gui
{
// Message thread only.
class FinalPageNavigationComponent : public juce::Component
{
public:
    FinalPageNavigationComponent();
    ~FinalPageNavigationComponent() override;

    // Called with the tab's page on every click, also on the tab already lit.
    std::function<void (Page)> onPageSelected;

    // Lights the tab of `page` without notification.
    void setCurrentPage (Page page);

    void resized() override;

    juce::TextButton& getTab (Page page) noexcept { return tabs[(size_t) page]; }

private:
    void onTabClicked (Page page);

    std::array<juce::TextButton, 4> tabs;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FinalPageNavigationComponent)
};
} // namespace wrenfield::gui
