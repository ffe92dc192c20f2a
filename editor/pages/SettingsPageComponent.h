#pragma once

// The preferences switches and the About panel.

#include "editor/WrenfieldGuiPreferences.h"
#include <functional>
#include <juce_gui_basics/juce_gui_basics.h>

class WrenfieldAudioProcessor;

namespace wrenfield::gui
{
class SettingsPageComponent : public juce::Component
{
public:
    explicit SettingsPageComponent (std::shared_ptr<WrenfieldGuiPreferences> preferences);
    ~SettingsPageComponent() override;

    // Every editor tick: the switches follow the shared preferences, without notification.
    void refresh();

    std::function<void (bool)> onHoverHelpChanged;
    std::function<void()> onShowWelcomeNow;

    void resized() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SettingsPageComponent)
};
} // namespace wrenfield::gui
