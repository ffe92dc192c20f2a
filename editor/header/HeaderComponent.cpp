/*
 * Builds the editor's top strip: brand labels, a preset browser (selector, step buttons, action
 * row and status), randomizer controls, tune and gain knobs attached to parameters, and a stereo
 * output meter. Buttons and the amount slider call straight into the processor. refresh brings the
 * preset list, the selection and the enabled buttons back in line with the processor, and
 * updateMeters passes it the latest peaks. Selector item ids map to presetIds by an offset of
 * firstPresetItemId. selectorIdHandled holds the id last acted on, so a refresh never overrides a
 * choice still on its way.
 */
#include "editor/header/HeaderComponent.h"

#include "editor/Palette.h"
#include "editor/controls/ControlHelpers.h"
#include "editor/controls/EditorIds.h"
#include "editor/header/PresetList.h"
#include "plugin/WrenfieldAudioProcessor.h"

namespace wrenfield::gui
{
namespace
{
constexpr int meterWidth = 80;
constexpr int meterInset = 2;
constexpr int innerMarginX = 8;
constexpr int innerMarginY = 5;
constexpr int brandWidth = 226;
constexpr int kickerHeight = 24;
constexpr int titleHeight = 48;
constexpr int versionHeight = 24;
constexpr int gap = 8;
constexpr int tuneBlockWidth = 218;
constexpr int tuneKnobWidth = 105;
constexpr int randomBlockWidth = 205;
constexpr int amountColumnWidth = 92;
constexpr int amountLabelHeight = 24;
constexpr int amountSliderInset = 4;
constexpr int randomButtonsInset = 2;
// 205 - 92 - 8 - 4 leaves 101 px for the Random and Undo buttons.
constexpr int randomButtonsWidth = randomBlockWidth - amountColumnWidth - gap - 4;
constexpr int randomButtonTop = 5;
constexpr int randomButtonHeight = 30;
constexpr int randomButtonGap = 4;
constexpr int presetRowHeight = 44;
constexpr int presetLabelWidth = 48;
constexpr int stepSlotWidth = 38;
constexpr int selectorMargin = 4;
constexpr int selectorTop = 5;
constexpr int selectorHeight = 34;
constexpr int actionRowHeight = 40;
constexpr int actionRowIndent = 84;
constexpr int actionSlotWidth = 84;
constexpr int openFolderSlotWidth = 112;
constexpr int buttonInsetX = 2;
constexpr int buttonInsetY = 5;

// This font family is used by the two large brand labels.
const juce::String brandFontName ("Arial");

// Only digits and decimal separators count: "-5" is read as 5.
double amountFromText (const juce::String& text)
{
    // Example: "45%" keeps "45" and gives 0.45. "1,5" becomes "1.5" and gives 0.015.
    return text.retainCharacters ("0123456789.,").replaceCharacter (',', '.').getDoubleValue() * 0.01;
}

// With zero decimal places, 0.45 shows as "45%".
juce::String textFromAmount (double amount) { return juce::String (amount * 100.0, 0) + "%"; }

void styleLabel (juce::Label& label, const juce::String& text, const juce::Font& font, juce::Colour colour,
                 juce::Justification justification)
{
    label.setText (text, juce::dontSendNotification);
    label.setFont (font);
    label.setColour (juce::Label::textColourId, colour);
    label.setJustificationType (justification);
}
} // namespace

HeaderComponent::HeaderComponent (WrenfieldAudioProcessor& p)
    : processor (p),
      valueTreeState (p.getValueTreeState())
{
    setComponentID ("wrenfield.header");

    styleLabel (brandKickerLabel, "BRIARNOOK",
                juce::Font (brandFontName, 15.5f, juce::Font::bold | juce::Font::italic).withHorizontalScale (0.92f),
                palette::brand, juce::Justification::bottomLeft);
    brandKickerLabel.setComponentID ("brand.kicker");
    styleLabel (brandTitleLabel, "NookSynth",
                juce::Font (brandFontName, 31.0f, juce::Font::bold | juce::Font::italic).withHorizontalScale (0.9f),
                palette::brand, juce::Justification::centredLeft);
    brandTitleLabel.setComponentID ("brand.title");
    styleLabel (versionLabel, juce::String ("Wrenfield v") + JucePlugin_VersionString, juce::Font (13.0f),
                palette::textMuted, juce::Justification::centredLeft);
    styleLabel (presetLabel, "Preset", juce::Font (16.0f, juce::Font::bold), palette::text,
                juce::Justification::centredLeft);
    styleLabel (amountLabel, "Amount", juce::Font (13.0f, juce::Font::bold), palette::text,
                juce::Justification::centred);
    statusLabel.setColour (juce::Label::textColourId, palette::textMuted);
    statusLabel.setJustificationType (juce::Justification::centredLeft);
    statusLabel.setComponentID ("preset.status");

    // Pairs each button with its text, component ID and tooltip so that one loop sets up all nine.
    struct ButtonRow
    {
        juce::TextButton& button;
        const char* text;
        const char* id;
        const char* tooltip;
    };
    const ButtonRow buttons[] = {
        { previousButton, "<", "preset.previous", "Previous catalog preset" },
        { nextButton, ">", "preset.next", "Next catalog preset" },
        { randomButton, "Random", "random.master", "Randomize all unlocked sound modules" },
        { undoButton, "Undo", "random.undo", "Restore the sound from before the last randomization" },
        { saveButton, "Save", "preset.save", "Save changes to the current editable preset" },
        { saveAsButton, "Save As...", "preset.saveAs", "Save the current sound as a new User preset" },
        { deleteButton, "Delete", "preset.delete", "Delete the selected editable User preset" },
        { refreshButton, "Refresh", "preset.refresh", "Refresh the User and Pack preset catalog" },
        { openFolderButton, "Open Folder", "preset.openFolder", "Open the Wrenfield preset folder" },
    };
    for (const auto& row : buttons)
    {
        row.button.setButtonText (row.text);
        row.button.setComponentID (row.id);
        row.button.setTooltip (row.tooltip);
    }

    presetSelector.setColour (juce::ComboBox::backgroundColourId, palette::background);
    presetSelector.setColour (juce::ComboBox::textColourId, palette::text);
    presetSelector.setColour (juce::ComboBox::outlineColourId, palette::outline);
    presetSelector.setComponentID ("preset.selector");
    presetSelector.setTooltip ("Choose an embedded Factory, User, or Pack preset");

    amountSlider.setComponentID ("random.amount");
    amountSlider.setWantsKeyboardFocus (true);
    amountSlider.setTooltip ("Set how strongly Random moves unlocked sound parameters");
    amountSlider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    amountSlider.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 62, 24);
    amountSlider.setColour (juce::Slider::textBoxTextColourId, palette::accent);
    amountSlider.setColour (juce::Slider::textBoxBackgroundColourId, palette::background);
    amountSlider.setColour (juce::Slider::textBoxOutlineColourId, palette::outline);
    // Steps of 0.01 match the whole percents that textFromAmount shows.
    amountSlider.setRange (0.0, 1.0, 0.01);
    // The value is set without notification so that showing the randomizer's amount does not write
    // it back through onValueChange. updateText refreshes the box, which such a silent set would
    // otherwise leave stale.
    const auto showRandomizerAmount = [this]
    {
        amountSlider.setValue (processor.getRandomizer().getAmount(), juce::dontSendNotification);
        amountSlider.updateText();
    };
    showRandomizerAmount();
    amountSlider.textFromValueFunction = textFromAmount;
    // Text that holdsANumber rejects keeps the current value instead of jumping to 0.
    amountSlider.valueFromTextFunction = [this] (const juce::String& text)
    { return holdsANumber (text) ? amountFromText (text) : amountSlider.getValue(); };
    // Called again now that textFromAmount is installed, so the box shows the amount as a
    // percentage.
    showRandomizerAmount();

