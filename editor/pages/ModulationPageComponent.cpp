/*
 * Builds the MODULATION page. An LFO panel holds the sync switch, free rate knob and three choice
 * boxes, and an amounts panel holds three depth knobs. Each widget is bound to its parameter by an
 * attachment. The choice boxes are filled from the parameters' choice texts before their
 * attachments exist, so each attachment finds the items it selects. refresh enables only whichever
 * of rate and division applies to the sync switch's state; resized stacks the two panels and
 * places one row of controls in each.
 */
#include "editor/pages/ModulationPageComponent.h"

#include "editor/controls/ControlHelpers.h"
#include "editor/controls/EditorIds.h"
#include "engine/ParameterLayout.h"
#include "plugin/WrenfieldAudioProcessor.h"

namespace wrenfield::gui
{
namespace
{
using SliderAttachment = juce::AudioProcessorValueTreeState::SliderAttachment;
using ButtonAttachment = juce::AudioProcessorValueTreeState::ButtonAttachment;
using ComboBoxAttachment = juce::AudioProcessorValueTreeState::ComboBoxAttachment;

// Alpha of whichever of rate and division does not apply; the other one is also disabled.
constexpr float dimmedAlpha = 0.45f;

// Both panels get this fixed height; any page height beyond 145 + 5 + 145 is left empty below.
constexpr int panelHeight = 145;
constexpr int panelGap = 5;
// Inset on each side of the amounts row, so its three knobs sit narrower than the LFO row's five
// controls.
constexpr int amountsInset = 150;
} // namespace

// The processor is read only here: for its state and for the LFO panel's randomisation setup.
ModulationPageComponent::ModulationPageComponent (WrenfieldAudioProcessor& processor) :
    state (processor.getValueTreeState())
{
    setComponentID ("page.modulation.content");
    addAndMakeVisible (lfoPanel);
    addAndMakeVisible (amountsPanel);
    // Ids on the two panels themselves; each widget gets its own through
    // configureParameterComponent below.
    lfoPanel.setComponentID ("modulation.lfo.panel");
    amountsPanel.setComponentID ("modulation.amounts.panel");

    // The amounts are not a randomisation group of their own, so that panel has no buttons.
    lfoPanel.configureRandomization (processor, RandomizationModule::modulation);

    addAllAndMakeVisible (lfoPanel, { &sync, &freeRate, &syncDivision, &waveform, &restart });
    addAllAndMakeVisible (amountsPanel, { &filterAmount, &pitchAmount, &spreadAmount });

    sync.button.setButtonText ("Sync");
    // Item ids start at 1, matching the choice attachment, which maps choice index i to item id i
    // + 1.
    syncDivision.comboBox.addItemList (getChoiceTexts (ParameterIndex::lfoSyncDivision), 1);
    waveform.comboBox.addItemList (getChoiceTexts (ParameterIndex::lfoWaveform), 1);
    restart.comboBox.addItemList (getChoiceTexts (ParameterIndex::lfoRestartMode), 1);

    // Pairs each widget with its parameter id, which also picks its focus order.
    const std::pair<juce::Component*, const char*> widgets[] = {
        { &freeRate.slider, "lfoRate" },
        { &sync.button, "lfoSync" },
        { &syncDivision.comboBox, "lfoSyncDivision" },
        { &waveform.comboBox, "lfoWaveform" },
        { &restart.comboBox, "lfoRestartMode" },
        { &filterAmount.slider, "lfoFilterAmount" },
        { &pitchAmount.slider, "lfoPitchAmount" },
        { &spreadAmount.slider, "lfoSpreadAmount" },
    };
    for (auto& [widget, id] : widgets)
        configureParameterComponent (*widget, id, focusOrderOf (id));

    // Made only after the boxes are filled, so each combo box attachment can select the item for
    // the parameter's current choice.
    syncAttachment = std::make_unique<ButtonAttachment> (state, "lfoSync", sync.button);
    rateAttachment = std::make_unique<SliderAttachment> (state, "lfoRate", freeRate.slider);
    divisionAttachment = std::make_unique<ComboBoxAttachment> (state, "lfoSyncDivision", syncDivision.comboBox);
    waveformAttachment = std::make_unique<ComboBoxAttachment> (state, "lfoWaveform", waveform.comboBox);
    restartAttachment = std::make_unique<ComboBoxAttachment> (state, "lfoRestartMode", restart.comboBox);
    filterAmountAttachment = std::make_unique<SliderAttachment> (state, "lfoFilterAmount", filterAmount.slider);
    pitchAmountAttachment = std::make_unique<SliderAttachment> (state, "lfoPitchAmount", pitchAmount.slider);
    spreadAmountAttachment = std::make_unique<SliderAttachment> (state, "lfoSpreadAmount", spreadAmount.slider);

    // Sets rate and division enabled state to match the sync parameter before the first tick.
    refresh();
}

// The body runs while the sliders and attachments still exist, since members are destroyed only
// after it.
ModulationPageComponent::~ModulationPageComponent() { endSliderGestures (*this, state); }

// Runs every tick, so a sync change from automation or a preset shows here without a callback.
void ModulationPageComponent::refresh()
{
    lfoPanel.refreshLockState();

    // Only the control that applies in the current mode can be edited.
    const bool synced = sync.button.getToggleState();
    // For example, with Sync on the free rate is disabled at alpha 0.45 while the division is
    // enabled at full alpha; with Sync off the two are reversed.
    freeRate.setEnabled (!synced);
    freeRate.setAlpha (synced ? dimmedAlpha : 1.0f);
    syncDivision.setEnabled (synced);
    syncDivision.setAlpha (synced ? 1.0f : dimmedAlpha);
}

// For example, a 300 px tall page gives the LFO panel 0–145, a 5 px gap and the amounts panel
// 150–295.
void ModulationPageComponent::resized()
{
    auto area = getLocalBounds();
    lfoPanel.setBounds (area.removeFromTop (panelHeight));
    area.removeFromTop (panelGap);
    amountsPanel.setBounds (area.removeFromTop (panelHeight));

    layoutRow (lfoPanel.getContentBounds(), { &sync, &freeRate, &syncDivision, &waveform, &restart });
    layoutRow (amountsPanel.getContentBounds().reduced (amountsInset, 0),
               { &filterAmount, &pitchAmount, &spreadAmount });
}
} // namespace wrenfield::gui
