/*
 * Builds the plug-in window. The constructor creates every child, wires the page tabs and settings
 * callbacks, sizes the window, and then starts a 30 Hz timer. Each tick refreshes the controls,
 * updates the meters and lets the welcome overlay take back the keyboard focus. setPage shows and
 * enables one of the four pages, and refreshControls refreshes the header, oscillator row and
 * settings page plus the shown content page. Tab pressed inside the window and Tab entering from
 * the surrounding window both use one EditorFocusTraverser built over getFocusAreas, except that
 * the welcome overlay takes entry while it shows.
 */
#include "editor/WrenfieldAudioProcessorEditor.h"

#include "editor/EditorFocusTraverser.h"
#include "editor/Palette.h"
#include "plugin/WrenfieldAudioProcessor.h"

#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

using namespace wrenfield::gui;

namespace
{
// The card's fixed size. In the standalone program the keyboard panel adds keyboardPanelHeight
// below it, making the window 1536 by 980.
constexpr int editorWidth = 1536;
constexpr int editorHeight = 900;
constexpr int keyboardPanelHeight = 80;
} // namespace

juce::MidiKeyboardState::Listener* findStandaloneKeyboardListener (WrenfieldAudioProcessor& processor)
{
    // A plug-in has no program window to search, so it returns null before the desktop is touched.
    if (processor.wrapperType != juce::AudioProcessor::wrapperType_Standalone)
        return nullptr;

    // The framework's own holder lookup is compiled only into the program's wrapper target, and it
    // would take the first program window whatever processor that window runs.
    auto& desktop = juce::Desktop::getInstance();
    // Only top-level desktop components are checked, and a window matches only if its holder owns
    // this exact processor object, so each program window's editor finds its own collector.
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* window = dynamic_cast<juce::StandaloneFilterWindow*> (desktop.getComponent (i)))
            if (auto* holder = window->getPluginHolder())
                if (holder->processor.get() == &processor)
                    return &holder->player.getMidiMessageCollector();
    return nullptr;
}

// guiPreferences is declared before settingsPage and welcomeOverlay, so it is resolved first and
// both of them receive the same non-null instance.
WrenfieldAudioProcessorEditor::WrenfieldAudioProcessorEditor (WrenfieldAudioProcessor& p,
                                                              std::shared_ptr<WrenfieldGuiPreferences> preferences,
                                                              juce::MidiKeyboardState::Listener* listener)
    : juce::AudioProcessorEditor (p),
      processor (p),
      guiPreferences (preferences != nullptr ? std::move (preferences) : WrenfieldGuiPreferences::getShared()),
      tooltipWindow (this),
      header (p),
      oscillatorRow (p),
      mainPage (p),
      modulationPage (p),
      effectsPage (p),
      settingsPage (guiPreferences),
      welcomeOverlay (guiPreferences)
{
    // Set before any child paints. The destructor clears it again before the lookAndFeel member is
    // destroyed.
    setLookAndFeel (&lookAndFeel);
    // The card's background covers every pixel: nothing beneath the window needs painting.
    setOpaque (true);
    processor.ensurePresetScanStarted();

    addAndMakeVisible (header);
    addAndMakeVisible (oscillatorRow);
    addAndMakeVisible (pageTabs);
    addAndMakeVisible (mainPage);
    // These pages start hidden; setPage below decides which one shows.
    addChildComponent (modulationPage);
    addChildComponent (effectsPage);
    addChildComponent (settingsPage);
    addAndMakeVisible (footer);

    if (processor.wrapperType == juce::AudioProcessor::wrapperType_Standalone)
    {
        // An explicit listener wins over the desktop search. Either way the panel may be built
        // with a null listener.
        keyboardListener = listener != nullptr ? listener : findStandaloneKeyboardListener (processor);
        keyboardPanel = std::make_unique<WrenfieldStandaloneKeyboardPanel> (keyboardListener);
        addAndMakeVisible (*keyboardPanel);
    }

    // Added last, the overlay lies above every other child.
    addChildComponent (welcomeOverlay);

    pageTabs.onPageSelected = [this] (Page page) { setPage (page); };
    settingsPage.onHoverHelpChanged = [this] (bool enabled) { tooltipWindow.setHoverHelpEnabled (enabled); };
    settingsPage.onShowWelcomeNow = [this]
    {
        // Keys held on the on-screen keyboard are released before the overlay starts taking every
        // click, so none stays held while the panel can't be reached.
        if (keyboardPanel != nullptr)
            keyboardPanel->allNotesOff();
        welcomeOverlay.showNow();
    };

    // The stored preference sets the starting state; later changes arrive through
    // onHoverHelpChanged.
    tooltipWindow.setHoverHelpEnabled (guiPreferences->getSnapshot().hoverHelp);
    // With the editor as the one keyboard focus container, Tab follows
    // createKeyboardFocusTraverser's order across all areas.
    setFocusContainerType (FocusContainerType::keyboardFocusContainer);
    setResizable (false, false);
    setSize (editorWidth, keyboardPanel != nullptr ? editorHeight + keyboardPanelHeight : editorHeight);
    setPage (Page::main);
    refreshControls();
    // Runs after setSize, so the overlay already covers the window. The window is usually not on
    // screen yet, so the focus stays pending until a later timer tick.
    welcomeOverlay.showIfNeeded();
    // At 30 Hz, a pending overlay focus is retried about every 33 ms.
    startTimerHz (30);
}

