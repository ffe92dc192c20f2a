#pragma once

// The standalone program's on-screen keyboard, whose notes reach the processor as MIDI input.

#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_basics/juce_gui_basics.h>

class WrenfieldAudioProcessor;

namespace wrenfield::gui
{
class WrenfieldStandaloneKeyboardPanel : public juce::Component
{
public:
    explicit WrenfieldStandaloneKeyboardPanel (juce::MidiKeyboardState::Listener* listener);
    ~WrenfieldStandaloneKeyboardPanel() override;

    // Note-offs for every key held on channel 1.
    void allNotesOff();

    void resized() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WrenfieldStandaloneKeyboardPanel)
};
} // namespace wrenfield::gui