    previousButton.setExplicitFocusOrder (focusOrderOf ("preset.previous"));
    presetSelector.setExplicitFocusOrder (focusOrderOf ("preset.selector"));
    nextButton.setExplicitFocusOrder (focusOrderOf ("preset.next"));
    // Focus order is looked up by the same IDs the components carry.
    configureParameterComponent (masterTuneControl.slider, "masterTune", focusOrderOf ("masterTune"));
    configureParameterComponent (outputGainControl.slider, "outputGain", focusOrderOf ("outputGain"));

    // Programmatic selection uses dontSendNotification, so only a selection made by the user
    // reaches presetChosen.
    presetSelector.onChange = [this] { presetChosen(); };
    presetSelector.onStep = [this] (int direction) { stepPreset (direction); };
    previousButton.onClick = [this] { stepPreset (-1); };
    nextButton.onClick = [this] { stepPreset (1); };
    randomButton.onClick = [this] { processor.randomizeAll(); };
    undoButton.onClick = [this] { processor.undoRandomization(); };
    amountSlider.onValueChange = [this] { processor.getRandomizer().setAmount ((float) amountSlider.getValue()); };
    saveButton.onClick = [this] { savePressed(); };
    saveAsButton.onClick = [this] { showSaveDialog (true); };
    deleteButton.onClick = [this] { confirmDeleteCurrent(); };
    refreshButton.onClick = [this] { processor.refreshPresetCatalog(); };
    openFolderButton.onClick = [this] { openFolderPressed(); };

