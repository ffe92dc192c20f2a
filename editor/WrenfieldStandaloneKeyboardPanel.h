#pragma once

// The standalone program's on-screen keyboard, whose notes reach the processor as MIDI input.
// Played with the mouse only: no computer-key notes, no keyboard focus, no wheel scrolling; two
// buttons move the visible keys by an octave.

#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace wrenfield::gui
{
class WrenfieldStandaloneKeyboardPanel : public juce::Component
{
public:
    // The keys, deaf to the wheel. The framework's own scroll buttons stay hidden so only the
    // octave buttons move the keys: a zero-width button would still take Tab and Return.
    class MouseOnlyKeyboardComponent : public juce::MidiKeyboardComponent
    {
    public:
        explicit MouseOnlyKeyboardComponent (juce::MidiKeyboardState& keyState);

        void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override {}
        void resized() override;
    };

    // Message thread. A null listener leaves the notes on the panel's own state; otherwise every
    // note played here reaches it (in the program: the player's MIDI collector).
    explicit WrenfieldStandaloneKeyboardPanel (juce::MidiKeyboardState::Listener* listener);
    // Releases the held notes to the listener before detaching from it.
    ~WrenfieldStandaloneKeyboardPanel() override;

    // Note-offs for every key held on channel 1; nothing without a listener.
    void allNotesOff();

    int getBaseNote() const noexcept { return baseNote; }
    MouseOnlyKeyboardComponent& getKeyboard() noexcept { return keyboard; }
    juce::MidiKeyboardState& getKeyboardState() noexcept { return keyboardState; }

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    void onOctaveDownClicked();
    void onOctaveUpClicked();
    void shiftOctave (int semitones);
    void updateOctaveButtons();

    static constexpr int lowestBaseNote = 0;
    static constexpr int highestBaseNote = 60;
    static constexpr int midiChannel = 1;

    juce::MidiKeyboardState keyboardState;
    MouseOnlyKeyboardComponent keyboard { keyboardState };
    juce::TextButton octaveDownButton { "Oct -" };
    juce::TextButton octaveUpButton { "Oct +" };
    juce::MidiKeyboardState::Listener* targetListener = nullptr;
    int baseNote = 36;
    bool listenerAttached = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WrenfieldStandaloneKeyboardPanel)
};
} // namespace wrenfield::gui