WrenfieldAudioProcessorEditor::WrenfieldAudioProcessorEditor (WrenfieldAudioProcessor& p)
    : WrenfieldAudioProcessorEditor (p, WrenfieldGuiPreferences::getShared(), nullptr)
{
}

WrenfieldAudioProcessorEditor::WrenfieldAudioProcessorEditor (WrenfieldAudioProcessor& p,
                                                              std::shared_ptr<WrenfieldGuiPreferences> preferences)
    : WrenfieldAudioProcessorEditor (p, std::move (preferences), nullptr)
{
}

WrenfieldAudioProcessorEditor::~WrenfieldAudioProcessorEditor()
{
    // Stopped first so no tick touches the children during teardown.
    stopTimer();
    // The panel releases its held notes while its listener still exists.
    keyboardPanel.reset();
    setLookAndFeel (nullptr);
}

void WrenfieldAudioProcessorEditor::setPage (Page page)
{
    // An out-of-range value, for example a page cast from the number 7, falls back to main instead
    // of leaving all four pages hidden.
    if (static_cast<unsigned int> (page) > static_cast<unsigned int> (Page::settings))
        page = Page::main;
    currentPage = page;

    const std::pair<juce::Component*, Page> pages[] = { { &mainPage, Page::main },
                                                        { &modulationPage, Page::modulation },
                                                        { &effectsPage, Page::effects },
                                                        { &settingsPage, Page::settings } };
    for (auto& [component, pageOfComponent] : pages)
    {
        component->setVisible (pageOfComponent == currentPage);
        // Hidden pages are also disabled. getFocusAreas relies on this to keep them out of the Tab
        // order.
        component->setEnabled (pageOfComponent == currentPage);
    }

    pageTabs.setCurrentPage (currentPage);
    refreshControls();
}

void WrenfieldAudioProcessorEditor::refreshControls()
{
    header.refresh();
    oscillatorRow.refresh();
    settingsPage.refresh();

    // The settings page was already refreshed above, so its case does nothing.
    switch (currentPage)
    {
        case Page::main: mainPage.refresh(); break;
        case Page::modulation: modulationPage.refresh(); break;
        case Page::effects: effectsPage.refresh(); break;
        case Page::settings: break;
    }
}

void WrenfieldAudioProcessorEditor::timerCallback()
{
    refreshControls();
    header.updateMeters();
    // Runs after the refresh, so a control that grabbed the focus during this tick is handed back
    // to the card.
    welcomeOverlay.holdKeyboardFocus();
}

void WrenfieldAudioProcessorEditor::paint (juce::Graphics& g)
{
    g.fillAll (palette::background);
    g.setColour (palette::panel.withAlpha (0.55f));
    g.fillRoundedRectangle (getLocalBounds().toFloat().reduced (3.0f), 8.0f);
    g.setColour (palette::outline);
    g.drawRoundedRectangle (getLocalBounds().toFloat().reduced (1.5f), 8.0f, 1.0f);
}