    addAllAndMakeVisible (*this, { &brandKickerLabel, &brandTitleLabel, &versionLabel, &presetLabel, &previousButton,
                                   &presetSelector, &nextButton, &randomButton, &undoButton, &amountLabel,
                                   &amountSlider, &saveButton, &saveAsButton, &deleteButton, &refreshButton,
                                   &openFolderButton, &statusLabel, &masterTuneControl, &outputGainControl,
                                   &outputMeter });

    // The attachments keep each knob and its parameter in step from here on.
    masterTuneAttachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (
        valueTreeState, "masterTune", masterTuneControl.slider);
    outputGainAttachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (
        valueTreeState, "outputGain", outputGainControl.slider);

    // Fills the selector before the first refresh arrives.
    rebuildPresetList();
}

HeaderComponent::~HeaderComponent()
{
    // Open slider gestures and dialogs are closed while every member still exists.
    endSliderGestures (*this, valueTreeState);
    closeDialogs();
    // The menu shows a copy of the items and would otherwise linger until its own timer notices.
    if (presetSelector.isPopupActive())
        presetSelector.hidePopup();
}

//==============================================================================
void HeaderComponent::refresh()
{
    // Read once, then used both for the selection and for whether Delete is enabled.
    const auto info = processor.getCurrentPresetInfo();

    // While a choice is pending, the list and selection stay untouched so the choice is neither
    // lost nor applied to the wrong item.
    if (! isUserChoosingPreset())
    {
        rebuildPresetList();
        selectCurrentPreset (info);
    }

    undoButton.setEnabled (processor.getRandomizer().canUndo());
    deleteButton.setEnabled (info.isEditable);
    // Without preset file access, every file-based action is disabled. Delete follows only the
    // current preset's editability.
    const bool fileAccess = processor.hasPresetFileAccess();
    for (auto* button : { &saveButton, &saveAsButton, &refreshButton, &openFolderButton })
        button->setEnabled (fileAccess);
}

void HeaderComponent::updateMeters()
{
    const auto [left, right] = processor.consumeOutputPeaks();
    outputMeter.setLevels (left, right);
}

