/*
 * Declares the MAIN page: six module panels, the knobs, switches and envelope drawings they hold,
 * and the arrays of parameter attachments. Member order matters in two ways. Each envelope drawing
 * is built from the four sliders of its envelope, so those sliders are declared above it. The
 * attachments are declared last, so they are destroyed before the controls they bind.
 */
#pragma once

// The MAIN page: filter, both envelopes with their drawings, unison, transient and noise, each in
// a module panel with its randomise and lock buttons.

#include "editor/controls/ModulePanelComponent.h"
#include "editor/controls/SliderControl.h"
#include "editor/controls/ToggleControl.h"
#include "editor/displays/EnvelopeDisplayComponent.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>

// Only referenced by reference here, so the processor's header is needed just in the source file.
class WrenfieldAudioProcessor;

namespace wrenfield::gui
{
// Shown as one page of the editor; the editor calls refresh on every tick while the page is
// visible.
class MainPageComponent : public juce::Component
{
public:
    // Message thread; the processor is used while building only.
    explicit MainPageComponent (WrenfieldAudioProcessor& processor);
    // Ends any slider gestures against the state before the attachments and controls are
    // destroyed.
    ~MainPageComponent() override;

    // Every editor tick while the page is shown: lock states, dimming of switched-off sections.
    void refresh();

    // Lays out both panel rows, then each panel's controls inside its content bounds.
    void resized() override;

private:
    // Static because it only positions the three panels it is given, splitting the row into equal
    // widths with rowGap between them.
    static void layoutPanelRow (juce::Rectangle<int> row, ModulePanelComponent& left, ModulePanelComponent& middle,
                                ModulePanelComponent& right);

    // The processor's value tree state. It is used by the attachments and by the destructor, so it
    // must outlive this page.
    juce::AudioProcessorValueTreeState& state;

    // The strings are the panel titles drawn on screen.
    ModulePanelComponent filterPanel{ "FILTER" };
    ModulePanelComponent ampEnvelopePanel{ "AMP ENVELOPE" };
    ModulePanelComponent filterEnvelopePanel{ "FILTER ENVELOPE" };
    ModulePanelComponent unisonPanel{ "UNISON" };
    ModulePanelComponent transientPanel{ "TRANSIENT" };
    ModulePanelComponent noisePanel{ "NOISE" };

    // Its caption reads "On"; its button text is cleared in the constructor.
    ToggleControl filterOn{ "On" };
    SliderControl cutoff{ "Cutoff", " Hz", false, false };
    SliderControl resonance{ "Resonance", {}, false, true };
    SliderControl drive{ "Drive", " dB", false, false };
    SliderControl keyTrack{ "Key Track", {}, false, true };
    SliderControl envAmount{ "Env Amount", " oct", false, false };

    SliderControl ampAttack{ "Attack", " s", false, false };
    SliderControl ampDecay{ "Decay", " s", false, false };
    SliderControl ampSustain{ "Sustain", {}, false, true };
    SliderControl ampRelease{ "Release", " s", false, false };
    // Holds the four amp sliders, so it must stay declared after them; it is drawn from their
    // current values.
    EnvelopeDisplayComponent ampDisplay{ ampAttack.slider, ampDecay.slider, ampSustain.slider, ampRelease.slider };

    SliderControl filterAttack{ "Attack", " s", false, false };
    SliderControl filterDecay{ "Decay", " s", false, false };
    SliderControl filterSustain{ "Sustain", {}, false, true };
    SliderControl filterRelease{ "Release", " s", false, false };
    EnvelopeDisplayComponent filterDisplay{ filterAttack.slider, filterDecay.slider, filterSustain.slider,
                                            filterRelease.slider };

    SliderControl unisonVoices{ "Voices", {}, false, false };
    SliderControl unisonDetune{ "Detune", " ct", false, false };
    SliderControl stereoSpread{ "Spread", {}, false, true };

    ToggleControl transientOn{ "On" };
    SliderControl transientLevel{ "Level", " dB", false, false };
    SliderControl transientDecay{ "Decay", " s", false, false };
    SliderControl transientTone{ "Tone", {}, false, true };

    ToggleControl noiseOn{ "On" };
    SliderControl noiseLevel{ "Level", " dB", false, false };
    SliderControl noiseDecay{ "Decay", " s", false, false };
    SliderControl noiseTone{ "Tone", {}, false, true };

    // Last, so they go first.
    std::array<std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment>, 22> sliderAttachments;
    // One per entry in switchIds, sized to match the static_assert in the constructor.
    std::array<std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment>, 3> buttonAttachments;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainPageComponent)
};
} // namespace wrenfield::gui
