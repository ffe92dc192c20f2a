/*
 * Exercises the preset manager's file operations on the fixture's preset root. Saving into the
 * User folder goes through an atomic write followed by a rescan. Other tests cover refused names
 * and targets, failed writes and renames, deletion into a trash folder laid out as the
 * freedesktop.org trash specification describes, reloading catalogue entries, names beyond the
 * basic plane, opening the folder, and the per-operation hook. The fixture supplies home, root,
 * state, processor, manager, writePreset and scan. Many checks compare the catalogue generation
 * before and after an operation to show whether it started a rescan.
 */
#include "library/WrenfieldPresetManager.h"
#include "tests/support/PresetLibraryFixture.h"
#include "tests/support/UnicodeLabels.h"

#include <gtest/gtest.h>

#include <csignal>
#include <map>
#include <sys/resource.h>

namespace
{
using namespace wrenfield;

class WrenfieldPresetManagerFileOperationsTest : public test::PresetLibraryFixture
{
protected:
    // Builds a path directly under root/User, where saved presets land.
    juce::File userFile (const juce::String& fileName) const { return root.getChildFile ("User").getChildFile (fileName); }

    // Return codes seen in these tests: 0 saved, 1 target exists and overwrite was not asked, 2
    // name or author rejected, 3 target outside User or a file-system failure. An empty target
    // lets the manager derive the file from the name.
    int save (const juce::String& name, const juce::String& author, bool overwrite, juce::String& error,
              PresetCatalogEntry& entry, juce::File target = {})
    {
        return manager->saveUserPreset (state, name, author, {}, overwrite, entry, error, target);
    }

    int save (const juce::String& name, bool overwrite, juce::String& error, juce::File target = {})
    {
        PresetCatalogEntry entry;
        return save (name, {}, overwrite, error, entry, target);
    }

    // Searches recursively for the ".tmp-" suffix that makeTemporarySibling gives. Any hit means a
    // temporary file was left behind.
    juce::StringArray temporaryFilesIn (const juce::File& folder) const
    {
        juce::StringArray names;
        for (const auto& file : folder.findChildFiles (juce::File::findFiles, true, "*.tmp-*"))
            names.add (file.getFileName());
        return names;
    }

    // A read failure is reported through EXPECT, so the caller still receives default-constructed
    // data.
    PresetFileData readBack (const juce::File& file)
    {
        PresetFileData data;
        juce::String error;
        EXPECT_TRUE (manager->readPresetFile (file, data, error)) << error;
        return data;
    }

