#pragma once

// The first-run card over the whole window. While it shows it takes every click over the window
// and keeps the keyboard focus on its own two buttons, so nothing beneath can be used until the
// user dismisses it.

#include "editor/WrenfieldGuiPreferences.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace wrenfield::gui
{
class WelcomeOverlayComponent : public juce::Component
{
public:
    // Message thread, like everything here.
    explicit WelcomeOverlayComponent (std::shared_ptr<WrenfieldGuiPreferences> preferences);
    ~WelcomeOverlayComponent() override;

    // Shows the overlay when the preferences ask for it (first run). Called once while the editor
    // is being built, usually before its window is on screen.
    void showIfNeeded();
    // Shows it whatever the preferences say (the settings page's Show Welcome Now).
    void showNow();
    // Start Playing: remembers the choice and hides the overlay.
    void dismiss();

    // The editor calls this on every tick. While the overlay shows, the keyboard focus belongs on
    // its card: Start Playing gets it once the window is on screen (a component off screen cannot
    // take it, so a showing while the editor is built leaves it pending), and takes it back when
    // the window hands it to itself or to a control beneath. It never takes the focus from another
    // program's window, except once per showing, as a component brought to the front would.
    void holdKeyboardFocus();
    bool isFocusPending() const noexcept { return focusPending; }

    void paint (juce::Graphics& g) override;
    void resized() override;
    void parentHierarchyChanged() override;
    void visibilityChanged() override;

private:
    void onStartPlayingClicked();
    void showAndFocus();

    static constexpr int cardWidth = 700;
    static constexpr int cardHeight = 430;

    std::shared_ptr<WrenfieldGuiPreferences> preferences;

    juce::Label productLabel;
    juce::Label subtitleLabel;
    juce::Label orientationLabel;
    juce::Label hintLabel;
    juce::TextButton startPlayingButton { "Start Playing" };
    juce::ToggleButton dontShowAgainToggle { "Don't show this again" };

    // Start Playing is still to get the focus of this showing.
    bool focusPending = false;
    // Each showing may bring the window forward once, as a component brought to front would (the
    // chance is spent when the focus arrives); later attempts move the focus only inside a window
    // that has it already.
    bool mayActivateWindow = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WelcomeOverlayComponent)
};
} // namespace wrenfield::gui
