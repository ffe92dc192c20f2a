#pragma once

// The FX page: the rack strip (randomise, lock and reset the order of the whole rack) over the
// chorus, delay and reverb rows, whose Position boxes reorder the rack.

#include "editor/controls/ChoiceControl.h"
#include "editor/controls/ModulePanelComponent.h"
#include "editor/controls/SliderControl.h"
#include "editor/controls/ToggleControl.h"
#include "editor/pages/FxOrderController.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

class WrenfieldAudioProcessor;

namespace wrenfield::gui
{
class EffectsPageComponent : public juce::Component
{
public:
    // Message thread; the page keeps the processor for the rack's randomise and lock.
    explicit EffectsPageComponent (WrenfieldAudioProcessor& processor);
    ~EffectsPageComponent() override;

    // Every editor tick while the page is shown: order, lock, bypass dimming, delay timing mode.
    void refresh();

    void resized() override;

private:
    void onRandomizeRackClicked();
    void onLockRackClicked();
    void onResetOrderClicked();

    WrenfieldAudioProcessor& processor;

    ModulePanelComponent chorusPanel{ "CHORUS" };
    ModulePanelComponent delayPanel{ "DELAY" };
    ModulePanelComponent reverbPanel{ "REVERB" };

    juce::GroupComponent rackHeader{ "fx.utilities", "FX RACK" };
    juce::TextButton randomButton{ "Random" };
    juce::ToggleButton lockButton{ "Lock" };
    juce::TextButton resetOrderButton{ "Reset Order" };

    ToggleControl chorusBypass{ "Bypass" };
    ChoiceControl chorusPosition{ "Position" };
    SliderControl chorusMix{ "Mix", {}, true, false };
    SliderControl chorusRate{ "Rate", " Hz", false, false };
    SliderControl chorusDepth{ "Depth", {}, true, false };
    SliderControl chorusWidth{ "Width", {}, true, false };

    ToggleControl delayBypass{ "Bypass" };
    ChoiceControl delayPosition{ "Position" };
    SliderControl delayMix{ "Mix", {}, true, false };
    ToggleControl delaySync{ "Free / Sync" };
    SliderControl delayTime{ "Free Time", " s", false, false };
    ChoiceControl delayDivision{ "Division" };
    SliderControl delayFeedback{ "Feedback", {}, true, false };
    SliderControl delayTone{ "Tone", " Hz", false, false };

    ToggleControl reverbBypass{ "Bypass" };
    ChoiceControl reverbPosition{ "Position" };
    SliderControl reverbMix{ "Mix", {}, true, false };
    SliderControl reverbSize{ "Size", {}, true, false };
    SliderControl reverbPreDelay{ "Pre-Delay", " s", false, false };
    SliderControl reverbDamping{ "Damping", {}, true, false };

    // Last, so they go first; the controller before all, taking its handlers off the boxes.
    std::vector<std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment>> buttonAttachments;
    std::vector<std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment>> sliderAttachments;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ComboBoxAttachment> divisionAttachment;
    std::unique_ptr<FxOrderController> orderController;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EffectsPageComponent)
};
} // namespace wrenfield::gui
