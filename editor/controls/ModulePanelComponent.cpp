/*
 * Paints a rounded panel with a title label along its top strip. configureRandomization adds a
 * randomise button and a lock toggle for one RandomizationModule and wires them to the processor.
 * Until it runs, processor is null: resized gives the whole strip to the title, and
 * refreshLockState and the button callbacks do nothing. Panels under 150 px tall get a tighter
 * strip and insets.
 */
#include "editor/controls/ModulePanelComponent.h"

#include "editor/Palette.h"
#include "plugin/WrenfieldAudioProcessor.h"

namespace wrenfield::gui
{
namespace
{
constexpr int shortPanelHeight = 150; // panels under this height get the tighter title strip
constexpr int titleInsetX = 14;
constexpr int titleTop = 7;
constexpr int shortTitleTop = 3;
constexpr int titleHeight = 22;
constexpr int shortTitleHeight = 18;
constexpr int panelButtonWidth = 38;
constexpr int gapBetweenButtons = 4;
constexpr int gapBeforeButtons = 6;
constexpr int contentInsetX = 12;
constexpr int contentInsetY = 8;
constexpr int shortContentInsetY = 4;
constexpr int titleStripHeight = 26;
constexpr int shortTitleStripHeight = 22;
constexpr float cornerSize = 8.0f;
// Dims the randomise button while its module is locked. The button is also disabled then.
constexpr float lockedAlpha = 0.45f;
} // namespace

// The label has an empty name and the title as its text. The buttons are added only in
// configureRandomization, so an unconfigured panel shows just the title.
ModulePanelComponent::ModulePanelComponent (const juce::String& title) : titleLabel ({}, title)
{
    titleLabel.setFont (juce::Font (13.0f, juce::Font::bold));
    titleLabel.setColour (juce::Label::textColourId, palette::accent);
    titleLabel.setJustificationType (juce::Justification::centredLeft);
    addAndMakeVisible (titleLabel);
}

ModulePanelComponent::~ModulePanelComponent() = default;

void ModulePanelComponent::configureRandomization (WrenfieldAudioProcessor& processorToUse,
                                                   RandomizationModule moduleToUse)
{
    processor = &processorToUse;
    module = moduleToUse;

    // The module id forms component ids such as random.filter and lock.filter, which are the ids
    // componentIds lists.
    const juce::String moduleId (getRandomizationModuleId (module));
    const juce::String moduleName (getRandomizationModuleName (module));
    randomizeButton.setComponentID ("random." + moduleId);
    lockButton.setComponentID ("lock." + moduleId);
    // The look-and-feel draws a dice and a padlock by these ids.
    randomizeButton.setButtonText ({});
    lockButton.setButtonText ({});
    randomizeButton.setTooltip ("Randomize " + moduleName);
    lockButton.setTooltip ("Lock " + moduleName + " against randomization");

    randomizeButton.onClick = [this]
    {
        if (processor != nullptr)
            processor->randomizeModule (module);
    };
    lockButton.onClick = [this]
    {
        if (processor == nullptr)
            return;
        processor->toggleRandomizationLock (module);
        // The toggle's own click state is overwritten here with the randomiser's lock, so the
        // button shows the stored lock, not the click.
        refreshLockState();
    };

    addAndMakeVisible (randomizeButton);
    addAndMakeVisible (lockButton);
    refreshLockState();
    // resized places the buttons only once processor is set, so a panel that is already sized must
    // be laid out again here.
    resized();
}

void ModulePanelComponent::refreshLockState()
{
    if (processor == nullptr)
        return;

    const bool locked = processor->getRandomizer().isLocked (module);
    // No notification, so mirroring the lock never fires onClick, which would toggle the lock
    // again.
    lockButton.setToggleState (locked, juce::dontSendNotification);
    randomizeButton.setEnabled (! locked);
    randomizeButton.setAlpha (locked ? lockedAlpha : 1.0f);
}

bool ModulePanelComponent::isShort() const noexcept { return getHeight() < shortPanelHeight; }

juce::Rectangle<int> ModulePanelComponent::getContentBounds() const
{
    // Example: a 120 px panel is short, so the insets are 12 by 4 and another 22 px goes, which
    // leaves content from y 26 to 116.
    auto area = getLocalBounds().reduced (contentInsetX, isShort() ? shortContentInsetY : contentInsetY);
    area.removeFromTop (isShort() ? shortTitleStripHeight : titleStripHeight);
    return area;
}

void ModulePanelComponent::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat().reduced (0.5f);
    g.setColour (palette::panel);
    g.fillRoundedRectangle (bounds, cornerSize);
    g.setColour (palette::outline);
    g.drawRoundedRectangle (bounds, cornerSize, 1.0f);
}

void ModulePanelComponent::resized()
{
    const bool shortPanel = isShort();
    // Very small panels shrink the title too: a short panel 20 px tall gets min(18, 14) = 14. The
    // jmax below stops the height going negative.
    const int height =
        shortPanel ? juce::jmin (shortTitleHeight, getHeight() - 6) : juce::jmin (titleHeight, getHeight() - 14);
    juce::Rectangle<int> row (titleInsetX, shortPanel ? shortTitleTop : titleTop,
                              juce::jmax (0, getWidth() - 2 * titleInsetX), juce::jmax (0, height));

    if (processor != nullptr)
    {
        // Cut from the right, lock outermost, each piece clipped to what is left. Example: a 200
        // px panel has a 172 px row; lock 38, gap 4, dice 38 and gap 6 leave 86 px for the title.
        lockButton.setBounds (row.removeFromRight (juce::jmin (panelButtonWidth, row.getWidth())));
        row.removeFromRight (juce::jmin (gapBetweenButtons, row.getWidth()));
        randomizeButton.setBounds (row.removeFromRight (juce::jmin (panelButtonWidth, row.getWidth())));
        row.removeFromRight (juce::jmin (gapBeforeButtons, row.getWidth()));
    }
    titleLabel.setBounds (row);
}
} // namespace wrenfield::gui
