/*
 * Checks the header's preset dialogs end to end against a real editor and processor.
 * `SaveAndDeleteFlows` is table driven: each case builds a fresh rig, sets up a sound with an
 * `Arrange` callback, clicks a header button, and answers each expected alert in order through
 * `answerBox`, which also checks the box's title, description and prefilled fields. After the
 * answers it checks that no box is left, that exactly the expected files exist below User with the
 * expected name, author and cutoff, that the catalogue lists them, and what text the selector
 * shows. The other two tests close the editor, or delete editor and processor, while a box or menu
 * is open, and check that nothing stays modal and no preset file changes.
 */
#include "tests/editor/header/HeaderTestSupport.h"
#include "tests/support/ProcessorHarness.h"
#include "tests/support/RequireDisplay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <optional>

namespace
{
using namespace wrenfield;

using Arrange = std::function<void (test::EditorRig&)>;

class PresetDialogsTest : public ::testing::Test
{
protected:
    // Not every test here goes through a rig: one builds its editor window by hand.
    void SetUp() override { test::requireDisplay(); }
    // Clears boxes left by a failed case, so they cannot block the next test's editor.
    void TearDown() override { test::dismissAllModals(); }
};

Arrange customSound()
{
    // Sets a cutoff value that the cases expect not to match any preset, so the selector reads
    // "Custom" until the sound is saved.
    return [] (test::EditorRig& rig) { test::setPlain (rig.getProcessor(), "filterCutoff", 1234.5f); };
}

Arrange factorySound (const juce::String& id)
{
    return [id] (test::EditorRig& rig)
    {
        juce::String error;
        ASSERT_TRUE (rig.getProcessor().loadPresetById (id, error)) << error;
    };
}

// For example, "User/Bass/Warm Bass.wrenfieldpreset" becomes "user:user/bass/warm
// bass.wrenfieldpreset".
juce::String userPresetId (const juce::String& relativePath) { return "user:" + relativePath.toLowerCase(); }

// A user preset on disk, catalogued and loaded: the current sound is editable.
Arrange userSound (const juce::String& relativePath, const juce::String& name, const juce::String& author,
                   float cutoffHz)
{
    return [=] (test::EditorRig& rig)
    {
        test::writePresetFile (rig, relativePath, name, author, cutoffHz);
        const auto id = userPresetId (relativePath);
        // The preset is loaded only after the catalogue lists its id, so the load does not race
        // the background scan.
        test::rescanUntil (rig, [&] (const PresetCatalog& c) { return test::catalogHas (c, id); });
        juce::String error;
        ASSERT_TRUE (rig.getProcessor().loadPresetById (id, error)) << error;
        ASSERT_TRUE (rig.getProcessor().getCurrentPresetInfo().isEditable);
    };
}

// Runs the two steps in order; the cases use it to change the sound after a user preset has been
// loaded, so the current sound no longer matches that file.
Arrange both (Arrange first, Arrange second)
{
    return [=] (test::EditorRig& rig)
    {
        first (rig);
        second (rig);
    };
}

// A host restoring a state: the sound stays, the preset it came from is forgotten.
void restoreHostState (test::EditorRig& rig)
{
    auto& processor = rig.getProcessor();
    juce::MemoryBlock state;
    // A round trip through the host state, as a host would do it while a box is open.
    processor.getStateInformation (state);
    processor.setStateInformation (state.getData(), (int) state.getSize());
}

struct Answer
{
    juce::String title;
    // `answerBox` replaces the placeholder with the rig's preset root path before comparing.
    juce::String message;                           // "{root}" stands for the preset root
    juce::String press;                             // a button's text, or "escape" / "return"
    // Cases use this to call `restoreHostState` while a box is open, which makes the processor
    // refuse the action that follows.
    std::function<void (test::EditorRig&)> before;  // runs while the box is open, just before the answer
};

struct SavedFile
{
    juce::String path;   // below User
    juce::String name;
    juce::String author;
    float cutoffHz;
};

struct SaveDeleteCase
{
    // Also marks the factory case: a trace that starts with "factory" adds that preset's saved
    // file to the expected files.
    const char* trace;
    Arrange sound;
    const char* button;
    // Checked only when the box has a "name" text editor, which is how a save box is told apart
    // from the others.
    juce::String shownName;    // prefilled in the save dialog, when there is one
    juce::String shownAuthor;
    // Nothing is typed when empty; an empty `juce::String` does type an empty name, which the
    // empty-name case relies on.
    std::optional<juce::String> typedName;
    std::vector<Answer> answers;
    // Paths relative to User; listed in `userFiles`' sorted order, because the two lists are
    // compared as they stand.
    std::vector<SavedFile> files;   // every file below User afterwards
    juce::String label;             // the selector's text on the next tick
};

const juce::String saveMessage ("Store the current 62-parameter sound in User presets.");
const juce::String existsMessage ("A User preset with this filename already exists. Overwrite it?");

// Checks the front box and then answers it. Keys are sent to the box itself, buttons are found by
// their text, and messages are pumped afterwards so the box's callback runs and any next box is
// open before the next answer.
void answerBox (test::EditorRig& rig, const Answer& answer, const SaveDeleteCase& c)
{
    auto* box = test::frontAlert();
    ASSERT_NE (box, nullptr) << "no box for the answer " << answer.press;
    // While any box is open the editor must be blocked by it.
    EXPECT_TRUE (rig.getEditor().isCurrentlyBlockedByAnotherModalComponent());

    const auto message = answer.message.replace ("{root}", rig.getPresetRoot().getFullPathName());
    EXPECT_EQ (box->getName(), answer.title);
    // The box's description is its title, a full stop and a space, then the message.
    EXPECT_EQ (box->getDescription(), answer.title + ". " + message);

    if (auto* name = box->getTextEditor ("name"))
    {
        EXPECT_EQ (name->getText(), c.shownName);
        EXPECT_EQ (box->getTextEditorContents ("author"), c.shownAuthor);
        // The typed name replaces the prefilled one before `before` runs and before the answer is
        // pressed.
        if (c.typedName.has_value())
            name->setText (*c.typedName);
    }

    if (answer.before != nullptr)
        answer.before (rig);

    if (answer.press == "escape" || answer.press == "return")
    {
        test::pressKey (*box, juce::KeyPress (answer.press == "escape" ? juce::KeyPress::escapeKey
                                                                                  : juce::KeyPress::returnKey));
    }
    else
    {
        auto* button = test::findButtonWithText (*box, answer.press);
        ASSERT_NE (button, nullptr) << answer.press;
        test::click (*button);
    }
    // Lets the answered box close and its result reach the header, which may open the next box in
    // the case.
    test::pumpMessages (10);
}

TEST_F (PresetDialogsTest, SaveAndDeleteFlows)
{
    const Answer saveAnswer { "Save Preset", saveMessage, "Save", nullptr };
    const Answer saveAsAnswer { "Save Preset As", saveMessage, "Save", nullptr };
    // Each row reads: trace, sound, button, prefilled name and author, typed name, boxes in order,
    // files left below User, and the selector label. The "A/B" row shows a name kept as typed in a
    // file called A_B.wrenfieldpreset. The case-only rename keeps the file Warm.wrenfieldpreset
    // but stores the name "warm", author User and cutoff 999.
    const SaveDeleteCase cases[] = {
        { "Custom: Save names it My Pluck by User", customSound(), "preset.save", "My Pluck", "User", std::nullopt,
          { saveAnswer }, { { "My Pluck.wrenfieldpreset", "My Pluck", "User", 1234.5f } }, "My Pluck" },
        { "Return answers Save", customSound(), "preset.save", "My Pluck", "User", std::nullopt,
          { { "Save Preset", saveMessage, "return", nullptr } },
          { { "My Pluck.wrenfieldpreset", "My Pluck", "User", 1234.5f } }, "My Pluck" },
        { "factory: Save starts from its name and author", factorySound ("factory12:deep-001"), "preset.save",
          "DEEP_001", "Orbisant", std::nullopt, { saveAnswer }, {}, "DEEP_001" },
        { "editable in a subfolder with no author: Save confirms and signs as User",
          userSound ("User/Bass/Warm Bass.wrenfieldpreset", "Warm Bass", "", 400.0f), "preset.save", {}, {},
          std::nullopt, { { "Overwrite User Preset", "Overwrite 'Warm Bass'?", "Overwrite", nullptr } },
          { { "Bass/Warm Bass.wrenfieldpreset", "Warm Bass", "User", 400.0f } }, "Bass / Warm Bass" },
        { "overwrite confirmed after a host restore: the processor refuses",
          userSound ("User/Bass/Warm Bass.wrenfieldpreset", "Warm Bass", "Ann", 400.0f), "preset.save", {}, {},
          std::nullopt,
          { { "Overwrite User Preset", "Overwrite 'Warm Bass'?", "Overwrite", restoreHostState },
            { "Wrenfield", "The current sound is not an editable User preset.", "OK", nullptr } },
          { { "Bass/Warm Bass.wrenfieldpreset", "Warm Bass", "Ann", 400.0f } }, "Custom" },
        { "Save As with the same name asks, then overwrites that file",
          userSound ("User/Warm.wrenfieldpreset", "Warm", "Ann", 420.0f), "preset.saveAs", "Warm", "Ann",
          std::nullopt,
          { saveAsAnswer, { "Overwrite User Preset", existsMessage, "Overwrite", nullptr } },
          { { "Warm.wrenfieldpreset", "Warm", "Ann", 420.0f } }, "Warm" },
        { "a changed sound saved over a name that exists, then Cancel: the file stays",
          both (userSound ("User/Warm.wrenfieldpreset", "Warm", "Ann", 420.0f),
                [] (test::EditorRig& rig) { test::setPlain (rig.getProcessor(), "filterCutoff", 999.0f); }),
          "preset.saveAs", "My Pluck", "User", juce::String ("Warm"),
          { saveAsAnswer, { "Overwrite User Preset", existsMessage, "Cancel", nullptr } },
          { { "Warm.wrenfieldpreset", "Warm", "Ann", 420.0f } }, "Custom" },
        { "a name that differs only in case is the same preset",
          both (userSound ("User/Warm.wrenfieldpreset", "Warm", "Ann", 420.0f),
                [] (test::EditorRig& rig) { test::setPlain (rig.getProcessor(), "filterCutoff", 999.0f); }),
          "preset.saveAs", "My Pluck", "User", juce::String ("warm"),
          { saveAsAnswer, { "Overwrite User Preset", existsMessage, "Overwrite", nullptr } },
          { { "Warm.wrenfieldpreset", "warm", "User", 999.0f } }, "warm" },
        { "an empty name", customSound(), "preset.save", "My Pluck", "User", juce::String(),
          { saveAnswer, { "Wrenfield", "Preset name or author is invalid.", "OK", nullptr } }, {}, "Custom" },
        { "81 characters", customSound(), "preset.save", "My Pluck", "User", juce::String::repeatedString ("n", 81),
          { saveAnswer, { "Wrenfield", "Preset name or author is invalid.", "OK", nullptr } }, {}, "Custom" },
        { "dots only", customSound(), "preset.save", "My Pluck", "User", juce::String ("..."),
          { saveAnswer, { "Wrenfield", "Preset name does not produce a safe Windows filename.", "OK", nullptr } }, {},
          "Custom" },
        { "A/B keeps its name in a safe file", customSound(), "preset.save", "My Pluck", "User", juce::String ("A/B"),
          { saveAnswer }, { { "A_B.wrenfieldpreset", "A/B", "User", 1234.5f } }, "A/B" },
        { "Cancel", customSound(), "preset.save", "My Pluck", "User", std::nullopt,
          { { "Save Preset", saveMessage, "Cancel", nullptr } }, {}, "Custom" },
        { "Escape", customSound(), "preset.saveAs", "My Pluck", "User", std::nullopt,
          { { "Save Preset As", saveMessage, "escape", nullptr } }, {}, "Custom" },
        { "a plain file where the User folder belongs",
          both (customSound(),
                [] (test::EditorRig& rig)
                {
                    // Replaces the User folder with a plain file, so the save cannot create its
                    // folder and ends in the error box; `userFiles` then finds no files.
                    const auto user = rig.getPresetRoot().getChildFile ("User");
                    ASSERT_TRUE (user.deleteRecursively());
                    test::TemporaryHome::writeFile (user, "in the way");
                }),
          "preset.save", "My Pluck", "User", std::nullopt,
          { saveAnswer, { "Wrenfield", "Could not create the preset root or User directory.", "OK", nullptr } }, {},
          "Custom" },
        { "Delete names the preset and its file on a line of its own",
          userSound ("User/Bass/Warm Bass.wrenfieldpreset", "Warm Bass", "Ann", 400.0f), "preset.delete", {}, {},
          std::nullopt,
          { { "Delete User Preset", "Move 'Warm Bass' to the recycle bin?\n{root}/User/Bass/Warm Bass.wrenfieldpreset",
              "Delete", nullptr } },
          {}, "Custom" },
        { "Delete answered after a host restore: the processor refuses",
          userSound ("User/Bass/Warm Bass.wrenfieldpreset", "Warm Bass", "Ann", 400.0f), "preset.delete", {}, {},
          std::nullopt,
          { { "Delete User Preset", "Move 'Warm Bass' to the recycle bin?\n{root}/User/Bass/Warm Bass.wrenfieldpreset",
              "Delete", restoreHostState },
            { "Wrenfield", "The current preset is not editable.", "OK", nullptr } },
          { { "Bass/Warm Bass.wrenfieldpreset", "Warm Bass", "Ann", 400.0f } }, "Custom" },
        { "Delete, then Cancel", userSound ("User/Warm.wrenfieldpreset", "Warm", "Ann", 420.0f), "preset.delete", {},
          {}, std::nullopt,
          { { "Delete User Preset", "Move 'Warm' to the recycle bin?\n{root}/User/Warm.wrenfieldpreset", "Cancel",
              nullptr } },
          { { "Warm.wrenfieldpreset", "Warm", "Ann", 420.0f } }, "Warm" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.trace);
        // A fresh rig for each case, so files and state from one case cannot reach the next.
        test::EditorRig rig (test::desktopOptions());
        c.sound (rig);
        rig.tick();

        auto& button = rig.find<juce::TextButton> (c.button);
        // The button must be usable in the arranged state before it is clicked.
        ASSERT_TRUE (button.isEnabled());
        test::click (button);

        for (const auto& answer : c.answers)
            answerBox (rig, answer, c);
        // Once the last listed answer is given no box may remain, which catches a case that opens
        // more boxes than it lists.
        EXPECT_TRUE (test::modalComponents().empty());
        EXPECT_FALSE (rig.getEditor().isCurrentlyBlockedByAnotherModalComponent());

        // The factory row saves a file named after the preset: its values are the factory's own.
        auto expectedFiles = c.files;
        // The factory preset's values are not written out in the table, so the expected file takes
        // its cutoff from the processor's current value after the save.
        if (juce::String (c.trace).startsWith ("factory"))
        {
            const auto cutoff = rig.getProcessor().getValueTreeState().getParameter ("filterCutoff");
            expectedFiles.push_back ({ "DEEP_001.wrenfieldpreset", "DEEP_001", "Orbisant",
                                       cutoff->convertFrom0to1 (cutoff->getValue()) });
        }

        juce::StringArray expectedPaths;
        for (const auto& file : expectedFiles)
            expectedPaths.add (file.path);
        // An exact match, so a refused or cancelled action must leave no extra or missing file.
        EXPECT_EQ (test::userFiles (rig), expectedPaths);
        for (const auto& file : expectedFiles)
        {
            SCOPED_TRACE (file.path);
            const auto data = test::readPresetFile (rig, rig.getPresetRoot().getChildFile ("User/" + file.path));
            EXPECT_EQ (data.name, file.name);
            EXPECT_EQ (data.author, file.author);
            // A tolerance of 0.05 Hz allows for the value passing through the normalised parameter
            // range and back.
            EXPECT_NEAR (data.values[toIndex (ParameterIndex::filterCutoff)], file.cutoffHz, 0.05f);
        }

        // The size check rules out stale entries, and each expected file must appear with its id
        // and name; a timeout here is a non-fatal failure, so the label check still runs.
        test::waitForCatalog (rig, [&] (const PresetCatalog& catalog)
        {
            if (catalog.entries.size() != expectedFiles.size())
                return false;
            for (const auto& file : expectedFiles)
            {
                const auto listed = [&] (const PresetCatalogEntry& entry)
                { return entry.id == userPresetId ("User/" + file.path) && entry.name == file.name; };
                if (std::none_of (catalog.entries.begin(), catalog.entries.end(), listed))
                    return false;
            }
            return true;
        });
        // The header reads the new preset state on a tick, so the label is compared only after
        // one.
        rig.tick();
        EXPECT_EQ (rig.find<juce::ComboBox> ("preset.selector").getText(), c.label);
    }
}

// Closing the editor must take every box with it: one left behind blocks the next editor, and
// its answer would reach a header that no longer exists.
TEST_F (PresetDialogsTest, ClosingTheEditorClosesWhateverIsOpen)
{
    // A sound to set up and an action that leaves exactly one box or menu open.
    struct OpenCase
    {
        const char* trace;
        Arrange sound;
        std::function<void (test::EditorRig&)> open;
    };
    const auto click = [] (const char* id) { return [id] (test::EditorRig& rig) { test::click (rig.find (id)); }; };
    // Points PATH at the rig's home folder before clicking the open-folder button; this case is
    // named "error" and expects the click to leave a single modal box.
    const auto pathWithoutOpener = [] (test::EditorRig& rig)
    {
        ::setenv ("PATH", rig.getHome().getFolder().getFullPathName().toRawUTF8(), 1);
        test::click (rig.find ("preset.openFolder"));
    };
    const OpenCase cases[] = {
        { "save dialog", customSound(), click ("preset.save") },
        { "overwrite current", userSound ("User/Warm.wrenfieldpreset", "Warm", "Ann", 420.0f), click ("preset.save") },
        { "name exists", userSound ("User/Warm.wrenfieldpreset", "Warm", "Ann", 420.0f),
          [] (test::EditorRig& rig)
          {
              test::click (rig.find ("preset.saveAs"));
              test::click (*test::findButtonWithText (*test::frontAlert(), "Save"));
              test::pumpMessages (10);
              // Makes sure the box that stays open is the name-exists box and not the Save As box.
              ASSERT_EQ (test::frontAlert()->getDescription(), "Overwrite User Preset. " + existsMessage);
          } },
        { "delete", userSound ("User/Warm.wrenfieldpreset", "Warm", "Ann", 420.0f), click ("preset.delete") },
        { "error", customSound(), pathWithoutOpener },
        { "preset menu", customSound(), click ("preset.selector") },
    };

    // Saved before the loop so PATH can be restored right after each opening click, before
    // messages are pumped.
    const auto savedPath = juce::SystemStats::getEnvironmentVariable ("PATH", {});
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.trace);
        test::EditorRig rig (test::desktopOptions());
        c.sound (rig);
        rig.tick();
        const auto filesBefore = test::userFiles (rig);
        juce::StringArray textsBefore;
        for (const auto& path : filesBefore)
            textsBefore.add (rig.getPresetRoot().getChildFile ("User").getChildFile (path).loadFileAsString());