    // The trash lives under the test home as .local/share/Trash, with files/ and info/ subfolders.
    juce::File trash() const { return home.getFolder().getChildFile (".local/share/Trash"); }
};

TEST_F (WrenfieldPresetManagerFileOperationsTest, SavesANewPresetAtomicallyAndRescans)
{
    test::setPlain (*processor, "filterCutoff", 750.0f);

    PresetCatalogEntry entry;
    juce::String error = "untouched";
    // The name is trimmed for both the file and the stored name, an empty author becomes "User",
    // and a successful save leaves error as it was.
    ASSERT_EQ (save ("  Glass Harp ", "", false, error, entry), 0);
    EXPECT_EQ (error, "untouched");

    const auto file = userFile ("Glass Harp.wrenfieldpreset");
    ASSERT_TRUE (file.existsAsFile());
    EXPECT_TRUE (temporaryFilesIn (root).isEmpty());

    juce::MemoryBlock bytes;
    ASSERT_TRUE (file.loadFileAsData (bytes));
    // The file starts directly with '{' and holds no newline, so it is one line of JSON.
    EXPECT_EQ (bytes[0], '{');
    EXPECT_FALSE (file.loadFileAsString().containsChar ('\n'));

    const auto data = readBack (file);
    EXPECT_EQ (data.name, "Glass Harp");
    EXPECT_EQ (data.author, "User");
    EXPECT_EQ (data.pluginVersion, "0.13.0");

    // The returned entry carries the state's values after canonicalizeParameterValues, not the raw
    // readings.
    auto canonical = readParameterValues (state);
    ASSERT_TRUE (canonicalizeParameterValues (state, canonical));
    // The id is "user:" plus the path relative to the root, in lower case.
    EXPECT_EQ (entry.id, "user:user/glass harp.wrenfieldpreset");
    EXPECT_EQ (entry.relativePath, "User/Glass Harp.wrenfieldpreset");
    EXPECT_EQ (entry.name, "Glass Harp");
    EXPECT_EQ (entry.author, "User");
    EXPECT_EQ (entry.category, "User");
    EXPECT_EQ (entry.folder, "");
    EXPECT_EQ (entry.file, file);
    EXPECT_EQ (entry.source, PresetSource::user);
    EXPECT_TRUE (entry.editable);
    EXPECT_EQ (entry.values, canonical);
    EXPECT_NEAR (data.values[toIndex (ParameterIndex::filterCutoff)], 750.0f, 0.01f);

    // The save started a rescan; a generation of 1 shows it was the only scan so far.
    ASSERT_TRUE (manager->waitForScan (30000));
    const auto catalog = manager->getCatalogSnapshot();
    EXPECT_EQ (idsOf (catalog), juce::StringArray (entry.id));
    EXPECT_EQ (catalog.generation, 1);
}

// A user's first save often meets the first scan: both create the preset folders at once, and
// the one that loses the race must not take "already there" for a failure.
TEST_F (WrenfieldPresetManagerFileOperationsTest, AFirstSaveDuringTheFirstScanSucceeds)
{
    // Each attempt gets a fresh root, so the scan and the save both have to create the folders,
    // and the race is tried a thousand times.
    for (int attempt = 0; attempt < 1000; ++attempt)
    {
        const auto freshRoot = home.getFolder().getChildFile ("Fresh" + juce::String (attempt));
        WrenfieldPresetManager fresh (state, "0.13.0", freshRoot);
        // The save is issued right after the scan is requested, so the two overlap.
        fresh.requestScan();

        PresetCatalogEntry entry;
        juce::String error;
        ASSERT_EQ (fresh.saveUserPreset (state, "First", {}, {}, false, entry, error, {}), 0)
            << "attempt " << attempt << ": " << error;
        ASSERT_TRUE (fresh.waitForScan (5000));
    }
}

TEST_F (WrenfieldPresetManagerFileOperationsTest, AnExistingTargetIsOnlyReplacedOnRequest)
{
    juce::String error;
    ASSERT_EQ (save ("Glass Harp", false, error), 0);
    ASSERT_TRUE (manager->waitForScan (30000));
    const auto file = userFile ("Glass Harp.wrenfieldpreset");
    const auto original = file.loadFileAsString();

    test::setPlain (*processor, "filterCutoff", 3000.0f);
    error = "untouched";
    // Without overwrite the existing file is refused with code 1: error and file stay unchanged.
    EXPECT_EQ (save ("Glass Harp", false, error), 1);
    EXPECT_EQ (error, "untouched");
    EXPECT_EQ (file.loadFileAsString(), original);
    // A true result with a zero timeout and an unchanged generation show that the refused save
    // started no rescan.
    EXPECT_TRUE (manager->waitForScan (0));
    EXPECT_EQ (manager->getCatalogGeneration(), 1);

    EXPECT_EQ (save ("Glass Harp", true, error), 0);
    EXPECT_NEAR (readBack (file).values[toIndex (ParameterIndex::filterCutoff)], 3000.0f, 0.05f);
    EXPECT_TRUE (temporaryFilesIn (root).isEmpty());

    // Names that differ only in characters a file name cannot hold share one file.
    EXPECT_EQ (save ("A/B", false, error), 0);
    // "A:B" maps to the same A_B file that "A/B" created, so the save is refused as an existing
    // target.
    EXPECT_EQ (save ("A:B", false, error), 1);
    EXPECT_TRUE (userFile ("A_B.wrenfieldpreset").existsAsFile());

    // Overwriting the current preset passes its file as the target, wherever it lies in User.
    const auto nested = writePreset ("User/Bass/Warm.wrenfieldpreset", "Warm");
    PresetCatalogEntry entry;
    // An explicit target keeps its path, and so its id, while only the name stored inside changes.
    // No file named after the new name appears.
    EXPECT_EQ (save ("Warm Renamed", "Ann", true, error, entry, nested), 0);
    EXPECT_EQ (readBack (nested).name, "Warm Renamed");
    EXPECT_EQ (entry.id, "user:user/bass/warm.wrenfieldpreset");
    EXPECT_FALSE (userFile ("Warm Renamed.wrenfieldpreset").exists());
}

// The catalogue id ignores case, so a second file that differs only in case would be skipped by
// the scan while the first stayed listed: the file already there is the one a save replaces.
TEST_F (WrenfieldPresetManagerFileOperationsTest, ANameDifferingOnlyInCaseTargetsTheExistingFile)
{
    juce::String error;
    ASSERT_EQ (save ("Warm", false, error), 0);
    const auto warm = userFile ("Warm.wrenfieldpreset");
    const auto original = warm.loadFileAsString();

    test::setPlain (*processor, "filterCutoff", 3000.0f);
    error = "untouched";
    // "warm" resolves to the existing Warm.wrenfieldpreset, so without overwrite it is refused.
    EXPECT_EQ (save ("warm", false, error), 1);
    EXPECT_EQ (error, "untouched");
    EXPECT_EQ (warm.loadFileAsString(), original);

    PresetCatalogEntry entry;
    ASSERT_EQ (save ("warm", "Ann", true, error, entry), 0);
    // With overwrite, the save writes into Warm.wrenfieldpreset itself, and User still holds just
    // that one file.
    EXPECT_EQ (root.getChildFile ("User").findChildFiles (juce::File::findFiles, false, "*"),
               juce::Array<juce::File> { warm });
    EXPECT_EQ (readBack (warm).name, "warm");
    EXPECT_NEAR (readBack (warm).values[toIndex (ParameterIndex::filterCutoff)], 3000.0f, 0.05f);
    EXPECT_EQ (entry.file, warm);
    EXPECT_EQ (entry.id, "user:user/warm.wrenfieldpreset");

    const auto catalog = scan();
    EXPECT_EQ (idsOf (catalog), juce::StringArray (entry.id));
    EXPECT_EQ (catalog.skippedFileCount, 0);

    // Two files left by an older version: the save goes to the one the scan keeps.
    const auto second = writePreset ("User/WARM.wrenfieldpreset", "WARM");
    // The scan keeps one of the two case variants, and the test reads back which one. The save has
    // to go to that file and leave the other byte for byte.
    const auto kept = scan();
    ASSERT_EQ (kept.entries.size(), 1u);
    const auto keptFile = kept.entries[0].file;
    const auto otherText = (keptFile == warm ? second : warm).loadFileAsString();
    ASSERT_EQ (save ("wArM", {}, true, error, entry), 0);
    EXPECT_EQ (entry.file, keptFile);
    EXPECT_EQ (readBack (keptFile).name, "wArM");
    EXPECT_EQ ((keptFile == warm ? second : warm).loadFileAsString(), otherText);
}

TEST_F (WrenfieldPresetManagerFileOperationsTest, RefusesUnusableNamesAndTargets)
{
    const auto packFile = writePreset ("Pack/p.wrenfieldpreset", "Pack");
    const auto importedFile = writePreset ("i.wrenfieldpreset", "Imported");
    const auto packText = packFile.loadFileAsString();

    struct SaveCase { juce::String name; juce::String author; juce::File target; int code; juce::String error; };
    // Both the name and the author are limited to 80 characters. A name that cleans down to
    // nothing is refused as code 2 even with a target given, so the name check comes before the
    // target check. "Users" shows that a target is judged by its folder and not by a string prefix
    // of "User".
    const SaveCase cases[] = {
        { "   ", {}, {}, 2, "Preset name or author is invalid." },
        { juce::String::repeatedString ("n", 81), {}, {}, 2, "Preset name or author is invalid." },
        { "Name", juce::String::repeatedString ("a", 81), {}, 2, "Preset name or author is invalid." },
        { "...", {}, {}, 2, "Preset name does not produce a safe Windows filename." },
        { ". . .", {}, packFile, 2, "Preset name does not produce a safe Windows filename." },
        { "Name", {}, packFile, 3, "Preset target escaped the User directory." },
        { "Name", {}, importedFile, 3, "Preset target escaped the User directory." },
        { "Name", {}, root.getChildFile ("Users/x.wrenfieldpreset"), 3, "Preset target escaped the User directory." },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        PresetCatalogEntry entry;
        juce::String error;
        EXPECT_EQ (save (c.name, c.author, true, error, entry, c.target), c.code);
        EXPECT_EQ (error, c.error);
        EXPECT_TRUE (entry.id.isEmpty());
    }

    // None of the refusals wrote or created anything, and generation 0 shows no rescan ran.
    EXPECT_EQ (packFile.loadFileAsString(), packText);
    EXPECT_FALSE (root.getChildFile ("Users").exists());
    EXPECT_EQ (root.getChildFile ("User").getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
    EXPECT_TRUE (manager->waitForScan (0));
    EXPECT_EQ (manager->getCatalogGeneration(), 0);

    juce::String error;
    // Trailing dots are dropped from the file name only; the stored name keeps them.
    ASSERT_EQ (save ("Name...", false, error), 0);
    EXPECT_EQ (readBack (userFile ("Name.wrenfieldpreset")).name, "Name...");
}

TEST_F (WrenfieldPresetManagerFileOperationsTest, AFailedWriteKeepsTheOriginalPreset)
{
    juce::String error;
    ASSERT_EQ (save ("Glass Harp", false, error), 0);
    ASSERT_TRUE (manager->waitForScan (30000));
    const auto file = userFile ("Glass Harp.wrenfieldpreset");
    const auto original = file.loadFileAsString();
    // The original is over 1000 bytes, so the 512-byte limit below stops the new write partway.
    ASSERT_GT (original.length(), 1000);

    // Tests run as root, so a full disk is played by a file-size limit; the signal it raises
    // is ignored so the write fails with an error instead.
    test::setPlain (*processor, "filterCutoff", 3000.0f);
    rlimit previous {};
    ASSERT_EQ (::getrlimit (RLIMIT_FSIZE, &previous), 0);
    // Exceeding the size limit raises SIGXFSZ. Ignoring it makes the write return an error instead
    // of ending the process.
    auto* const previousHandler = std::signal (SIGXFSZ, SIG_IGN);
    rlimit limited = previous;
    limited.rlim_cur = 512;
    ASSERT_EQ (::setrlimit (RLIMIT_FSIZE, &limited), 0);

    const int result = save ("Glass Harp", true, error);

    ::setrlimit (RLIMIT_FSIZE, &previous);
    std::signal (SIGXFSZ, previousHandler);

    // The failed write returns 3, leaves the original file intact and no temporary file behind,
    // and starts no rescan.
    EXPECT_EQ (result, 3);
    EXPECT_EQ (error, "Could not write temporary preset file.");
    EXPECT_EQ (file.loadFileAsString(), original);
    EXPECT_TRUE (temporaryFilesIn (root).isEmpty());
    EXPECT_TRUE (manager->waitForScan (0));
    EXPECT_EQ (manager->getCatalogGeneration(), 1);
}

TEST_F (WrenfieldPresetManagerFileOperationsTest, AFailedReplaceRemovesTheTemporaryFile)
{
    // A folder in the way of the final name: the temporary file is written, the rename fails.
    const auto blocked = userFile ("Blocked.wrenfieldpreset");
    // A folder that holds a file cannot be replaced by renaming the temporary file onto its path.
    ASSERT_TRUE (blocked.createDirectory());
    ASSERT_TRUE (blocked.getChildFile ("keep").create());

    juce::String error;
    EXPECT_EQ (save ("Blocked", true, error), 3);
    EXPECT_EQ (error, "Could not atomically replace the preset file.");
    // The folder's content survives, and the temporary file written before the rename is removed.
    EXPECT_TRUE (blocked.getChildFile ("keep").existsAsFile());
    EXPECT_TRUE (temporaryFilesIn (root).isEmpty());
}

TEST_F (WrenfieldPresetManagerFileOperationsTest, DeletesUserPresetsIntoARestorableTrash)
{
    ASSERT_FALSE (trash().exists());
    juce::String error;
    ASSERT_EQ (save ("Glass Harp", false, error), 0);
    const auto file = userFile ("Glass Harp.wrenfieldpreset");
    const auto text = file.loadFileAsString();

    ASSERT_TRUE (manager->deleteUserPreset (file, error)) << error;
    EXPECT_FALSE (file.exists());
    EXPECT_EQ (trash().getChildFile ("files/Glass Harp.wrenfieldpreset").loadFileAsString(), text);

    const auto info = trash().getChildFile ("info/Glass Harp.wrenfieldpreset.trashinfo").loadFileAsString();
    // The record begins with the section header, then Path with spaces escaped as %20, then
    // DeletionDate.
    EXPECT_TRUE (info.startsWith ("[Trash Info]\nPath="
                                  + file.getFullPathName().replace (" ", "%20") + "\nDeletionDate="))
        << info;

    ASSERT_TRUE (manager->waitForScan (30000));
    EXPECT_TRUE (manager->getCatalogSnapshot().entries.empty());

    // The same name again lands beside the first, each with its own record.
    ASSERT_EQ (save ("Glass Harp", false, error), 0);
    ASSERT_TRUE (manager->deleteUserPreset (file, error)) << error;
    EXPECT_TRUE (trash().getChildFile ("files/Glass Harp (2).wrenfieldpreset").existsAsFile());
    EXPECT_TRUE (trash().getChildFile ("info/Glass Harp (2).wrenfieldpreset.trashinfo").existsAsFile());
}

TEST_F (WrenfieldPresetManagerFileOperationsTest, DeleteRefusesEverythingButUserPresets)
{
    const auto packFile = writePreset ("Pack/p.wrenfieldpreset", "Pack");
    const auto importedFile = writePreset ("i.wrenfieldpreset", "Imported");
    const auto userFolder = root.getChildFile ("User");
    userFolder.createDirectory();

    // A pack preset, an imported preset at the root, a missing User file and the User folder
    // itself are each refused with the same message.
    for (const auto& file : { packFile, importedFile, userFile ("missing.wrenfieldpreset"), userFolder })
    {
        SCOPED_TRACE (file.getFullPathName());
        juce::String error;
        EXPECT_FALSE (manager->deleteUserPreset (file, error));
        EXPECT_EQ (error, "Only User presets can be deleted.");
    }
    EXPECT_TRUE (packFile.existsAsFile());
    EXPECT_TRUE (importedFile.existsAsFile());
    // No trash folder was created for any of them.
    EXPECT_FALSE (trash().exists());
}

TEST_F (WrenfieldPresetManagerFileOperationsTest, AFailedTrashKeepsThePreset)
{
    const auto file = writePreset ("User/Keep.wrenfieldpreset", "Keep");
    // A plain file at the trash path makes creating the trash folders fail.
    test::TemporaryHome::writeFile (trash(), "a plain file where the trash should be");

    juce::String error;
    EXPECT_FALSE (manager->deleteUserPreset (file, error));
    EXPECT_EQ (error, "The preset could not be moved to the recycle bin.");
    EXPECT_TRUE (file.existsAsFile());
    EXPECT_TRUE (manager->waitForScan (0));
    // The preset stays in place, and no rescan is started.
    EXPECT_EQ (manager->getCatalogGeneration(), 0);
}

TEST_F (WrenfieldPresetManagerFileOperationsTest, LoadsEntriesAfreshAndRefusesWhatChanged)
{
    const auto file = writePreset ("User/Warm.wrenfieldpreset", "Warm", 500.0f);
    const auto catalog = scan();
    ASSERT_EQ (catalog.entries.size(), 1u);
    const auto entry = catalog.entries.front();

    PresetFileData data;
    juce::String error;
    // loadEntry reads the file from disk again rather than reusing the values in the catalogue.
    ASSERT_TRUE (manager->loadEntry (entry, data, error)) << error;
    EXPECT_EQ (data.name, "Warm");
    EXPECT_NEAR (data.values[toIndex (ParameterIndex::filterCutoff)], 500.0f, 0.01f);

    auto outside = entry;
    outside.file = home.getFolder().getChildFile ("x.wrenfieldpreset");
    EXPECT_FALSE (manager->loadEntry (outside, data, error));
    EXPECT_EQ (error, "Preset path is outside the configured root.");

    // Padding to 1048577 characters is one over 1 MiB and is refused; exactly 1048576 is accepted
    // below, so the limit is inclusive.
    writeFile ("User/Warm.wrenfieldpreset", presetText ("Warm").paddedRight (' ', 1048577));
    EXPECT_FALSE (manager->loadEntry (entry, data, error));
    EXPECT_EQ (error, "Preset file is missing or exceeds the 1 MiB limit.");

    writeFile ("User/Warm.wrenfieldpreset", presetText ("Warm").paddedRight (' ', 1048576));
    EXPECT_TRUE (manager->loadEntry (entry, data, error)) << error;

    // A missing file is reported with the same message as an oversized one.
    file.deleteFile();
    EXPECT_FALSE (manager->loadEntry (entry, data, error));
    EXPECT_EQ (error, "Preset file is missing or exceeds the 1 MiB limit.");

    // "{}" is valid JSON but lacks the preset format and schema, and gets its own error.
    writeFile ("User/Warm.wrenfieldpreset", "{}");
    EXPECT_FALSE (manager->loadEntry (entry, data, error));
    EXPECT_EQ (error, "Preset format or schema version is not supported.");
}

// Saving writes a character beyond U+FFFF as a pair of escapes; other tools write it raw, in UTF-16
// or mixed. The scan and a load must read each as the one character it is.
TEST_F (WrenfieldPresetManagerFileOperationsTest, KeepsNamesBeyondTheBasicPlaneThroughSaveScanAndLoad)
{
    std::map<juce::String, test::LabelCase> expectedById;
    // Each label case is saved through the normal path; its expected name and author are keyed by
    // the id the save returned.
    for (const auto& c : test::unicodeLabelCases())
    {
        PresetCatalogEntry entry;
        juce::String error;
        ASSERT_EQ (save (c.name, c.author, false, error, entry), 0) << c.name << ": " << error;
        expectedById[entry.id] = c;
    }

    // Builds a preset as another tool would, with the quoted name replaced by the given JSON text.
    const auto otherTool = [this] (const juce::String& nameJson)
    {
        return presetText ("Other Tool").replace ("\"Other Tool\"", nameJson);
    };
    writeFile ("User/mixed.wrenfieldpreset", otherTool (test::mixedEscapesJson()));
    expectedById["user:user/mixed.wrenfieldpreset"] = { test::mixedEscapesName(), "Tester" };

    // The framework decodes a UTF-16 file unit by unit, so a pair arrives as two halves.
    const auto pluck = test::fromUtf8 ("Pluck \xf0\x9f\x8e\xb8");
    const auto text = otherTool ("\"" + pluck + "\"");
    juce::MemoryOutputStream utf16;
    // A byte-order mark comes first, then every UTF-16 unit is written as a little-endian short,
    // so a surrogate pair is stored as two separate units.
    utf16.writeShort ((short) 0xfeff);
    for (auto* unit = text.toUTF16().getAddress(); *unit != 0; ++unit)
        utf16.writeShort ((short) *unit);
    ASSERT_TRUE (userFile ("utf16.wrenfieldpreset").replaceWithData (utf16.getData(), utf16.getDataSize()));
    expectedById["user:user/utf16.wrenfieldpreset"] = { pluck, "Tester" };

    // Waits for the rescans the saves started, then scans once more directly to get the full
    // catalogue.
    ASSERT_TRUE (manager->waitForScan (30000));
    const auto catalog = scan();
    // Every file, however it was written, has to be listed exactly once and not skipped.
    EXPECT_EQ (catalog.skippedFileCount, 0);
    ASSERT_EQ (catalog.entries.size(), expectedById.size()) << idsOf (catalog).joinIntoString ("\n");

    for (const auto& entry : catalog.entries)
    {
        SCOPED_TRACE (entry.id);
        const auto expected = expectedById.find (entry.id);
        ASSERT_NE (expected, expectedById.end());
        EXPECT_EQ (entry.name, expected->second.name);
        EXPECT_EQ (entry.author, expected->second.author);

        PresetFileData data;
        juce::String error;
        ASSERT_TRUE (manager->loadEntry (entry, data, error)) << error;
        EXPECT_EQ (data.name, expected->second.name);
        EXPECT_EQ (data.author, expected->second.author);
    }
}

TEST_F (WrenfieldPresetManagerFileOperationsTest, OpensTheRootThroughTheRevealer)
{
    juce::Array<juce::File> revealed;
    // The revealer stands in for the platform's folder opening and records each folder it is
    // given.
    manager->setFolderRevealer ([&] (const juce::File& folder)
    {
        revealed.add (folder);
        return true;
    });

    juce::String error;
    // Opening the folder creates User under the root and passes the root itself to the revealer.
    EXPECT_TRUE (manager->openPresetFolder (error));
    EXPECT_EQ (revealed, juce::Array<juce::File> { root });
    EXPECT_TRUE (root.getChildFile ("User").isDirectory());

    manager->setFolderRevealer ([] (const juce::File&) { return false; });
    error.clear();
    EXPECT_FALSE (manager->openPresetFolder (error));
    EXPECT_EQ (error, "The preset folder could not be opened.");

    // A plain file in place of the root makes creating the directories fail.
    root.deleteRecursively();
    test::TemporaryHome::writeFile (root, "in the way");
    EXPECT_FALSE (manager->openPresetFolder (error));
    EXPECT_EQ (error, "Could not create the preset root or User directory.");

    // Saving hits the same folder failure and returns code 3 with the same message.
    ASSERT_EQ (save ("Glass Harp", false, error), 3);
    EXPECT_EQ (error, "Could not create the preset root or User directory.");
}

TEST_F (WrenfieldPresetManagerFileOperationsTest, EveryOperationNotifiesTheHook)
{
    // exchange(0) reads the count and resets it, so each check sees only the calls of the
    // operation just before it.
    std::atomic<int> calls { 0 };
    manager->setFileOperationHook ([&] { ++calls; });

    PresetFileData data;
    juce::String error;
    manager->readPresetFile (userFile ("none.wrenfieldpreset"), data, error);
    EXPECT_EQ (calls.exchange (0), 1);
    manager->deleteUserPreset (userFile ("none.wrenfieldpreset"), error);
    EXPECT_EQ (calls.exchange (0), 1);
    manager->createPresetDirectories (error);
    EXPECT_EQ (calls.exchange (0), 1);
    // Even an operation that fails, such as reading a missing file, a refused delete or a blank
    // name, calls the hook exactly once.
    save ("   ", false, error);
    EXPECT_EQ (calls.exchange (0), 1);
}
} // namespace
