/*
 * Builds the SETTINGS page. The preferences panel's two toggles and button read and write the
 * shared preferences object; the about panel shows fixed labels and a link button. refresh copies
 * the preferences snapshot into the toggles without notification, so showing a stored value never
 * runs their onClick handlers back into the preferences. The toggle handlers store the new state
 * first, then call the optional callbacks. WebsiteLink draws the standard link shifted right, then
 * adds a focus ring cut to the text's width.
 */
#include "editor/pages/SettingsPageComponent.h"

#include "editor/Palette.h"
#include "editor/WrenfieldLookAndFeel.h"

namespace wrenfield::gui
{
namespace
{
// Target of the about panel's link button.
constexpr const char* websiteUrl = "https://www.orbisant.com";
// Shift of the link text to the right, also used to widen its focus ring at both ends.
constexpr int linkTextInset = 4;

// Used both to set the link's font and to measure its text for the focus ring, so the two stay the
// same size.
juce::Font linkFont() { return juce::Font (14.0f); }

// Chosen at compile time; any build that is neither Linux nor macOS shows the Windows text.
const char* platformText()
{
#if JUCE_LINUX
    return "Platform: 64-bit Linux";
#elif JUCE_MAC
    return "Platform: 64-bit macOS";
#else
    return "Platform: 64-bit Windows";
#endif
}

// Id, tooltip and explicit focus order for one focusable control.
struct FocusableText
{
    const char* componentId;
    const char* tooltip;
    int focusOrder;
};

// Focus orders 1 to 4 run down the preferences panel and end on the link.
constexpr FocusableText hoverHelpText { "settings.hoverHelp",
                                        "Show short descriptions when the pointer rests on a control.", 1 };
constexpr FocusableText welcomeScreenText { "settings.showWelcome",
                                            "Show the welcome screen the next time the editor opens.", 2 };
constexpr FocusableText showWelcomeNowText { "settings.showWelcomeNow", "Open the welcome guide now.", 3 };
constexpr FocusableText websiteText { "settings.about.website", "Open the Orbisant website in the default browser", 4 };

// Makes each button reachable by keyboard and places it in the explicit focus order.
void configureFocusable (juce::Button& button, const FocusableText& text)
{
    button.setComponentID (text.componentId);
    button.setTooltip (text.tooltip);
    button.setWantsKeyboardFocus (true);
    button.setExplicitFocusOrder (text.focusOrder);
}

// The text is set without notification, and may be squeezed to 82% of its width before it is cut
// short.
void configureAboutLabel (juce::Label& label, const char* componentId, const juce::String& text)
{
    label.setComponentID (componentId);
    label.setText (text, juce::dontSendNotification);
    label.setColour (juce::Label::textColourId, palette::text);
    label.setJustificationType (juce::Justification::centredLeft);
    label.setMinimumHorizontalScale (0.82f);
}
} // namespace

// The preferences object is shared with the rest of the process; it must not be null, which
// jassert checks only in debug builds.
SettingsPageComponent::SettingsPageComponent (std::shared_ptr<WrenfieldGuiPreferences> guiPreferences)
    : preferences (std::move (guiPreferences)),
      websiteLink ("www.orbisant.com", juce::URL (websiteUrl))
{
    jassert (preferences != nullptr);
    setComponentID ("page.settings.content");

    addAndMakeVisible (preferencesPanel);
    addAndMakeVisible (aboutPanel);
    // These three become children of the preferences group, so resized places them in its
    // coordinates.
    for (auto* c : std::initializer_list<juce::Component*> { &hoverHelpToggle, &welcomeScreenToggle, &showWelcomeNowButton })
        preferencesPanel.addAndMakeVisible (c);
    for (auto* c : std::initializer_list<juce::Component*> { &productLabel, &versionLabel, &formatsLabel, &platformLabel,
                                                             &frameworkLabel, &descriptionLabel, &websiteLink })
        aboutPanel.addAndMakeVisible (c);

    configureFocusable (hoverHelpToggle, hoverHelpText);
    configureFocusable (welcomeScreenToggle, welcomeScreenText);
    configureFocusable (showWelcomeNowButton, showWelcomeNowText);
    configureFocusable (websiteLink, websiteText);

    configureAboutLabel (productLabel, "settings.about.product", "Briarnook Synth");
    configureAboutLabel (versionLabel, "settings.about.version", "Version 0.13.0");
    configureAboutLabel (formatsLabel, "settings.about.formats", "Formats: VST3 / Standalone");
    configureAboutLabel (platformLabel, "settings.about.platform", platformText());
    configureAboutLabel (frameworkLabel, "settings.about.juce", "Built with JUCE");
    configureAboutLabel (descriptionLabel, "settings.about.description",
                         "A focused pluck synthesizer designed for deep, warm and emotional electronic music.");
    // Set after configureAboutLabel, overriding its default colour for the title and the
    // description.
    productLabel.setFont (juce::Font (22.0f, juce::Font::bold));
    productLabel.setColour (juce::Label::textColourId, palette::accent);
    descriptionLabel.setColour (juce::Label::textColourId, palette::textMuted);

    websiteLink.setColour (juce::HyperlinkButton::textColourId, palette::brand);
    websiteLink.setFont (linkFont(), false, juce::Justification::centredLeft);

    // Wired after the focus setup. Each lambda captures this, which stays valid because the
    // buttons are members destroyed with the page.
    hoverHelpToggle.onClick = [this] { onHoverHelpToggled(); };
    welcomeScreenToggle.onClick = [this] { onWelcomeScreenToggled(); };
    showWelcomeNowButton.onClick = [this] { onShowWelcomeNowClicked(); };

    // Sets the two toggles from the stored preferences before the page is first shown.
    refresh();
}

SettingsPageComponent::~SettingsPageComponent() = default;

// Reads one snapshot so both toggles come from the same moment of the shared preferences.
void SettingsPageComponent::refresh()
{
    const auto snapshot = preferences->getSnapshot();
    hoverHelpToggle.setToggleState (snapshot.hoverHelp, juce::dontSendNotification);
    welcomeScreenToggle.setToggleState (snapshot.welcomeEnabled, juce::dontSendNotification);
}

// Stores the new state first, so a callback that reads the preferences already sees it.
void SettingsPageComponent::onHoverHelpToggled()
{
    const bool enabled = hoverHelpToggle.getToggleState();
    preferences->setHoverHelpEnabled (enabled);
    if (onHoverHelpChanged)
        onHoverHelpChanged (enabled);
}

// No callback here; other windows pick up the change at their next refresh.
void SettingsPageComponent::onWelcomeScreenToggled()
{
    preferences->setWelcomeEnabled (welcomeScreenToggle.getToggleState());
}

// The page refreshes after the request, so its switches show whatever the preferences hold then,
// before the callback runs.
void SettingsPageComponent::onShowWelcomeNowClicked()
{
    preferences->requestWelcome();
    refresh();
    if (onShowWelcomeNow)
        onShowWelcomeNow();
}

// Draws the framework's link, then adds a focus ring of its own when the link has the keyboard
// focus.
void SettingsPageComponent::WebsiteLink::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    // Set in like the labels' text above it, so the focus ring clears the first letter.
    {
        // The saved state restores the origin when the scope ends, so the focus ring below is
        // drawn unshifted.
        const juce::Graphics::ScopedSaveState unshifted (g);
        g.setOrigin ({ linkTextInset, 0 });
        juce::HyperlinkButton::paintButton (g, highlighted, down);
    }

