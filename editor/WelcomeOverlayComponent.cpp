/*
 * Draws a dimming overlay with a centred welcome card that holds labels and two buttons. The
 * overlay is a keyboard focus container, so Tab stays on the card. `showIfNeeded` asks the
 * preferences whether to appear; `showAndFocus` resets the card and tries to give the Start button
 * keyboard focus. Because the window may not be on screen yet, `holdKeyboardFocus` runs again on
 * each hierarchy or visibility change until the grab succeeds. `dismiss` stores the user's choice
 * in the preferences and hides the overlay.
 */
#include "editor/WelcomeOverlayComponent.h"

#include "editor/Palette.h"

namespace wrenfield::gui
{
namespace
{
struct ButtonText
{
    const char* componentId;
    const char* tooltip;
    int focusOrder;
};

// Focus orders 1 and 2 put the Start button first and the toggle second within the card.
constexpr ButtonText startPlayingText { "welcome.continue", "Close the welcome screen and start using Wrenfield.", 1 };
constexpr ButtonText dontShowAgainText { "welcome.dontShowAgain",
                                         "Disable the welcome screen until it is enabled in Settings.", 2 };

void configureButton (juce::Button& button, const ButtonText& text)
{
    button.setComponentID (text.componentId);
    button.setTooltip (text.tooltip);
    button.setWantsKeyboardFocus (true);
    button.setExplicitFocusOrder (text.focusOrder);
}

void configureLabel (juce::Label& label, const char* componentId, const juce::String& text, juce::Colour colour)
{
    label.setComponentID (componentId);
    label.setText (text, juce::dontSendNotification);
    label.setColour (juce::Label::textColourId, colour);
    label.setJustificationType (juce::Justification::centred);
}
} // namespace

WelcomeOverlayComponent::WelcomeOverlayComponent (std::shared_ptr<WrenfieldGuiPreferences> guiPreferences)
    : preferences (std::move (guiPreferences))
{
    // Every later use dereferences `preferences` without a check.
    jassert (preferences != nullptr);
    setComponentID ("welcome.overlay");
    setAlwaysOnTop (true);
    // Tab and Shift-Tab cycle the card's two buttons instead of reaching the hidden window beneath.
    setFocusContainerType (FocusContainerType::keyboardFocusContainer);

    configureLabel (productLabel, "welcome.product", "Briarnook Synth", palette::accent);
    productLabel.setFont (juce::Font (27.0f, juce::Font::bold));
    configureLabel (subtitleLabel, "welcome.subtitle", "A compact pluck synthesizer for deep, emotional house sounds.",
                    palette::text);
    configureLabel (orientationLabel, "welcome.orientation",
                    "Start with a Factory Preset\nShape the sound on MAIN\nAdd movement and space with MODULATION and FX",
                    palette::text);
    configureLabel (hintLabel, "welcome.hint", "Hover over controls for help", palette::brand);

    configureButton (startPlayingButton, startPlayingText);
    startPlayingButton.onClick = [this] { onStartPlayingClicked(); };
    configureButton (dontShowAgainToggle, dontShowAgainText);

    for (auto* c : std::initializer_list<juce::Component*> { &productLabel, &subtitleLabel, &orientationLabel, &hintLabel,
                                                             &startPlayingButton, &dontShowAgainToggle })
        addAndMakeVisible (c);
}

WelcomeOverlayComponent::~WelcomeOverlayComponent() = default;

void WelcomeOverlayComponent::showIfNeeded()
{
    if (! preferences->shouldShowWelcome())
    {
        setVisible (false);
        return;
    }
    showAndFocus();
}

void WelcomeOverlayComponent::showNow() { showAndFocus(); }

void WelcomeOverlayComponent::showAndFocus()
{
    // Cleared so that a tick left over from an earlier showing does not carry into this one.
    dontShowAgainToggle.setToggleState (false, juce::dontSendNotification);
    focusPending = true;
    mayActivateWindow = true;
    setVisible (true);
    // Brings the overlay in front of its siblings without taking focus; focus is handled next.
    toFront (false);
    holdKeyboardFocus();
}

void WelcomeOverlayComponent::dismiss()
{
    // Ticked means the welcome is disabled; unticked means it is only marked as seen.
    if (dontShowAgainToggle.getToggleState())
        preferences->setWelcomeEnabled (false);
    else
        preferences->markWelcomeSeen();
    focusPending = false;
    // Hiding also triggers `visibilityChanged`.
    setVisible (false);
}

void WelcomeOverlayComponent::onStartPlayingClicked() { dismiss(); }

void WelcomeOverlayComponent::holdKeyboardFocus()
{
    // Returns with the flags untouched, so a later hierarchy or visibility change can retry.
    if (! isShowing())
        return;
    if (hasKeyboardFocus (true))
    {
        focusPending = false;
        mayActivateWindow = false;
        return;
    }

    auto* focused = getCurrentlyFocusedComponent();
    auto* editor = getParentComponent();
    // True when nothing has focus, when an ancestor of the overlay has it, or when something else
    // inside the editor has it.
    const bool strayedBeneath = focused == nullptr || focused->isParentOf (this)
                                || (editor != nullptr && editor->isParentOf (focused));
    // Focus elsewhere in the program (the standalone window's own menu button) stays there.
    if (! strayedBeneath && ! focusPending)
        return;

    auto* peer = getPeer();
    const bool windowHasFocus = peer != nullptr && peer->isFocused();
    // Without window focus, the overlay takes focus only while its one chance to activate the
    // window is unspent.
    if (! windowHasFocus && ! mayActivateWindow)
        return;
    // A host may build and attach the editor before it shows the window that embeds it; a grab
    // while that window is not yet on screen does nothing, so only one that took spends the chance.
    startPlayingButton.grabKeyboardFocus();
    // The flags are cleared only after a grab that actually landed.
    if (hasKeyboardFocus (true))
    {
        focusPending = false;
        mayActivateWindow = false;
    }
}

// Retries the focus grab once the overlay is attached to a window.
void WelcomeOverlayComponent::parentHierarchyChanged() { holdKeyboardFocus(); }

// Showing retries the grab; hiding drops any pending grab.
void WelcomeOverlayComponent::visibilityChanged()
{
    if (isVisible())
        holdKeyboardFocus();
    else
        focusPending = false;
}

void WelcomeOverlayComponent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black.withAlpha (0.72f));

    const auto bounds = getLocalBounds().toFloat();
    // The card is offset by half the spare space on each axis. When the overlay is smaller than
    // the card, the offset is negative and the card extends past the edges.
    const juce::Rectangle<float> card (bounds.getX() + (bounds.getWidth() - (float) cardWidth) * 0.5f,
                                       bounds.getY() + (bounds.getHeight() - (float) cardHeight) * 0.5f,
                                       (float) cardWidth, (float) cardHeight);
    g.setColour (palette::panelRaised);
    g.fillRoundedRectangle (card, 10.0f);
    g.setColour (palette::accentDim);
    g.drawRoundedRectangle (card, 10.0f, 1.5f);
}

void WelcomeOverlayComponent::resized()
{
    // Uses the same centring as `paint`, in integers, so the children line up with the card to
    // within a pixel.
    const auto origin = getLocalBounds().getPosition()
                        + juce::Point<int> ((getWidth() - cardWidth) / 2, (getHeight() - cardHeight) / 2);
    const auto place = [origin] (juce::Component& c, int x, int y, int w, int h)
    { c.setBounds (juce::Rectangle<int> (x, y, w, h) + origin); };

    // The coordinates are relative to the card's top-left corner.
    place (productLabel, 44, 26, 612, 42);
    place (subtitleLabel, 44, 68, 612, 38);
    place (orientationLabel, 44, 114, 612, 90);
    place (hintLabel, 44, 210, 612, 26);
    place (dontShowAgainToggle, 245, 244, 210, 32);
    place (startPlayingButton, 260, 286, 180, 42);
}
} // namespace wrenfield::gui
