#pragma once

// The bar above everything: preset browsing and management, randomise and undo, master tune, output
// gain and the output meter. The preset dialogs it opens are its own members
// (HeaderComponentDialogs.cpp), so they close with it.

#include "editor/controls/SliderControl.h"
#include "editor/displays/StereoPeakMeterComponent.h"
#include "editor/header/PresetSelector.h"
#include "plugin/PresetRecords.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

class WrenfieldAudioProcessor;

namespace wrenfield::gui
{
class HeaderComponent : public juce::Component
{
public:
    explicit HeaderComponent (WrenfieldAudioProcessor& processor);
    ~HeaderComponent() override;

    // Every editor tick: the preset list and its selection, the button states.
    void refresh();
    // Every editor tick: consumes the processor's output peaks into the meter.
    void updateMeters();

    void resized() override;

private:
    void rebuildPresetList();
    void selectCurrentPreset (const PresetInfo& info);
    bool isUserChoosingPreset() const;

    void presetChosen();
    void stepPreset (int direction);
    void savePressed();
    void openFolderPressed();

    void showErrorMessage (const juce::String& message);
    void showSaveDialog (bool saveAsNew);
    void onSaveDialogFinished (int result, juce::AlertWindow& dialog);
    void confirmOverwriteCurrent();
    void confirmDeleteCurrent();
    void saveWithValues (const juce::String& name, const juce::String& author, bool overwriteExisting,
                         bool overwriteCurrent);
    void askOverwriteExisting (const juce::String& name, const juce::String& author);

    // Enters the box into the modal state (the framework deletes it once answered) and keeps a
    // pointer to it, so the destructor can close a box the header no longer exists to answer.
    void showDialog (juce::AlertWindow* dialog, std::function<void (int)> onFinished);
    void closeDialogs();

    WrenfieldAudioProcessor& processor;
    juce::AudioProcessorValueTreeState& valueTreeState;

    juce::Label brandKickerLabel;
    juce::Label brandTitleLabel;
    juce::Label versionLabel;
    juce::Label presetLabel;
    juce::TextButton previousButton;
    PresetSelector presetSelector;
    juce::TextButton nextButton;
    juce::TextButton randomButton;
    juce::TextButton undoButton;
    juce::Label amountLabel;
    ParameterKnob amountSlider;
    juce::TextButton saveButton;
    juce::TextButton saveAsButton;
    juce::TextButton deleteButton;
    juce::TextButton refreshButton;
    juce::TextButton openFolderButton;
    juce::Label statusLabel;
    SliderControl masterTuneControl { "Master Tune", " Hz", false, false };
    SliderControl outputGainControl { "Output", " dB", false, false };
    StereoPeakMeterComponent outputMeter;

    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> masterTuneAttachment;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> outputGainAttachment;

    std::vector<juce::String> presetIds;
    juce::int64 lastCatalogGeneration = -1;

    // The selector's id that the header last set or answered. A different id is a user's choice
    // whose change message is still queued: until it is answered no tick may move the selection
    // or renumber the items under it.
    int selectorIdHandled = 0;

    std::vector<juce::Component::SafePointer<juce::AlertWindow>> openDialogs;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HeaderComponent)
};
} // namespace wrenfield::gui
