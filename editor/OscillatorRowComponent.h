/*
 * Declares the row that shows both oscillators' controls and waveform displays. The row keeps a
 * reference to the processor's parameter state, so that state must outlive the row. The member
 * order is load-bearing. Each display takes references to its own waveform box and pulse-width
 * slider, which are constructed before it. The attachments come after every control they bind.
 */
#pragma once

// The always-visible strip with both oscillators' controls and waveform displays.

#include "editor/controls/ChoiceControl.h"
#include "editor/controls/ModulePanelComponent.h"
#include "editor/controls/SliderControl.h"
#include "editor/controls/ToggleControl.h"
#include "editor/displays/WaveformDisplayComponent.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

// A forward declaration is enough here, because the header uses the processor only by reference.
class WrenfieldAudioProcessor;

namespace wrenfield::gui
{
class OscillatorRowComponent : public juce::Component
{
public:
    // Binds every control to its parameter before returning.
    explicit OscillatorRowComponent (WrenfieldAudioProcessor& processor);
    ~OscillatorRowComponent() override;

    // Every editor tick, whatever page is shown.
    void refresh();

    void resized() override;

    // For tests: the panels and the displays (the controls are found by their parameter ids).
    ModulePanelComponent& getOscillator1Panel() noexcept { return oscillator1Panel; }
    ModulePanelComponent& getOscillator2Panel() noexcept { return oscillator2Panel; }
    WaveformDisplayComponent& getOscillator1Display() noexcept { return oscillator1Display; }
    WaveformDisplayComponent& getOscillator2Display() noexcept { return oscillator2Display; }

private:
    using SliderAttachment = juce::AudioProcessorValueTreeState::SliderAttachment;
    using ButtonAttachment = juce::AudioProcessorValueTreeState::ButtonAttachment;
    using ComboBoxAttachment = juce::AudioProcessorValueTreeState::ComboBoxAttachment;

    // Sets each control's alpha from the On toggle and the selected waveforms.
    void updateDimming();

    // Only to end a knob's host gesture if the row is closed mid-drag.
    juce::AudioProcessorValueTreeState& valueTreeState;

    // The panels' titles; each panel also carries a randomization module, set in the constructor.
    ModulePanelComponent oscillator1Panel{ "OSCILLATOR 1" };
    ModulePanelComponent oscillator2Panel{ "OSCILLATOR 2" };
    ChoiceControl oscillator1Waveform{ "Waveform" };
    SliderControl oscillator1PulseWidth{ "Pulse Width", {}, false, true };
    // Reads the waveform box and pulse-width slider declared above it; moving it above them would
    // hand it objects not yet constructed.
    WaveformDisplayComponent oscillator1Display{ oscillator1Waveform.comboBox, oscillator1PulseWidth.slider };
    ToggleControl oscillator2On{ "On" };
    ChoiceControl oscillator2Waveform{ "Waveform" };
    SliderControl oscillator2PulseWidth{ "Pulse Width", {}, false, true };
    SliderControl oscillator2Level{ "Level", " dB", false, false };
    SliderControl oscillator2Octave{ "Octave", {}, false, false };
    SliderControl oscillator2Semitone{ "Semitone", " st", false, false };
    SliderControl oscillator2FineTune{ "Fine Tune", " ct", false, false };
    // Placed after `oscillator2Waveform` and `oscillator2PulseWidth` for the same reason as the
    // first display.
    WaveformDisplayComponent oscillator2Display{ oscillator2Waveform.comboBox, oscillator2PulseWidth.slider };

    // Declared last so they go first, before the controls they bind.
    std::unique_ptr<ComboBoxAttachment> oscillator1WaveformAttachment;
    std::unique_ptr<SliderAttachment> oscillator1PulseWidthAttachment;
    std::unique_ptr<ButtonAttachment> oscillator2OnAttachment;
    std::unique_ptr<ComboBoxAttachment> oscillator2WaveformAttachment;
    std::unique_ptr<SliderAttachment> oscillator2PulseWidthAttachment;
    std::unique_ptr<SliderAttachment> oscillator2LevelAttachment;
    std::unique_ptr<SliderAttachment> oscillator2OctaveAttachment;
    std::unique_ptr<SliderAttachment> oscillator2SemitoneAttachment;
    std::unique_ptr<SliderAttachment> oscillator2FineTuneAttachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OscillatorRowComponent)
};
} // namespace wrenfield::gui
