// The header's preset dialogs: save, overwrite, delete and the failure box. Each box is made and
// tracked here rather than through the framework's fire-and-forget message boxes, so that a
// closed editor takes its open boxes with it instead of leaving one that answers into nothing.

#include "editor/header/HeaderComponent.h"

#include "plugin/WrenfieldAudioProcessor.h"

#include <algorithm>

namespace wrenfield::gui
{
namespace
{
const juce::String productTitle ("Wrenfield");
const juce::String overwriteTitle ("Overwrite User Preset");
// Used as the author wherever the current preset has none, both in the save dialog's author field
// and when overwriting the current preset.
const juce::String defaultAuthor ("User");
} // namespace

// The list is pruned only here, so between calls it can hold pointers the framework has already
// nulled. closeDialogs tolerates these because deleting a null pointer does nothing.
void HeaderComponent::showDialog (juce::AlertWindow* dialog, std::function<void (int)> onFinished)
{
    // A SafePointer reads null once its window is deleted, which is how a dismissed box is
    // recognised.
    const auto closed = [] (const juce::Component::SafePointer<juce::AlertWindow>& open) { return open == nullptr; };
    openDialogs.erase (std::remove_if (openDialogs.begin(), openDialogs.end(), closed), openDialogs.end());
    openDialogs.emplace_back (dialog);

    // A null callback still lets the box close and be deleted; its answer just reaches no one.
    auto* callback = onFinished != nullptr ? juce::ModalCallbackFunction::create (std::move (onFinished)) : nullptr;
    // The final true makes the framework delete the box once it is dismissed, so the header never
    // deletes an answered box itself.
    dialog->enterModalState (true, callback, true);
}

// Deleting a modal box cancels it: its callback still runs later, with 0, and finds no header.
void HeaderComponent::closeDialogs()
{
    for (auto& dialog : openDialogs)
        dialog.deleteAndZero();
    openDialogs.clear();
}

// An empty message shows no box, so a failed call that left its error string empty produces
// nothing on screen.
void HeaderComponent::showErrorMessage (const juce::String& message)
{
    if (message.isEmpty())
        return;

    showDialog (getLookAndFeel().createAlertWindow (productTitle, message, "OK", {}, {},
                                                    juce::MessageBoxIconType::WarningIcon, 1, this),
                nullptr);
}

// Save and Save As open the same box and differ only in title. The save always starts with both
// overwrite flags false, so a name that already exists leads to the overwrite question.
void HeaderComponent::showSaveDialog (bool saveAsNew)
{
    auto* dialog = new juce::AlertWindow (saveAsNew ? "Save Preset As" : "Save Preset",
                                          "Store the current 62-parameter sound in User presets.",
                                          juce::MessageBoxIconType::NoIcon, this);

    const auto info = processor.getCurrentPresetInfo();
    // A Custom sound is offered a placeholder name rather than its own; any other preset offers
    // its current name for editing.
    dialog->addTextEditor ("name", info.isCustom ? juce::String ("My Pluck") : info.name, "Name", false);
    dialog->addTextEditor ("author", info.author.isNotEmpty() ? info.author : defaultAuthor, "Author", false);
    // Return answers Save with 1 and Escape answers Cancel with 0; only 1 leads to a save.
    dialog->addButton ("Save", 1, juce::KeyPress (juce::KeyPress::returnKey));
    dialog->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));

    // The framework deletes the window only after this has run, so its editors can still be read.
    const SafePointer<juce::AlertWindow> window (dialog);
    // Both the header and the window are held as SafePointers, and the answer is dropped if either
    // has gone. So a box deleted by closeDialogs never saves, even though its callback still runs.
    showDialog (dialog, [header = SafePointer<HeaderComponent> (this), window] (int result)
    {
        if (header != nullptr && window != nullptr)
            header->onSaveDialogFinished (result, *window);
    });
}

void HeaderComponent::onSaveDialogFinished (int result, juce::AlertWindow& dialog)
{
    // As typed: the preset manager trims and validates.
    if (result == 1)
        saveWithValues (dialog.getTextEditorContents ("name"), dialog.getTextEditorContents ("author"), false, false);
}

// The name and author are copied into the callback when the box opens, so the answer saves under
// those values with both overwrite flags set.
void HeaderComponent::confirmOverwriteCurrent()
{
    const auto info = processor.getCurrentPresetInfo();

    // With two buttons, Overwrite answers 1 and Cancel answers 0.
    showDialog (getLookAndFeel().createAlertWindow (overwriteTitle, "Overwrite '" + info.name + "'?", "Overwrite",
                                                    "Cancel", {}, juce::MessageBoxIconType::QuestionIcon, 2, this),
                [header = SafePointer<HeaderComponent> (this), info] (int result)
                {
                    if (header != nullptr && result == 1)
                        header->saveWithValues (info.name, info.author.isNotEmpty() ? info.author : defaultAuthor,
                                                true, true);
                });
}

void HeaderComponent::confirmDeleteCurrent()
{
    const auto info = processor.getCurrentPresetInfo();
    // A preset that is not editable gets no box and no message.
    if (! info.isEditable)
        return;

    showDialog (getLookAndFeel().createAlertWindow ("Delete User Preset",
                                                    "Move '" + info.name + "' to the recycle bin?\n"
                                                        + info.file.getFullPathName(),
                                                    "Delete", "Cancel", {}, juce::MessageBoxIconType::WarningIcon, 2,
                                                    this),
                [header = SafePointer<HeaderComponent> (this)] (int result)
                {
                    // Whatever is current when the answer comes is what goes.
                    if (header == nullptr || result != 1)
                        return;
                    // A failure that leaves the error empty shows nothing, because
                    // showErrorMessage skips empty text.
                    juce::String error;
                    if (! header->processor.deleteCurrentUserPreset (error))
                        header->showErrorMessage (error);
                });
}

// The result of saveUserPreset picks the path: 0 is done, 1 means a file with that name exists and
// asks before retrying, and any other value shows the processor's error or a generic line. For
// example, typing an existing name returns 1, the overwrite box opens, and Overwrite calls back
// here with overwriteExisting set.
void HeaderComponent::saveWithValues (const juce::String& name, const juce::String& author, bool overwriteExisting,
                                      bool overwriteCurrent)
{
    juce::String error;
    const int result = processor.saveUserPreset (name, author, overwriteExisting, overwriteCurrent, error);

    if (result == 0)
        return;
    if (result == 1)
        askOverwriteExisting (name, author);
    else
        showErrorMessage (error.isNotEmpty() ? error : juce::String ("Preset could not be saved."));
}

// The typed name and author are captured by value, so the retry uses them unchanged.
// overwriteCurrent stays false, as it was on the first attempt.
void HeaderComponent::askOverwriteExisting (const juce::String& name, const juce::String& author)
{
    showDialog (getLookAndFeel().createAlertWindow (overwriteTitle,
                                                    "A User preset with this filename already exists. Overwrite it?",
                                                    "Overwrite", "Cancel", {}, juce::MessageBoxIconType::QuestionIcon,
                                                    2, this),
                [header = SafePointer<HeaderComponent> (this), name, author] (int result)
                {
                    if (header != nullptr && result == 1)
                        header->saveWithValues (name, author, true, false);
                });
}
} // namespace wrenfield::gui