// A menu shows a copy of the items and answers with an item id; a selection made from it is
// reported later, asynchronously. A rebuild or a reselection in between would act on the wrong
// item or swallow the choice.
bool HeaderComponent::isUserChoosingPreset() const
{
    // A selected id that differs from the handled one means the selector has reported a choice
    // that presetChosen has not yet handled.
    return presetSelector.isPopupActive() || presetSelector.getSelectedId() != selectorIdHandled;
}

void HeaderComponent::rebuildPresetList()
{
    // Copying the catalogue takes its lock and can hold thousands of entries: only when it changed.
    if (processor.getPresetCatalogGeneration() == lastCatalogGeneration)
        return;

    const auto catalog = processor.getPresetCatalog();
    lastCatalogGeneration = catalog.generation;

    auto list = buildPresetList (processor.getFactoryLibrary(), catalog);
    fillPresetSelector (presetSelector, list);
    presetIds = std::move (list.presetIds);
    statusLabel.setText (list.statusText, juce::dontSendNotification);
    // The selection that fillPresetSelector left is marked as handled, so the rebuild itself does
    // not look like a pending choice.
    selectorIdHandled = presetSelector.getSelectedId();
}

void HeaderComponent::selectCurrentPreset (const PresetInfo& info)
{
    // Starts at the custom item. If the id appears more than once, the last match wins. Example: a
    // match at index 2 selects firstPresetItemId + 2.
    int selected = PresetList::customItemId;
    for (size_t k = 0; k < presetIds.size(); ++k)
        if (presetIds[k] == info.id)
            selected = PresetList::firstPresetItemId + (int) k;

    // A named sound missing from the list (a legacy preset beside the factory list) shows its name
    // with nothing selected, never through ComboBox::setText, which would select any item that
    // happens to share it.
    if (selected == PresetList::customItemId && ! info.isCustom)
    {
        presetSelector.showUnlistedName (info.name);
        // An empty selection reads back as id 0, so storing 0 here keeps isUserChoosingPreset
        // false.
        selectorIdHandled = 0;
        return;
    }

    // Set silently so that showing the current preset does not fire presetChosen and load it
    // again.
    presetSelector.setSelectedId (selected, juce::dontSendNotification);
    selectorIdHandled = selected;
}

//==============================================================================
void HeaderComponent::presetChosen()
{
    const int chosenId = presetSelector.getSelectedId();
    // Recorded before the range check, so picking an item with no preset behind it still counts as
    // handled.
    selectorIdHandled = chosenId;

    // Example: item id firstPresetItemId + 3 loads presetIds[3]. Ids below the offset, such as the
    // custom item, load nothing.
    const int k = chosenId - PresetList::firstPresetItemId;
    if (k < 0 || k >= (int) presetIds.size())
        return;

    juce::String error;
    // On failure the processor fills error, and that text is shown.
    if (! processor.loadPresetById (presetIds[(size_t) k], error))
        showErrorMessage (error);
}

void HeaderComponent::stepPreset (int direction)
{
    juce::String error;
    if (! processor.stepPreset (direction, error))
        showErrorMessage (error);
}

void HeaderComponent::savePressed()
{
    // An editable preset is overwritten after confirmation. Any other preset goes through the save
    // dialog.
    if (processor.getCurrentPresetInfo().isEditable)
        confirmOverwriteCurrent();
    else
        showSaveDialog (false);
}

void HeaderComponent::openFolderPressed()
{
    juce::String error;
    if (! processor.openPresetFolder (error))
        showErrorMessage (error.isNotEmpty() ? error : juce::String ("Preset file access is unavailable."));
}

