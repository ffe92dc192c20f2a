#pragma once

// The SETTINGS page: the two interface preferences with a button that shows the welcome screen at
// once, and an About panel. It reads and writes the process-wide preferences, so a change made in
// another window of the process shows here at the next refresh.

#include "editor/WrenfieldGuiPreferences.h"

#include <functional>
#include <juce_gui_basics/juce_gui_basics.h>

namespace wrenfield::gui
{
class SettingsPageComponent : public juce::Component
{
public:
    // Message thread, like everything here.
    explicit SettingsPageComponent (std::shared_ptr<WrenfieldGuiPreferences> preferences);
    ~SettingsPageComponent() override;

    // Every editor tick: the switches follow the shared preferences, without notification.
    void refresh();

    // After the Hover Help switch was stored, with its new state.
    std::function<void (bool)> onHoverHelpChanged;
    // After Show Welcome Now has asked the preferences for the welcome screen.
    std::function<void()> onShowWelcomeNow;

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    // The framework's link draws no mark when it has the keyboard focus.
    class WebsiteLink : public juce::HyperlinkButton
    {
    public:
        using juce::HyperlinkButton::HyperlinkButton;
        void paintButton (juce::Graphics& g, bool highlighted, bool down) override;
    };

    void onHoverHelpToggled();
    void onWelcomeScreenToggled();
    void onShowWelcomeNowClicked();

    std::shared_ptr<WrenfieldGuiPreferences> preferences;

    juce::GroupComponent preferencesPanel { "settings.preferences.panel", "PREFERENCES" };
    juce::ToggleButton hoverHelpToggle { "Hover Help" };
    juce::ToggleButton welcomeScreenToggle { "Welcome Screen" };
    juce::TextButton showWelcomeNowButton { "Show Welcome Now" };

    juce::GroupComponent aboutPanel { "settings.about.panel", "ABOUT" };
    juce::Label productLabel;
    juce::Label versionLabel;
    juce::Label formatsLabel;
    juce::Label platformLabel;
    juce::Label frameworkLabel;
    juce::Label descriptionLabel;
    WebsiteLink websiteLink;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SettingsPageComponent)
};
} // namespace wrenfield::gui
