#pragma once

// The plug-in window: a fixed-size card that owns every component of the interface, routes their
// callbacks and refreshes them from the processor 30 times a second.

#include "editor/FinalPageNavigationComponent.h"
#include "editor/FooterComponent.h"
#include "editor/OscillatorRowComponent.h"
#include "editor/OuterWindowTabKeys.h"
#include "editor/Page.h"
#include "editor/WelcomeOverlayComponent.h"
#include "editor/WrenfieldGuiPreferences.h"
#include "editor/WrenfieldLookAndFeel.h"
#include "editor/WrenfieldStandaloneKeyboardPanel.h"
#include "editor/WrenfieldTooltipWindow.h"
#include "editor/header/HeaderComponent.h"
#include "editor/pages/EffectsPageComponent.h"
#include "editor/pages/MainPageComponent.h"
#include "editor/pages/ModulationPageComponent.h"
#include "editor/pages/SettingsPageComponent.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_audio_utils/juce_audio_utils.h>

class WrenfieldAudioProcessor;

class WrenfieldAudioProcessorEditor : public juce::AudioProcessorEditor, public juce::Timer
{
public:
    // Message thread. Null preferences mean the process-wide instance; a null listener makes the
    // standalone program look for its own MIDI input.
    WrenfieldAudioProcessorEditor (WrenfieldAudioProcessor& processor,
                                   std::shared_ptr<wrenfield::gui::WrenfieldGuiPreferences> preferences,
                                   juce::MidiKeyboardState::Listener* keyboardListener);
    explicit WrenfieldAudioProcessorEditor (WrenfieldAudioProcessor& processor);
    WrenfieldAudioProcessorEditor (WrenfieldAudioProcessor& processor,
                                   std::shared_ptr<wrenfield::gui::WrenfieldGuiPreferences> preferences);
    ~WrenfieldAudioProcessorEditor() override;

    void setPage (wrenfield::gui::Page page);
    wrenfield::gui::Page getCurrentPage() const noexcept { return currentPage; }
    void refreshControls();

    void paint (juce::Graphics& g) override;
    void resized() override;

    // The window is one keyboard focus container with one Tab order across all of its areas.
    std::unique_ptr<juce::ComponentTraverser> createKeyboardFocusTraverser() override;
    bool keyPressed (const juce::KeyPress& key) override;

    // For tests and the host glue: the children by role.
    wrenfield::gui::HeaderComponent& getHeader() noexcept { return header; }
    wrenfield::gui::OscillatorRowComponent& getOscillatorRow() noexcept { return oscillatorRow; }
    wrenfield::gui::FinalPageNavigationComponent& getPageTabs() noexcept { return pageTabs; }
    wrenfield::gui::MainPageComponent& getMainPage() noexcept { return mainPage; }
    wrenfield::gui::ModulationPageComponent& getModulationPage() noexcept { return modulationPage; }
    wrenfield::gui::EffectsPageComponent& getEffectsPage() noexcept { return effectsPage; }
    wrenfield::gui::SettingsPageComponent& getSettingsPage() noexcept { return settingsPage; }
    wrenfield::gui::FooterComponent& getFooter() noexcept { return footer; }
    wrenfield::gui::WelcomeOverlayComponent& getWelcomeOverlay() noexcept { return welcomeOverlay; }
    wrenfield::gui::WrenfieldStandaloneKeyboardPanel* getKeyboardPanel() noexcept { return keyboardPanel.get(); }
    wrenfield::gui::WrenfieldTooltipWindow& getTooltipWindow() noexcept { return tooltipWindow; }
    wrenfield::gui::WrenfieldLookAndFeel& getWrenfieldLookAndFeel() noexcept { return lookAndFeel; }
    // Where the on-screen keyboard's notes go (null without a panel, or when none was found).
    juce::MidiKeyboardState::Listener* getKeyboardListener() const noexcept { return keyboardListener; }

    // The 30 Hz refresh, public so tests can step it.
    void timerCallback() override;

private:
    std::vector<juce::Component*> getFocusAreas();
    // Tab from the window around the editor: its first stop (or last, going back), or the welcome
    // card while that shows.
    bool enterFromOutside (bool forwards);

    WrenfieldAudioProcessor& processor;
    wrenfield::gui::WrenfieldLookAndFeel lookAndFeel;
    std::shared_ptr<wrenfield::gui::WrenfieldGuiPreferences> guiPreferences;
    wrenfield::gui::WrenfieldTooltipWindow tooltipWindow;
    wrenfield::gui::HeaderComponent header;
    wrenfield::gui::OscillatorRowComponent oscillatorRow;
    wrenfield::gui::FinalPageNavigationComponent pageTabs;
    wrenfield::gui::MainPageComponent mainPage;
    wrenfield::gui::ModulationPageComponent modulationPage;
    wrenfield::gui::EffectsPageComponent effectsPage;
    wrenfield::gui::SettingsPageComponent settingsPage;
    wrenfield::gui::FooterComponent footer;
    wrenfield::gui::WelcomeOverlayComponent welcomeOverlay;
    std::unique_ptr<wrenfield::gui::WrenfieldStandaloneKeyboardPanel> keyboardPanel;
    wrenfield::gui::Page currentPage = wrenfield::gui::Page::main;
    juce::MidiKeyboardState::Listener* keyboardListener = nullptr;
    wrenfield::gui::OuterWindowTabKeys outerWindowTabKeys { *this, [this] (bool forwards)
                                                            { return enterFromOutside (forwards); } };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WrenfieldAudioProcessorEditor)
};

// The standalone program's MIDI input for this processor's window, or null (always in the plug-in):
// the MIDI collector of the program window on the desktop whose player runs this very processor.
juce::MidiKeyboardState::Listener* findStandaloneKeyboardListener (WrenfieldAudioProcessor& processor);