void WrenfieldAudioProcessorEditor::resized()
{
    // The rows stack with 6-pixel gaps: header 4 to 116, oscillator row 122 to 322, tabs 328 to
    // 368, pages 374 to 864, footer 870 to 896, all inside the 900-pixel card.
    const juce::Rectangle<int> pageArea { 8, 374, 1520, 490 };

    header.setBounds (8, 4, 1520, 112);
    oscillatorRow.setBounds (8, 122, 1520, 200);
    pageTabs.setBounds (8, 328, 1520, 40);
    footer.setBounds (8, 870, 1520, 26);
    for (auto* page : { static_cast<juce::Component*> (&mainPage), static_cast<juce::Component*> (&modulationPage),
                        static_cast<juce::Component*> (&effectsPage), static_cast<juce::Component*> (&settingsPage) })
        page->setBounds (pageArea);
    // The panel sits under the card, from y 900 to 980, across the full width.
    if (keyboardPanel != nullptr)
        keyboardPanel->setBounds (0, editorHeight, editorWidth, keyboardPanelHeight);
    // The overlay covers the keyboard panel too, so that panel also can't be clicked while the
    // overlay shows.
    welcomeOverlay.setBounds (getLocalBounds());
}

// The last entry is null when there is no keyboard panel.
std::vector<juce::Component*> WrenfieldAudioProcessorEditor::getFocusAreas()
{
    // Only the shown page is enabled, so the four pages can share the page's place in the order.
    return { &header, &oscillatorRow, &pageTabs, &mainPage, &modulationPage, &effectsPage, &settingsPage,
             &footer, keyboardPanel.get() };
}

std::unique_ptr<juce::ComponentTraverser> WrenfieldAudioProcessorEditor::createKeyboardFocusTraverser()
{
    return std::make_unique<EditorFocusTraverser> (*this, getFocusAreas());
}

bool WrenfieldAudioProcessorEditor::enterFromOutside (bool forwards)
{
    // Entry goes to the card, and it reports success only if the focus really landed inside the
    // overlay.
    if (welcomeOverlay.isShowing())
    {
        welcomeOverlay.grabKeyboardFocus();
        return welcomeOverlay.hasKeyboardFocus (true);
    }

    EditorFocusTraverser traverser (*this, getFocusAreas());
    // Asking for the neighbour of the editor itself gives its first stop going forwards, or its
    // last going backwards.
    if (auto* stop = traverser.getNeighbourWrapping (this, forwards))
    {
        stop->grabKeyboardFocus();
        return true;
    }
    return false;
}

bool WrenfieldAudioProcessorEditor::keyPressed (const juce::KeyPress& key)
{
    const auto modifiers = key.getModifiers();
    // Only plain Tab and Shift+Tab are handled; Command or Alt combinations and all other keys go
    // on to the framework.
    if (! key.isKeyCode (juce::KeyPress::tabKey) || modifiers.isCommandDown() || modifiers.isAltDown())
        return false;

    auto* focused = juce::Component::getCurrentlyFocusedComponent();
    // Focus in another window, or no focus at all, is left to the framework.
    if (focused == nullptr || (focused != this && ! isParentOf (focused)))
        return false;

    // A value box is its own focus container and would step in the framework's order: it takes
    // the window's. Other containers inside the window (the welcome overlay) keep their own.
    for (auto* c = focused->getParentComponent(); c != nullptr && c != this; c = c->getParentComponent())
        if (c->isKeyboardFocusContainer() && dynamic_cast<juce::Label*> (c) == nullptr)
            return false;

    EditorFocusTraverser traverser (*this, getFocusAreas());
    // Holding Shift reverses the direction. Returning true consumes the key so the framework does
    // not step a second time.
    if (auto* next = traverser.getNeighbourWrapping (focused, ! modifiers.isShiftDown()))
    {
        next->grabKeyboardFocus();
        return true;
    }
    return false;
}
