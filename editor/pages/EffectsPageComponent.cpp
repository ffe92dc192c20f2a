/*
 * Builds and lays out the FX page: a rack strip with randomise, lock and reset-order buttons above
 * the chorus, delay and reverb panels. The constructor binds each control to the parameter of its
 * id through attachments. The exceptions are the three Position boxes, which go to an
 * FxOrderController that maps them onto the single order parameter. refresh runs each tick: the
 * controller resyncs the boxes, the Lock button mirrors the randomiser's lock for the rack, and
 * controls are dimmed or disabled according to bypass and the delay's sync mode.
 */
#include "editor/pages/EffectsPageComponent.h"

#include "editor/controls/ControlHelpers.h"
#include "editor/controls/EditorIds.h"
#include "engine/ParameterLayout.h"
#include "plugin/WrenfieldAudioProcessor.h"

#include <array>

namespace wrenfield::gui
{
namespace
{
// Every randomise and lock action on this page targets this one module, so the three units are
// randomised and locked together.
constexpr auto rack = RandomizationModule::effectsRack;
// Alpha for a control whose unit is bypassed or whose timing mode is off; active controls get 1.
constexpr float dimmedAlpha = 0.45f;

constexpr int rackHeaderHeight = 40;
constexpr int panelGap = 5;
constexpr int rackInsetX = 12;
constexpr int rackInsetY = 6;
constexpr int rackTitleWidth = 74;
constexpr int randomWidth = 92;
constexpr int rackButtonGap = 8;
constexpr int lockWidth = 74;
constexpr int resetOrderWidth = 120;

// Fixed column widths in pixels. The row's remaining width is shared out by makeEffectRowColumns.
constexpr int bypassColumnWidth = 78;
constexpr int positionColumnWidth = 110;
constexpr int syncColumnWidth = 105;
constexpr int columnGap = 8;
constexpr int syncGap = 3;

float alphaFor (bool active) noexcept { return active ? 1.0f : dimmedAlpha; }

// Takes from the left, never a negative width.
juce::Rectangle<int> takeLeft (juce::Rectangle<int>& area, int width)
{
    // Required because the shared width in makeEffectRowColumns goes negative once the content is
    // narrower than 137 px, the sync column plus four gaps.
    return area.removeFromLeft (juce::jmax (0, width));
}
} // namespace

EffectsPageComponent::EffectsPageComponent (WrenfieldAudioProcessor& p) : processor (p)
{
    auto& state = processor.getValueTreeState();
    setComponentID ("page.effects.content");

    const std::pair<ModulePanelComponent*, const char*> panels[] = { { &chorusPanel, "fx.chorus.panel" },
                                                                     { &delayPanel, "fx.delay.panel" },
                                                                     { &reverbPanel, "fx.reverb.panel" } };
    for (auto& [panel, id] : panels)
    {
        addAndMakeVisible (*panel);
        panel->setComponentID (id);
    }
    addAndMakeVisible (rackHeader);
    rackHeader.setComponentID ("fx.rack.header");
    // The rack buttons are children of the strip, so resized places them in the strip's own
    // coordinates.
    addAllAndMakeVisible (rackHeader, { &randomButton, &lockButton, &resetOrderButton });
    randomButton.setComponentID ("random.effectsRack");
    randomButton.setTooltip ("Randomize the unlocked FX controls");
    lockButton.setComponentID ("lock.effectsRack");
    lockButton.setTooltip ("Protect all FX controls from randomization");
    resetOrderButton.setComponentID ("fx.resetOrder");
    resetOrderButton.setTooltip ("Restore the Chorus, Delay, Reverb order");

    randomButton.onClick = [this] { onRandomizeRackClicked(); };
    lockButton.onClick = [this] { onLockRackClicked(); };

    // The rack strip's buttons stand for all three units, so the unit panels get none.
    addAllAndMakeVisible (chorusPanel,
                          { &chorusBypass, &chorusPosition, &chorusMix, &chorusRate, &chorusDepth, &chorusWidth });
    addAllAndMakeVisible (delayPanel, { &delayBypass, &delayPosition, &delayMix, &delaySync, &delayTime, &delayDivision,
                                        &delayFeedback, &delayTone });
    addAllAndMakeVisible (reverbPanel,
                          { &reverbBypass, &reverbPosition, &reverbMix, &reverbSize, &reverbPreDelay, &reverbDamping });

    // The item id is the position.
    for (auto* position : { &chorusPosition, &delayPosition, &reverbPosition })
        position->comboBox.addItemList ({ "1", "2", "3" }, 1);
    // Ids start at 1 in the parameter's choice order, so the division box's item positions match
    // the choices its attachment maps them to.
    delayDivision.comboBox.addItemList (getChoiceTexts (ParameterIndex::delaySyncDivision), 1);
    for (auto* bypass : { &chorusBypass, &delayBypass, &reverbBypass })
        bypass->button.setButtonText ({});
    delaySync.button.setButtonText ("Sync");

    const std::pair<juce::Component*, const char*> widgets[] = {
        { &chorusBypass.button, "chorusBypass" },
        { &chorusRate.slider, "chorusRate" },
        { &chorusDepth.slider, "chorusDepth" },
        { &chorusWidth.slider, "chorusWidth" },
        { &chorusMix.slider, "chorusMix" },
        { &delayBypass.button, "delayBypass" },
        { &delaySync.button, "delaySync" },
        { &delayTime.slider, "delayTime" },
        { &delayDivision.comboBox, "delaySyncDivision" },
        { &delayFeedback.slider, "delayFeedback" },
        { &delayTone.slider, "delayTone" },
        { &delayMix.slider, "delayMix" },
        { &reverbBypass.button, "reverbBypass" },
        { &reverbSize.slider, "reverbSize" },
        { &reverbPreDelay.slider, "reverbPreDelay" },
        { &reverbDamping.slider, "reverbDamping" },
        { &reverbMix.slider, "reverbMix" },
        { &chorusPosition.comboBox, "fx.position.chorus" },
        { &delayPosition.comboBox, "fx.position.delay" },
        { &reverbPosition.comboBox, "fx.position.reverb" },
    };
    // Every widget, the Position boxes included, is configured with its id and the focus position
    // that focusOrderOf gives for that id.
    for (auto& [widget, id] : widgets)
        configureParameterComponent (*widget, id, focusOrderOf (id));

    // Every widget above but the Position boxes is bound to the parameter of its id.
    for (auto& [widget, id] : widgets)
    {
        // dynamic_cast picks the attachment kind from the widget's type. The Position boxes are
        // combo boxes other than the division box, so they fall through every branch.
        if (auto* button = dynamic_cast<juce::Button*> (widget))
            buttonAttachments.push_back (
                std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (state, id, *button));
        else if (auto* slider = dynamic_cast<juce::Slider*> (widget))
            sliderAttachments.push_back (
                std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (state, id, *slider));
        else if (widget == &delayDivision.comboBox)
            divisionAttachment = std::make_unique<juce::AudioProcessorValueTreeState::ComboBoxAttachment> (
                state, id, delayDivision.comboBox);
    }

    // Created only after the Position boxes have their items, because its constructor selects ids
    // 1 to 3 for the current order.
    orderController = std::make_unique<FxOrderController> (state, chorusPosition.comboBox, delayPosition.comboBox,
                                                           reverbPosition.comboBox);
    resetOrderButton.onClick = [this] { onResetOrderClicked(); };

    // Sets the boxes, the lock state and the dimming before the page is first shown, not just from
    // the first tick.
    refresh();
}

EffectsPageComponent::~EffectsPageComponent() { endSliderGestures (*this, processor.getValueTreeState()); }

void EffectsPageComponent::refresh()
{
    // The controller runs first so the Position boxes show the order the parameter holds now,
    // which a host or another thread may have changed since the last tick.
    orderController->refresh();

    const bool locked = processor.getRandomizer().isLocked (rack);
    // Set without notification, so mirroring the lock never fires onLockRackClicked.
    lockButton.setToggleState (locked, juce::dontSendNotification);
    randomButton.setEnabled (!locked);
    randomButton.setAlpha (alphaFor (!locked));

    // The bypass toggles are kept in step by their attachments and read directly here; a toggle
    // that is on means the unit is bypassed.
    const bool chorusOn = !chorusBypass.button.getToggleState();
    setAlphaForAll ({ &chorusMix, &chorusRate, &chorusDepth, &chorusWidth }, alphaFor (chorusOn));

    const bool delayOn = !delayBypass.button.getToggleState();
    // Sync chooses which timing control works. With the delay on and synced, Division is enabled
    // and Free Time is disabled and dimmed. With the delay bypassed, both are disabled and dimmed,
    // while the other delay controls are only given an alpha.
    const bool synced = delaySync.button.getToggleState();
    setAlphaForAll ({ &delayMix, &delaySync, &delayFeedback, &delayTone }, alphaFor (delayOn));
    delayTime.setEnabled (delayOn && !synced);
    delayTime.setAlpha (alphaFor (delayOn && !synced));
    delayDivision.setEnabled (delayOn && synced);
    delayDivision.setAlpha (alphaFor (delayOn && synced));

    const bool reverbOn = !reverbBypass.button.getToggleState();
    setAlphaForAll ({ &reverbMix, &reverbSize, &reverbPreDelay, &reverbDamping }, alphaFor (reverbOn));
}

void EffectsPageComponent::resized()
{
    auto area = getLocalBounds();
    rackHeader.setBounds (area.removeFromTop (rackHeaderHeight));
    area.removeFromTop (panelGap);
    // For example, with 500 px left below the strip and its gap, chorus and delay each get (500 -
    // 10) / 3 = 163 px, and reverb takes the remaining 164 px.
    const int panelHeight = juce::jmax (0, (area.getHeight() - 2 * panelGap) / 3);
    chorusPanel.setBounds (area.removeFromTop (panelHeight));
    area.removeFromTop (panelGap);
    delayPanel.setBounds (area.removeFromTop (panelHeight));
    area.removeFromTop (panelGap);
    reverbPanel.setBounds (area);

    // Reset Order is pinned to the strip's right edge; Random and Lock follow the title's reserved
    // width from the left.
    auto strip = rackHeader.getLocalBounds().reduced (rackInsetX, rackInsetY);
    strip.removeFromLeft (rackTitleWidth);
    randomButton.setBounds (strip.removeFromLeft (randomWidth));
    strip.removeFromLeft (rackButtonGap);
    lockButton.setBounds (strip.removeFromLeft (lockWidth));
    resetOrderButton.setBounds (strip.removeFromRight (resetOrderWidth));

    // Seven columns; the 105 px fifth column stays empty on chorus and reverb so that their
    // later columns line up with the delay's.
    const auto makeEffectRowColumns = [] (juce::Rectangle<int> content)
    {
        std::array<juce::Rectangle<int>, 7> columns;
        columns[0] = takeLeft (content, bypassColumnWidth);
        takeLeft (content, columnGap);
        columns[1] = takeLeft (content, positionColumnWidth);
        takeLeft (content, columnGap);
        // For example, with 700 px left after the bypass and position columns, shared = (700 -
        // (105 + 32)) / 4 = 140. That gives columns of 140, 140, 105 and 140, each followed by a
        // gap, and the last column gets 700 - 525 - 32 = 143, rounding remainder included.
        const int shared = (content.getWidth() - (syncColumnWidth + 4 * columnGap)) / 4;
        const int widths[] = { shared, shared, syncColumnWidth, shared };
        for (size_t i = 0; i < std::size (widths); ++i)
        {
            columns[i + 2] = takeLeft (content, widths[i]);
            takeLeft (content, columnGap);
        }
        columns[6] = content;
        return columns;
    };

    const auto layoutUnit = [&] (ModulePanelComponent& panel, juce::Component& bypass, juce::Component& position,
                                 juce::Component& mix, juce::Component& second, juce::Component& third,
                                 juce::Component& fourth)
    {
        // Each unit's mix, second, third and fourth controls fill columns 2, 3, 5 and 6. The
        // caller gets column 4, which only the delay fills.
        const auto columns = makeEffectRowColumns (panel.getContentBounds());
        bypass.setBounds (columns[0]);
        position.setBounds (columns[1]);
        mix.setBounds (columns[2]);
        second.setBounds (columns[3]);
        third.setBounds (columns[5]);
        fourth.setBounds (columns[6]);
        return columns[4];
    };

    layoutUnit (chorusPanel, chorusBypass, chorusPosition, chorusMix, chorusRate, chorusDepth, chorusWidth);
    layoutUnit (reverbPanel, reverbBypass, reverbPosition, reverbMix, reverbSize, reverbPreDelay, reverbDamping);
    // For the delay, column 3 holds Free Time and the returned column 4 is stacked with Sync above
    // Division.
    auto timing = layoutUnit (delayPanel, delayBypass, delayPosition, delayMix, delayTime, delayFeedback, delayTone);
    // Sync takes half the column less the gap, and Division takes the rest. For example, 60 px
    // gives Sync 28, a 3 px gap and Division 29.
    delaySync.setBounds (timing.removeFromTop (juce::jmax (0, (timing.getHeight() - syncGap) / 2)));
    timing.removeFromTop (syncGap);
    delayDivision.setBounds (timing);
}

void EffectsPageComponent::onRandomizeRackClicked() { processor.randomizeModule (rack); }

void EffectsPageComponent::onLockRackClicked()
{
    // Refreshes at once, so Lock and Random show the new state without waiting for the next tick.
    processor.toggleRandomizationLock (rack);
    refresh();
}

void EffectsPageComponent::onResetOrderClicked() { orderController->resetOrder(); }
} // namespace wrenfield::gui