//==============================================================================
void HeaderComponent::resized()
{
    auto area = getLocalBounds();

    // The meter takes the rightmost 80 px, inset 2 px on each side, so it ends up 76 px wide.
    outputMeter.setBounds (area.removeFromRight (meterWidth).reduced (meterInset, 0));

    // Everything else sits 8 px in from the sides and 5 px in from the top and bottom.
    auto inner = area.reduced (innerMarginX, innerMarginY);

    // The brand column is 226 px wide, with kicker, title and version stacked 24, 48 and 24 px
    // tall.
    auto brand = inner.removeFromLeft (brandWidth);
    brandKickerLabel.setBounds (brand.removeFromTop (kickerHeight));
    brandTitleLabel.setBounds (brand.removeFromTop (titleHeight));
    versionLabel.setBounds (brand.removeFromTop (versionHeight));

    inner.removeFromLeft (gap);
    inner.removeFromRight (gap);

    // The tune block is grown back vertically by the margin so both knobs use the full height: 105
    // px for tune, an 8 px gap, and the remaining 105 px for gain.
    auto tune = inner.removeFromRight (tuneBlockWidth).expanded (0, innerMarginY);
    masterTuneControl.setBounds (tune.removeFromLeft (tuneKnobWidth));
    tune.removeFromLeft (gap);
    outputGainControl.setBounds (tune);

    inner.removeFromRight (gap);

    auto random = inner.removeFromRight (randomBlockWidth);
    const auto amountColumn = random.removeFromRight (amountColumnWidth);
    // The amount column is placed against the component's own top and height rather than the inset
    // area: the label takes the top 24 px and the slider everything below it.
    amountLabel.setBounds (amountColumn.getX(), 0, amountColumn.getWidth(),
                           juce::jmin (amountLabelHeight, getHeight()));
    amountSlider.setBounds (juce::Rectangle<int> (amountColumn.getX(), amountLabelHeight, amountColumn.getWidth(),
                                                  juce::jmax (0, getHeight() - amountLabelHeight))
                                .reduced (amountSliderInset, 0));
    const int buttonsX = random.getX() + randomButtonsInset;
    // The button width is at most 101 px, never wider than the space left and never negative.
    const int buttonsWidth = juce::jmax (0, juce::jmin (randomButtonsWidth, random.getRight() - buttonsX));
    randomButton.setBounds (buttonsX, inner.getY() + randomButtonTop, buttonsWidth, randomButtonHeight);
    // Random starts 5 px below the inset top and is 30 px tall, so Undo starts 39 px below it
    // after the 4 px gap.
    undoButton.setBounds (buttonsX, randomButton.getBottom() + randomButtonGap, buttonsWidth, randomButtonHeight);

    inner.removeFromRight (gap);

    auto presetArea = inner;
    // The first row is 44 px: a 48 px label, the step buttons in 38 px slots at each end, and the
    // selector between them, 4 px in from each side, 5 px down and 34 px tall.
    auto firstRow = presetArea.removeFromTop (presetRowHeight);
    presetLabel.setBounds (firstRow.removeFromLeft (presetLabelWidth));
    previousButton.setBounds (firstRow.removeFromLeft (stepSlotWidth).reduced (buttonInsetX, buttonInsetY));
    nextButton.setBounds (firstRow.removeFromRight (stepSlotWidth).reduced (buttonInsetX, buttonInsetY));
    auto selectorArea = firstRow.reduced (selectorMargin, 0).withTrimmedTop (selectorTop);
    presetSelector.setBounds (selectorArea.removeFromTop (selectorHeight));

    auto secondRow = presetArea.removeFromTop (actionRowHeight);
    // The action row starts 84 px in. Its four 84 px slots and one 112 px slot, each inset 2 by 5,
    // give buttons 80 by 30 and 108 by 30.
    secondRow.removeFromLeft (actionRowIndent);
    for (auto [button, width] : { std::pair<juce::TextButton*, int> { &saveButton, actionSlotWidth },
                                  { &saveAsButton, actionSlotWidth },
                                  { &deleteButton, actionSlotWidth },
                                  { &refreshButton, actionSlotWidth },
                                  { &openFolderButton, openFolderSlotWidth } })
        button->setBounds (secondRow.removeFromLeft (width).reduced (buttonInsetX, buttonInsetY));

    // The status label takes whatever height is left below the two 44 and 40 px rows.
    statusLabel.setBounds (presetArea);
}
} // namespace wrenfield::gui
