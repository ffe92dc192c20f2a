#pragma once

// Keeps the FX page's three Position boxes and the "fxOrder" parameter in step: a choice in a box
// moves that unit and sends the new order to the host as one gesture; an order set elsewhere
// (automation, presets, the randomiser) shows in the boxes at the next refresh.

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>

namespace wrenfield::gui
{
class FxOrderController : public juce::AudioProcessorValueTreeState::Listener
{
public:
    // Message thread. The boxes list the positions "1", "2", "3" with item ids 1..3, belong to
    // the caller and must outlive the controller; their onChange now belongs to it.
    FxOrderController (juce::AudioProcessorValueTreeState& state, juce::ComboBox& chorusPosition,
                       juce::ComboBox& delayPosition, juce::ComboBox& reverbPosition);
    ~FxOrderController() override;

    // Any thread (automation arrives on the audio thread): stores the order and nothing else.
    void parameterChanged (const juce::String& parameterID, float newValue) override;

    // Message thread, like everything below: shows the stored order in the boxes.
    void refresh();
    // Chorus, Delay, Reverb, as one host gesture even when that is the order already.
    void resetOrder();
    // The boxes' handler; effect is the RackEffect number (chorus 0, delay 1, reverb 2).
    void positionChanged (int effect, juce::ComboBox& box);

    // Any thread.
    int getOrderIndex() const noexcept { return orderIndex.load (std::memory_order_relaxed); }

private:
    void applyOrder (int index);
    void updateComboBoxes (int index);

    juce::AudioProcessorValueTreeState& state;
    juce::ComboBox* chorusPosition;
    juce::ComboBox* delayPosition;
    juce::ComboBox* reverbPosition;

    // Nothing else is published with the index, so relaxed access is enough.
    std::atomic<int> orderIndex{ 0 };
    bool updating = false;

    // The order the boxes show, or -1. A popup or arrow-key choice reaches onChange only at the
    // next message dispatch; rewriting the boxes on every tick would silently undo it first.
    int shownOrder = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FxOrderController)
};
} // namespace wrenfield::gui
