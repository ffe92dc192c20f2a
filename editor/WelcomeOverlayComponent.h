#pragma once

// The first-run card over the whole window; it blocks the window until dismissed.

#include "editor/WrenfieldGuiPreferences.h"
#include <juce_gui_basics/juce_gui_basics.h>

class WrenfieldAudioProcessor;

namespace wrenfield::gui
{
class WelcomeOverlayComponent : public juce::Component
{
public:
    explicit WelcomeOverlayComponent (std::shared_ptr<WrenfieldGuiPreferences> preferences);
    ~WelcomeOverlayComponent() override;

    // Shows the overlay when the preferences ask for it (first run); message thread.
    void showIfNeeded();
    // Shows it whatever the preferences say (the settings page's Show Welcome Now).
    void showNow();

    void resized() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WelcomeOverlayComponent)
};
} // namespace wrenfield::gui