    // The true argument also counts focus held by a child component.
    if (hasKeyboardFocus (true))
    {
        // The ring is as wide as the text plus one inset at each side, capped by the bounds. For
        // example, 220 px bounds and 120 px text give a 128 px ring inside a 217 px limit.
        const float textWidth = linkFont().getStringWidthFloat (getButtonText());
        const auto ring = getLocalBounds().toFloat().reduced (1.5f);
        drawFocusRing (g, ring.withWidth (juce::jmin (ring.getWidth(), textWidth + 2.0f * (float) linkTextInset)), 1.2f);
    }
}

// A faint rounded backdrop behind both panels.
void SettingsPageComponent::paint (juce::Graphics& g)
{
    g.setColour (palette::panel.withAlpha (0.35f));
    g.fillRoundedRectangle (getLocalBounds().toFloat(), 6.0f);
}

void SettingsPageComponent::resized()
{
    constexpr int workMarginX = 48, workMarginY = 38, panelGap = 24;
    constexpr int preferencesMarginX = 28, preferencesMarginY = 38;
    constexpr int switchHeight = 44, switchGap = 12, showNowHeight = 38, showNowMaxWidth = 180;
    constexpr int aboutMarginX = 28, aboutMarginY = 36;
    constexpr int productHeight = 32, versionHeight = 26, versionGap = 5, factHeight = 24, factsGap = 10;
    constexpr int descriptionHeight = 48, linkGap = 60, linkHeight = 28, linkMaxWidth = 220;

    auto work = getLocalBounds().reduced (workMarginX, workMarginY);
    // Each panel gets half the work area minus half the gap. For example, an 800 px page leaves
    // 704 px of work, split into 340 + 24 + 340.
    preferencesPanel.setBounds (work.removeFromLeft (juce::jmax (0, work.getWidth() / 2 - panelGap / 2)));
    work.removeFromLeft (panelGap);
    aboutPanel.setBounds (work);

    auto switches = preferencesPanel.getLocalBounds().reduced (preferencesMarginX, preferencesMarginY);
    hoverHelpToggle.setBounds (switches.removeFromTop (switchHeight));
    welcomeScreenToggle.setBounds (switches.removeFromTop (switchHeight));
    switches.removeFromTop (switchGap);
    // removeFromLeft keeps the button at most 180 px wide, and narrower if the panel is narrower.
    showWelcomeNowButton.setBounds (switches.removeFromTop (showNowHeight).removeFromLeft (showNowMaxWidth));

    auto about = aboutPanel.getLocalBounds().reduced (aboutMarginX, aboutMarginY);
    productLabel.setBounds (about.removeFromTop (productHeight));
    versionLabel.setBounds (about.removeFromTop (versionHeight));
    about.removeFromTop (versionGap);
    formatsLabel.setBounds (about.removeFromTop (factHeight));
    platformLabel.setBounds (about.removeFromTop (factHeight));
    frameworkLabel.setBounds (about.removeFromTop (factHeight));
    about.removeFromTop (factsGap);
    descriptionLabel.setBounds (about.removeFromTop (descriptionHeight));
    about.removeFromTop (linkGap);
    // The link row is capped at 220 px wide, so the clickable area does not span the whole panel.
    websiteLink.setBounds (about.removeFromTop (linkHeight).removeFromLeft (linkMaxWidth));
}
} // namespace wrenfield::gui
