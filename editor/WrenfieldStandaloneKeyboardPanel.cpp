/*
 * Builds the standalone program's on-screen keyboard panel: a mouse-only MIDI keyboard between two
 * octave buttons, drawn on a rounded card. Notes played on the keys go into the panel's own
 * MidiKeyboardState, which passes them to the listener given at construction; the destructor sends
 * note-offs before detaching, so no note stays held. The octave buttons move baseNote by 12 within
 * 0..60 and make it the keyboard's lowest visible key. updateOctaveButtons then disables whichever
 * button has reached its end.
 */
#include "editor/WrenfieldStandaloneKeyboardPanel.h"

#include "editor/Palette.h"

namespace wrenfield::gui
{
namespace
{
// Each white key is 38 px wide, so the number of visible keys follows from the width left between
// the octave buttons.
constexpr float keyWidthPx = 38.0f;
// The highest velocity a mouse click can give. setVelocity is passed true, so the click's position
// on the key scales the velocity up to this value.
constexpr float maximumVelocity = 0.82f;

// The accessible text and tooltip for one octave button, with its place in the Tab order.
struct ButtonText
{
    const char* componentId;
    const char* title;
    const char* description;
    const char* tooltip;
    int focusOrder;
};

constexpr ButtonText octaveDownText { "standalone.keyboard.octaveDown", "Octave down",
                                      "Move the visible keyboard down by one octave",
                                      "Move the virtual keyboard down by one octave", 90 };
constexpr ButtonText octaveUpText { "standalone.keyboard.octaveUp", "Octave up",
                                    "Move the visible keyboard up by one octave",
                                    "Move the virtual keyboard up by one octave", 91 };

// The octave buttons take keyboard focus, unlike the keys and their hidden scroll buttons.
void configureButton (juce::TextButton& button, const ButtonText& text)
{
    button.setComponentID (text.componentId);
    button.setTitle (text.title);
    button.setDescription (text.description);
    button.setTooltip (text.tooltip);
    button.setExplicitFocusOrder (text.focusOrder);
    button.setWantsKeyboardFocus (true);
}
} // namespace

WrenfieldStandaloneKeyboardPanel::MouseOnlyKeyboardComponent::MouseOnlyKeyboardComponent (juce::MidiKeyboardState& keyState)
    : juce::MidiKeyboardComponent (keyState, juce::KeyboardComponentBase::horizontalKeyboard)
{
    // The base's children are its scroll buttons; they lose focus as well as visibility, so Tab
    // never stops on them.
    for (auto* scrollButton : getChildren())
    {
        scrollButton->setWantsKeyboardFocus (false);
        scrollButton->setVisible (false);
    }
}

void WrenfieldStandaloneKeyboardPanel::MouseOnlyKeyboardComponent::resized()
{
    // The base shows its scroll buttons again whenever the keys move.
    juce::MidiKeyboardComponent::resized();
    for (auto* scrollButton : getChildren())
        scrollButton->setVisible (false);
}

WrenfieldStandaloneKeyboardPanel::WrenfieldStandaloneKeyboardPanel (juce::MidiKeyboardState::Listener* listener)
    : targetListener (listener)
{
    setComponentID ("standalone.keyboard.panel");
    setTitle ("Standalone virtual MIDI keyboard");
    setDescription ("Mouse-playable MIDI keyboard available only in the Standalone application");
    setOpaque (true); // its background covers every pixel

    keyboard.setComponentID ("standalone.keyboard");
    keyboard.setTitle ("Virtual MIDI keyboard");
    keyboard.setDescription ("Play MIDI notes with the mouse");
    keyboard.setAvailableRange (0, 127);
    keyboard.setMidiChannel (midiChannel);
    // With midiChannel 1 the mask is 1 << 0 = 1, so only notes on channel 1 are drawn as held.
    keyboard.setMidiChannelsToDisplay (1 << (midiChannel - 1));
    keyboard.setVelocity (maximumVelocity, true);
    keyboard.setKeyWidth (keyWidthPx);
    // Note 60 is labelled C4. The starting baseNote of 36 is therefore C2.
    keyboard.setOctaveForMiddleC (4);
    // Scrolling stays on at the framework's button width so the lowest key is ours to set; the
    // buttons themselves never show.
    keyboard.setScrollButtonsVisible (true);
    keyboard.setLowestVisibleKey (baseNote);
    // With no key mappings and no focus, computer keys never play notes here.
    keyboard.clearKeyMappings();
    keyboard.setWantsKeyboardFocus (false);
    keyboard.setMouseClickGrabsKeyboardFocus (false);

    using Keys = juce::MidiKeyboardComponent;
    keyboard.setColour (Keys::whiteNoteColourId, juce::Colour::fromRGB (205, 217, 213));
    keyboard.setColour (Keys::blackNoteColourId, juce::Colour::fromRGB (5, 12, 14));
    keyboard.setColour (Keys::keySeparatorLineColourId, palette::outline.brighter (0.2f));
    keyboard.setColour (Keys::mouseOverKeyOverlayColourId, palette::accent.withAlpha (0.24f));
    keyboard.setColour (Keys::keyDownOverlayColourId, palette::accentWarm.withAlpha (0.58f));
    keyboard.setColour (Keys::textLabelColourId, palette::background.withAlpha (0.72f));
    keyboard.setColour (Keys::shadowColourId, palette::background.withAlpha (0.72f));

    configureButton (octaveDownButton, octaveDownText);
    octaveDownButton.onClick = [this] { onOctaveDownClicked(); };
    configureButton (octaveUpButton, octaveUpText);
    octaveUpButton.onClick = [this] { onOctaveUpClicked(); };

    addAndMakeVisible (keyboard);
    addAndMakeVisible (octaveDownButton);
    addAndMakeVisible (octaveUpButton);

    // A null listener leaves listenerAttached false, so the destructor and allNotesOff then do
    // nothing.
    if (targetListener != nullptr)
    {
        keyboardState.addListener (targetListener);
        listenerAttached = true;
    }

    // The buttons start out matching baseNote 36, so both are enabled.
    updateOctaveButtons();
}

WrenfieldStandaloneKeyboardPanel::~WrenfieldStandaloneKeyboardPanel()
{
    if (listenerAttached)
    {
        // No click may start a note between the release and the detach.
        keyboard.setEnabled (false);
        // The note-offs go out while the listener is still attached. The keyboard is disabled
        // first, so these are the last events it receives.
        keyboardState.allNotesOff (midiChannel);
        keyboardState.removeListener (targetListener);
        listenerAttached = false;
        targetListener = nullptr;
    }
}

void WrenfieldStandaloneKeyboardPanel::allNotesOff()
{
    if (listenerAttached)
        keyboardState.allNotesOff (midiChannel);
}

void WrenfieldStandaloneKeyboardPanel::onOctaveDownClicked() { shiftOctave (-12); }

void WrenfieldStandaloneKeyboardPanel::onOctaveUpClicked() { shiftOctave (12); }

void WrenfieldStandaloneKeyboardPanel::shiftOctave (int semitones)
{
    // Starting from 36, up goes to 48 and then 60; a further up gives 72, which is clamped back to
    // 60. Down from 0 stays at 0.
    baseNote = juce::jlimit (lowestBaseNote, highestBaseNote, baseNote + semitones);
    keyboard.setLowestVisibleKey (baseNote);
    updateOctaveButtons();
}

void WrenfieldStandaloneKeyboardPanel::updateOctaveButtons()
{
    // A button is disabled once baseNote reaches its end of the range.
    octaveDownButton.setEnabled (baseNote > lowestBaseNote);
    octaveUpButton.setEnabled (baseNote < highestBaseNote);
}

void WrenfieldStandaloneKeyboardPanel::paint (juce::Graphics& g)
{
    // The panel is opaque, so it fills every pixel first. The card is inset by 1 px so its 1 px
    // outline stays inside the bounds.
    g.fillAll (palette::background);
    const auto card = getLocalBounds().toFloat().reduced (1.0f);
    g.setColour (palette::panel);
    g.fillRoundedRectangle (card, 5.0f);
    g.setColour (palette::outline);
    g.drawRoundedRectangle (card, 5.0f, 1.0f);
}

void WrenfieldStandaloneKeyboardPanel::resized()
{
    constexpr int marginX = 8, marginY = 6, buttonWidth = 74, gap = 8;

    // For example, at 800 x 60 the area is 784 x 48. Each button gets 74 px plus an 8 px gap,
    // which leaves 620 px for the keys, about 16 white keys.
    auto area = getLocalBounds().reduced (marginX, marginY);
    octaveDownButton.setBounds (area.removeFromLeft (buttonWidth));
    area.removeFromLeft (gap);
    octaveUpButton.setBounds (area.removeFromRight (buttonWidth));
    area.removeFromRight (gap);
    keyboard.setBounds (area);
}
} // namespace wrenfield::gui
