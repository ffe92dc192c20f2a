/*
 * Builds the MAIN page: six module panels, each with its randomisation module, holding the knobs,
 * On switches and two envelope drawings. Each knob and switch is bound to its parameter by an
 * attachment. The constructor pairs knobs with knobIds and switches with switchIds by position, so
 * each list must keep the same order as its id array. refresh updates the panels' lock state, dims
 * the knobs of any section whose On switch is off, and calls repaintIfChanged on both envelope
 * drawings. resized splits the page into two rows of three panels, then places the controls inside
 * each panel's content bounds.
 */
#include "editor/pages/MainPageComponent.h"

#include "editor/WrenfieldLookAndFeel.h"
#include "editor/controls/ControlHelpers.h"
#include "editor/controls/EditorIds.h"
#include "plugin/WrenfieldAudioProcessor.h"

namespace wrenfield::gui
{
namespace
{
// Stored on the cutoff slider under the look-and-feel's rotary diameter property; no other knob on
// this page sets it.
constexpr int cutoffDiameter = 112;
// Alpha for the controls of a section whose On switch is off; they stay editable, only drawn
// fainter.
constexpr float dimmedAlpha = 0.45f;

// In focus order; the constructor pairs them with the knobs and switches in the same order.
constexpr const char* knobIds[] = { "filterCutoff",    "filterResonance", "filterDrive",   "filterKeyTracking",
                                    "filterEnvAmount", "ampAttack",       "ampDecay",      "ampSustain",
                                    "ampRelease",      "filterAttack",    "filterDecay",   "filterSustain",
                                    "filterRelease",   "unisonVoices",    "unisonDetune",  "stereoSpread",
                                    "transientLevel",  "transientDecay",  "transientTone", "noiseLevel",
                                    "noiseDecay",      "noiseTone" };
// Filter, transient and noise On switches, paired by position with filterOn, transientOn and
// noiseOn.
constexpr const char* switchIds[] = { "filterEnabled", "transientEnabled", "noiseEnabled" };

constexpr int rowGap = 9;
// Share of the page height given to the upper panel row. For example, a 400 px page gives 252 px
// above, a 9 px gap, and 139 px below.
constexpr int upperRowPercent = 63;

// The filter panel's content is, from the left: switch column, gap, cutoff column, gap, then a 2×2
// grid of the other four knobs.
constexpr int filterSwitchWidth = 58;
constexpr int filterSwitchGap = 8;
constexpr int cutoffWidth = 168;
constexpr int cutoffGap = 10;
constexpr int gridRowGap = 6;
constexpr int gridColumnGap = 8;

// Top share of an envelope panel's content used for its drawing, which is then inset on all sides.
// For example, 120 px of content gives a 57 px band, a 47 px tall drawing, a 4 px gap and 59 px of
// knobs.
constexpr int envelopeDisplayPercent = 48;
constexpr int envelopeDisplayInset = 5;
constexpr int envelopeDisplayGap = 4;

// Horizontal inset on each side, so the three unison knobs sit narrower than the panel.
constexpr int unisonInset = 45;
} // namespace

// The processor is read only here: for its state and for each panel's randomisation setup.
MainPageComponent::MainPageComponent (WrenfieldAudioProcessor& processor) : state (processor.getValueTreeState())
{
    setComponentID ("page.main.content");

    const std::pair<ModulePanelComponent*, RandomizationModule> panels[] = {
        { &filterPanel, RandomizationModule::filter },
        { &ampEnvelopePanel, RandomizationModule::ampEnvelope },
        { &filterEnvelopePanel, RandomizationModule::filterEnvelope },
        { &unisonPanel, RandomizationModule::unisonStereo },
        { &transientPanel, RandomizationModule::transient },
        { &noisePanel, RandomizationModule::noise }
    };
    // Each panel is added to the page and given its randomisation module, in the order listed
    // above.
    for (auto& [panel, module] : panels)
    {
        addAndMakeVisible (*panel);
        panel->configureRandomization (processor, module);
    }

    // The controls become children of their panel, not of the page, so resized positions them in
    // panel coordinates.
    addAllAndMakeVisible (filterPanel, { &filterOn, &cutoff, &resonance, &drive, &keyTrack, &envAmount });
    addAllAndMakeVisible (ampEnvelopePanel, { &ampDisplay, &ampAttack, &ampDecay, &ampSustain, &ampRelease });
    addAllAndMakeVisible (filterEnvelopePanel,
                          { &filterDisplay, &filterAttack, &filterDecay, &filterSustain, &filterRelease });
    addAllAndMakeVisible (unisonPanel, { &unisonVoices, &unisonDetune, &stereoSpread });
    addAllAndMakeVisible (transientPanel, { &transientOn, &transientLevel, &transientDecay, &transientTone });
    addAllAndMakeVisible (noisePanel, { &noiseOn, &noiseLevel, &noiseDecay, &noiseTone });

    // The captions read "On"; the switches themselves carry no text.
    for (auto* toggle : { &filterOn, &transientOn, &noiseOn })
        toggle->button.setButtonText ({});

    // Must list the knobs in exactly the order of knobIds. Index i binds knobs[i] to knobIds[i],
    // so a swap here attaches a knob to the wrong parameter.
    SliderControl* const knobs[] = { &cutoff,       &resonance,      &drive,          &keyTrack,      &envAmount,
                                     &ampAttack,    &ampDecay,       &ampSustain,     &ampRelease,    &filterAttack,
                                     &filterDecay,  &filterSustain,  &filterRelease,  &unisonVoices,  &unisonDetune,
                                     &stereoSpread, &transientLevel, &transientDecay, &transientTone, &noiseLevel,
                                     &noiseDecay,   &noiseTone };
    // Ties the id count to the 22 slider attachments at compile time; the knobs array is matched
    // to the ids by position only.
    static_assert (std::size (knobIds) == std::tuple_size_v<decltype (sliderAttachments)>);
    for (size_t i = 0; i < sliderAttachments.size(); ++i)
    {
        // The slider gets its id and that id's focus order first; the attachment then syncs the
        // slider with the parameter.
        configureParameterComponent (knobs[i]->slider, knobIds[i], focusOrderOf (knobIds[i]));
        sliderAttachments[i] = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (
            state, knobIds[i], knobs[i]->slider);
    }

    // Same position rule as the knobs: switches[i] belongs to switchIds[i].
    ToggleControl* const switches[] = { &filterOn, &transientOn, &noiseOn };
    static_assert (std::size (switchIds) == std::tuple_size_v<decltype (buttonAttachments)>);
    for (size_t i = 0; i < buttonAttachments.size(); ++i)
    {
        configureParameterComponent (switches[i]->button, switchIds[i], focusOrderOf (switchIds[i]));
        buttonAttachments[i] = std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (
            state, switchIds[i], switches[i]->button);
    }

    // The cutoff knob alone gets cutoffDiameter, used by the look-and-feel when it draws the knob.
    cutoff.slider.getProperties().set (WrenfieldLookAndFeel::rotaryDiameterProperty, cutoffDiameter);

    // Run once so the dimming and the lock state match the parameters before the first tick.
    refresh();
}

// The body runs before any member is destroyed, so the sliders and attachments still exist while
// endSliderGestures works on this page and the state.
MainPageComponent::~MainPageComponent() { endSliderGestures (*this, state); }

// Safe to call repeatedly: it only sets alphas, lock states and conditional repaints.
void MainPageComponent::refresh()
{
    for (auto* panel :
         { &filterPanel, &ampEnvelopePanel, &filterEnvelopePanel, &unisonPanel, &transientPanel, &noisePanel })
        panel->refreshLockState();

    // Full alpha while the section's switch is on, dimmedAlpha otherwise.
    const auto alphaFor = [] (const ToggleControl& section)
    { return section.button.getToggleState() ? 1.0f : dimmedAlpha; };

    // The filter switch also dims the filter envelope's knobs and drawing, not just the filter
    // panel's knobs.
    setAlphaForAll ({ &cutoff, &resonance, &drive, &keyTrack, &envAmount, &filterDisplay, &filterAttack, &filterDecay,
                      &filterSustain, &filterRelease },
                    alphaFor (filterOn));
    setAlphaForAll ({ &transientLevel, &transientDecay, &transientTone }, alphaFor (transientOn));
    setAlphaForAll ({ &noiseLevel, &noiseDecay, &noiseTone }, alphaFor (noiseOn));

    ampDisplay.repaintIfChanged();
    filterDisplay.repaintIfChanged();
}

void MainPageComponent::resized()
{
    auto area = getLocalBounds();
    // Integer percentage: 63% of the height, rounded down; the lower row takes whatever is left
    // after the gap.
    const auto upperRow = area.removeFromTop (area.getHeight() * upperRowPercent / 100);
    area.removeFromTop (rowGap);
    layoutPanelRow (upperRow, filterPanel, ampEnvelopePanel, filterEnvelopePanel);
    layoutPanelRow (area, unisonPanel, transientPanel, noisePanel);

    {
        auto content = filterPanel.getContentBounds();
        filterOn.setBounds (content.removeFromLeft (filterSwitchWidth));
        content.removeFromLeft (filterSwitchGap);
        cutoff.setBounds (content.removeFromLeft (cutoffWidth));
        content.removeFromLeft (cutoffGap);

        // Two grid rows split what height is left after the row gap. For example, 100 px gives 47
        // px above, 6 px gap and 47 px below. jmax keeps a negative result at 0 on tiny sizes.
        auto upperCells = content.removeFromTop (juce::jmax (0, (content.getHeight() - gridRowGap) / 2));
        content.removeFromTop (gridRowGap);
        // For example, with 400 px of content: 400 - 58 - 8 - 168 - 10 leaves 156, giving cells of
        // (156 - 8) / 2 = 74 px. The right cells take the remainder.
        const int cellWidth = juce::jmax (0, (content.getWidth() - gridColumnGap) / 2);
        resonance.setBounds (upperCells.removeFromLeft (cellWidth));
        upperCells.removeFromLeft (gridColumnGap);
        drive.setBounds (upperCells);
        keyTrack.setBounds (content.removeFromLeft (cellWidth));
        content.removeFromLeft (gridColumnGap);
        envAmount.setBounds (content);
    }

    // Shared by both envelope panels: a drawing band on top, a gap, then the four knobs in one row
    // through layoutRow.
    const auto layoutEnvelope = [] (ModulePanelComponent& panel, EnvelopeDisplayComponent& display,
                                    std::initializer_list<juce::Component*> knobs)
    {
        auto content = panel.getContentBounds();
        display.setBounds (
            content.removeFromTop (content.getHeight() * envelopeDisplayPercent / 100).reduced (envelopeDisplayInset));
        content.removeFromTop (envelopeDisplayGap);
        layoutRow (content, knobs);
    };
    layoutEnvelope (ampEnvelopePanel, ampDisplay, { &ampAttack, &ampDecay, &ampSustain, &ampRelease });
    layoutEnvelope (filterEnvelopePanel, filterDisplay,
                    { &filterAttack, &filterDecay, &filterSustain, &filterRelease });

    // The unison row is inset 45 px at each side before its three knobs are spread across it.
    layoutRow (unisonPanel.getContentBounds().reduced (unisonInset, 0),
               { &unisonVoices, &unisonDetune, &stereoSpread });
    layoutRow (transientPanel.getContentBounds(), { &transientOn, &transientLevel, &transientDecay, &transientTone });
    layoutRow (noisePanel.getContentBounds(), { &noiseOn, &noiseLevel, &noiseDecay, &noiseTone });
}

void MainPageComponent::layoutPanelRow (juce::Rectangle<int> row, ModulePanelComponent& left,
                                        ModulePanelComponent& middle, ModulePanelComponent& right)
{
    // Three equal widths after two gaps, with the right panel taking any remainder. For example,
    // 901 px gives 294, 9, 294, 9 and 295. A row narrower than 18 px gives 0-width panels, not
    // negative ones.
    const int panelWidth = juce::jmax (0, (row.getWidth() - 2 * rowGap) / 3);
    left.setBounds (row.removeFromLeft (panelWidth));
    row.removeFromLeft (rowGap);
    middle.setBounds (row.removeFromLeft (panelWidth));
    row.removeFromLeft (rowGap);
    right.setBounds (row);
}
} // namespace wrenfield::gui
