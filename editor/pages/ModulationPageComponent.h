#pragma once

// The MODULATION page: the global LFO (free rate or tempo division, shape, restart) and the three
// depths it drives.

#include "editor/controls/ChoiceControl.h"
#include "editor/controls/ModulePanelComponent.h"
#include "editor/controls/SliderControl.h"
#include "editor/controls/ToggleControl.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class WrenfieldAudioProcessor;

namespace wrenfield::gui
{
class ModulationPageComponent : public juce::Component
{
public:
    // Message thread; the processor is used while building only.
    explicit ModulationPageComponent (WrenfieldAudioProcessor& processor);
    ~ModulationPageComponent() override;

    // Every editor tick while the page is shown: the lock, and which of rate and division applies.
    void refresh();

    void resized() override;

private:
    juce::AudioProcessorValueTreeState& state;

    ModulePanelComponent lfoPanel{ "LFO" };
    ModulePanelComponent amountsPanel{ "AMOUNTS" };

    ToggleControl sync{ "Free / Sync" };
    SliderControl freeRate{ "Free Rate", " Hz", false, false };
    ChoiceControl syncDivision{ "Sync Division" };
    ChoiceControl waveform{ "Waveform" };
    ChoiceControl restart{ "Restart" };
    SliderControl filterAmount{ "Filter", " oct", false, false };
    SliderControl pitchAmount{ "Pitch", " ct", false, false };
    SliderControl spreadAmount{ "Spread", {}, false, true };

    // Last, so they go first.
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> syncAttachment;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> rateAttachment;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ComboBoxAttachment> divisionAttachment;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ComboBoxAttachment> waveformAttachment;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ComboBoxAttachment> restartAttachment;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> filterAmountAttachment;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> pitchAmountAttachment;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> spreadAmountAttachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ModulationPageComponent)
};
} // namespace wrenfield::gui