        c.open (rig);
        ::setenv ("PATH", savedPath.toRawUTF8(), 1);
        test::pumpMessages (50);
        // Exactly one box or menu must be open, so the checks that follow are about that one
        // component.
        ASSERT_EQ (test::modalComponents().size(), 1u);
        auto* open = test::modalComponents().front();
        // The SafePointer becomes null once the component is deleted; the peer is kept only as a
        // raw value to check with `isValidPeer`, never to dereference.
        juce::Component::SafePointer<juce::Component> openWindow (open);
        auto* peer = open->getPeer();

        // Closing the editor must remove the open component and its desktop window.
        rig.closeEditor();
        test::pumpMessages (50);
        EXPECT_TRUE (test::modalComponents().empty());
        EXPECT_EQ (openWindow, nullptr);
        EXPECT_FALSE (juce::ComponentPeer::isValidPeer (peer));

        // Closing with a box open must neither write nor delete a preset, so both the file names
        // and their contents are compared with the copies taken before.
        EXPECT_EQ (test::userFiles (rig), filesBefore);
        for (int i = 0; i < filesBefore.size(); ++i)
            EXPECT_EQ (rig.getPresetRoot().getChildFile ("User").getChildFile (filesBefore[i]).loadFileAsString(),
                       textsBefore[i]);

        // A new editor must be unblocked and able to open and cancel its own Save As box.
        rig.openEditor();
        EXPECT_FALSE (rig.getEditor().isCurrentlyBlockedByAnotherModalComponent());
        rig.tick();
        test::click (rig.find ("preset.saveAs"));
        auto* fresh = test::frontAlert();
        ASSERT_NE (fresh, nullptr);
        EXPECT_EQ (fresh->getName(), "Save Preset As");
        test::click (*test::findButtonWithText (*fresh, "Cancel"));
        EXPECT_TRUE (test::modalComponents().empty());
    }
}

// A host may delete the processor right after the editor, before the message loop runs again:
// the cancelled boxes' callbacks then run with neither left.
TEST_F (PresetDialogsTest, CancelledBoxesOutliveTheProcessorHarmlessly)
{
    // Builds the processor and editor by hand instead of through a rig, so the test decides when
    // each of them is deleted.
    for (const char* buttonId : { "preset.save", "preset.delete" })
    {
        SCOPED_TRACE (buttonId);
        test::TemporaryHome home;
        const auto root = home.getFolder().getChildFile ("Presets");
        // Written before the preferences object is built so that it reads these settings.
        test::TemporaryHome::writeFile (home.getFolder().getChildFile ("prefs/GUI.properties"),
                                        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<WrenfieldGuiPreferences "
                                        "format=\"1\" hoverHelp=\"1\" welcomeEnabled=\"1\" welcomeSeen=\"1\"/>\r\n");
        auto preferences = std::make_shared<wrenfield::gui::WrenfieldGuiPreferences> (
            home.getFolder().getChildFile ("prefs/GUI.properties"));

        auto processor = std::make_unique<WrenfieldAudioProcessor> (root, true);
        juce::String error;
        // A result of 0 is taken as success; it gives the Delete button a User preset to act on,
        // and gives both cases a file to compare afterwards.
        ASSERT_EQ (processor->saveUserPreset ("Warm", "Ann", false, false, error), 0) << error;
        auto editor = std::make_unique<WrenfieldAudioProcessorEditor> (*processor, preferences, nullptr);
        // Put on the desktop as a temporary window so that clicks can open modal boxes over it.
        editor->addToDesktop (juce::ComponentPeer::windowIsTemporary);
        editor->setVisible (true);
        editor->toFront (true);
        test::pumpMessages();

        test::click (*test::findComponentById (*editor, buttonId));
        ASSERT_NE (test::frontAlert(), nullptr);
        const auto saved = root.getChildFile ("User/Warm.wrenfieldpreset");
        const auto text = saved.loadFileAsString();

        // Both owners go before any message is pumped, so the boxes are cancelled with no editor
        // or processor left; the file text must not change.
        editor.reset();
        processor.reset();
        test::pumpMessages (20);
        EXPECT_TRUE (test::modalComponents().empty());
        EXPECT_EQ (saved.loadFileAsString(), text);
    }
}
} // namespace
