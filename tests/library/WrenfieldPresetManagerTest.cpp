/*
 * Checks the preset manager's catalogue scan against the temporary home and preset root that the
 * fixture provides. The cases cover which files under User, under pack folders and in the root
 * itself become entries, in what order and with what ids, categories and folders, and which are
 * counted as skipped. Further cases cover hostile files, the cap on examined files, how
 * generations advance when requests arrive mid-scan, and destruction stopping a scan. The
 * fixture's inherited helpers build the tree and run scans, and a file-operation hook lets a test
 * hold the scan at a chosen call.
 */
#include "library/WrenfieldPresetManager.h"
#include "tests/support/PresetLibraryFixture.h"
#include "tests/support/UnicodeLabels.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <sys/stat.h>

namespace
{
using namespace wrenfield;

class WrenfieldPresetManagerTest : public test::PresetLibraryFixture
{
protected:
    // The link's parent folder is created first because createSymbolicLink makes only the link
    // itself; true lets an existing link be replaced. An ASSERT in a void helper returns only from
    // the helper, so the calling test carries on after a failure.
    static void makeLink (const juce::File& target, const juce::File& link)
    {
        link.getParentDirectory().createDirectory();
        ASSERT_TRUE (target.createSymbolicLink (link, true)) << link.getFullPathName();
    }

    // A named pipe with no writer blocks whoever opens it for reading, so a scan that tried to
    // read one would hang.
    static void makeFifo (const juce::File& file)
    {
        file.getParentDirectory().createDirectory();
        ASSERT_EQ (::mkfifo (file.getFullPathName().toRawUTF8(), 0600), 0) << file.getFullPathName();
    }

    // The name is spliced between quotes unescaped, so it must not contain a quote or a backslash.
    void writePackJson (const juce::String& packFolder, const juce::String& packName)
    {
        writeFile (packFolder + "/pack.json",
                   R"({"format": "BriarnookPack", "schemaVersion": 1, "packName": ")" + packName + "\"}");
    }
};

// The manager built here with an empty last argument still resolves its root under Documents in
// the fixture's home. Constructing either manager creates neither Documents nor the root, and no
// catalogue exists yet, so the generation is 0.
TEST_F (WrenfieldPresetManagerTest, DefaultRootLiesInTheDocumentsFolderAndNothingIsCreatedEarly)
{
    const WrenfieldPresetManager defaultManager (state, "0.13.0", {});
    EXPECT_EQ (defaultManager.getRootDirectory(),
               home.getFolder().getChildFile ("Documents/Orbisant/Briarnook Synth/Presets"));
    EXPECT_FALSE (home.getFolder().getChildFile ("Documents").exists());
    EXPECT_FALSE (root.exists());
    EXPECT_EQ (manager->getUserDirectory(), root.getChildFile ("User"));
    EXPECT_EQ (manager->getCatalogSnapshot().generation, 0);
}

TEST_F (WrenfieldPresetManagerTest, FirstScanOfAnEmptyRootCreatesTheFolders)
{
    // With nothing requested yet, waitForScan with a zero timeout already succeeds.
    EXPECT_TRUE (manager->waitForScan (0));

    const auto catalog = scan();
    EXPECT_TRUE (root.getChildFile ("User").isDirectory());
    EXPECT_TRUE (catalog.entries.empty());
    EXPECT_EQ (catalog.skippedFileCount, 0);
    EXPECT_EQ (catalog.generation, 1);
    EXPECT_EQ (manager->getCatalogGeneration(), 1);
}

TEST_F (WrenfieldPresetManagerTest, ScansUserPacksAndImportedFilesIntoOneOrderedCatalogue)
{
    // Lies outside the root, so it is reached only through the links made below.
    const auto outside = home.getFolder().getChildFile ("elsewhere/x.wrenfieldpreset");
    test::TemporaryHome::writeFile (outside, presetText ("Outside"));

    writePreset ("User/a.wrenfieldpreset", "A");
    writePreset ("User/B.wrenfieldpreset", "B upper");
    writePreset ("User/b.wrenfieldpreset", "b lower");
    // The extension is matched regardless of case, and the 500 cutoff is checked later to show
    // that values come from the file.
    writePreset ("User/Bass/warm.WrenfieldPreset", "Warm", 500.0f);
    // Eight folders below User are still scanned; the ninth level is neither listed nor counted as
    // skipped.
    writePreset ("User/1/2/3/4/5/6/7/8/deep8.wrenfieldpreset", "Deep 8");
    writePreset ("User/1/2/3/4/5/6/7/8/9/deep9.wrenfieldpreset", "Deep 9");
    writeFile ("User/bad.wrenfieldpreset", "{\"format\": ");
    // One byte over 1 MiB (1048576 bytes), so it is rejected for size and counted as skipped.
    writeFile ("User/big.wrenfieldpreset", presetText ("Big").paddedRight (' ', 1048577));
    // Files without the preset extension are ignored without being counted.
    writeFile ("User/notes.txt", "not a preset");
    makeLink (outside, root.getChildFile ("User/link.wrenfieldpreset"));
    // A folder that differs from User only in case is scanned as User. This a has the same
    // lower-cased id as User/a and is skipped, while e is listed with source user.
    writePreset ("user/a.wrenfieldpreset", "a in lower-case folder");
    writePreset ("user/e.wrenfieldpreset", "E");

    // Leading and trailing spaces are trimmed, giving the category Low End.
    writePackJson ("Bass Pack", "  Low End ");
    writePreset ("Bass Pack/Sub/b.wrenfieldpreset", "Sub Bass");
    // A link to a directory inside a pack is skipped and counted, like links to files.
    makeLink (outside.getParentDirectory(), root.getChildFile ("Bass Pack/linked"));
    // A pack folder without pack.json takes its folder name as category.
    writePreset ("Keys/k.wrenfieldpreset", "Keys");
    // An 81-character name falls back to the folder name, as the blank one below does.
    writePackJson ("Pads", juce::String::repeatedString ("p", 81));
    writePreset ("Pads/p.wrenfieldpreset", "Pad");
    writePackJson ("Strings", "   ");
    writePreset ("Strings/s.wrenfieldpreset", "String");

    // Loose files in the root become imported entries and are not editable.
    writePreset ("c.WRENFIELDPRESET", "Imported C");
    makeLink (outside, root.getChildFile ("rootlink.wrenfieldpreset"));
    writeFile ("readme.txt", "ignored");

    const auto catalog = scan();

    // Expected order: User entries by lower-cased path, so 1/... comes before a. Packs follow by
    // category (Keys, Low End, Pads, Strings) rather than by folder name, then imported files.
    // Each id is the source name, a colon and the lower-cased relative path. B keeps its case in
    // relativePath while its twin b is the one skipped.
    struct Expected { const char* id; const char* name; const char* category; const char* folder;
                      const char* relativePath; PresetSource source; };
    const Expected expected[] = {
        { "user:user/1/2/3/4/5/6/7/8/deep8.wrenfieldpreset", "Deep 8", "User", "1/2/3/4/5/6/7/8",
          "User/1/2/3/4/5/6/7/8/deep8.wrenfieldpreset", PresetSource::user },
        { "user:user/a.wrenfieldpreset", "A", "User", "", "User/a.wrenfieldpreset", PresetSource::user },
        { "user:user/b.wrenfieldpreset", "B upper", "User", "", "User/B.wrenfieldpreset", PresetSource::user },
        { "user:user/bass/warm.wrenfieldpreset", "Warm", "User", "Bass", "User/Bass/warm.WrenfieldPreset",
          PresetSource::user },
        { "user:user/e.wrenfieldpreset", "E", "User", "", "user/e.wrenfieldpreset", PresetSource::user },
        { "pack:keys/k.wrenfieldpreset", "Keys", "Keys", "", "Keys/k.wrenfieldpreset", PresetSource::pack },
        { "pack:bass pack/sub/b.wrenfieldpreset", "Sub Bass", "Low End", "Sub", "Bass Pack/Sub/b.wrenfieldpreset",
          PresetSource::pack },
        { "pack:pads/p.wrenfieldpreset", "Pad", "Pads", "", "Pads/p.wrenfieldpreset", PresetSource::pack },
        { "pack:strings/s.wrenfieldpreset", "String", "Strings", "", "Strings/s.wrenfieldpreset", PresetSource::pack },
        { "imported:c.wrenfieldpreset", "Imported C", "Imported", "", "c.WRENFIELDPRESET", PresetSource::imported },
    };

    // On a count mismatch, the listed ids are printed to show which entry is extra or missing.
    ASSERT_EQ (catalog.entries.size(), std::size (expected)) << idsOf (catalog).joinIntoString ("\n");
    for (std::size_t i = 0; i < std::size (expected); ++i)
    {
        const auto& entry = catalog.entries[i];
        const auto& e = expected[i];
        SCOPED_TRACE (e.id);
        EXPECT_EQ (entry.id, e.id);
        EXPECT_EQ (entry.name, e.name);
        EXPECT_EQ (entry.author, "Tester");
        EXPECT_EQ (entry.category, e.category);
        EXPECT_EQ (entry.folder, e.folder);
        EXPECT_EQ (entry.relativePath, e.relativePath);
        EXPECT_EQ (entry.file, root.getChildFile (e.relativePath));
        EXPECT_EQ (entry.source, e.source);
        // Only user entries are editable, whatever folder they sit in.
        EXPECT_EQ (entry.editable, e.source == PresetSource::user);
    }

    // entries[3] is Warm, the only preset written with a cutoff of 500.
    EXPECT_NEAR (catalog.entries[3].values[toIndex (ParameterIndex::filterCutoff)], 500.0f, 0.01f);
    // A's values must equal the fixture defaults once the same canonicalizeParameterValues has
    // been applied to a copy of them.
    auto canonicalDefaults = defaults;
    ASSERT_TRUE (canonicalizeParameterValues (state, canonicalDefaults));
    EXPECT_EQ (catalog.entries[1].values, canonicalDefaults);

    // The second B and a in "user", the bad and the big file, and the three links.
    EXPECT_EQ (catalog.skippedFileCount, 7);
    EXPECT_EQ (catalog.generation, 1);
}

// Nothing here writes pack.json: it comes as its author's tool wrote it, escaped in pairs as the
// framework's writer does, raw or mixed.
TEST_F (WrenfieldPresetManagerTest, KeepsPackNamesBeyondTheBasicPlane)
{
    // JSON::toString with false writes multi-line output, so the parser must also accept the
    // writer's whitespace.
    const auto escapedPackJson = [] (const juce::String& packName)
    {
        juce::DynamicObject::Ptr object (new juce::DynamicObject());
        object->setProperty ("format", "BriarnookPack");
        object->setProperty ("schemaVersion", 1);
        object->setProperty ("packName", packName);
        return juce::JSON::toString (object.get(), false);
    };

    // Keyed by top-level folder. operator[] in the check inserts an empty name for an unexpected
    // folder, which then fails the comparison instead of crashing.
    std::map<juce::String, juce::String> expectedByFolder;
    const auto addPack = [&] (const juce::String& folder, const juce::String& packJson, const juce::String& name)
    {
        writeFile (folder + "/pack.json", packJson);
        writePreset (folder + "/p.wrenfieldpreset", "P");
        expectedByFolder[folder] = name;
    };

    // row gives each label two distinct folders, one escaped and one raw.
    int row = 0;
    for (const auto& c : test::unicodeLabelCases())
    {
        addPack ("Escaped " + juce::String (row), escapedPackJson (c.name), c.name);
        addPack ("Raw " + juce::String (row),
                 R"({"format": "BriarnookPack", "schemaVersion": 1, "packName": ")" + c.name + "\"}", c.name);
        ++row;
    }
    addPack ("Mixed",
             R"({"format": "BriarnookPack", "schemaVersion": 1, "packName": )" + test::mixedEscapesJson() + "}",
             test::mixedEscapesName());
    // A lone high surrogate cannot be decoded, so the category is expected to fall back to the
    // folder name.
    addPack ("Lone Half", R"({"format": "BriarnookPack", "schemaVersion": 1, "packName": "Pluck \ud83c"})",
             "Lone Half");

    const auto catalog = scan();
    ASSERT_EQ (catalog.entries.size(), expectedByFolder.size()) << idsOf (catalog).joinIntoString ("\n");
    for (const auto& entry : catalog.entries)
    {
        // The top-level folder is the text before the first slash of the relative path, such as
        // "Raw 3".
        const auto folder = entry.relativePath.upToFirstOccurrenceOf ("/", false, false);
        SCOPED_TRACE (folder);
        EXPECT_EQ (entry.category, expectedByFolder[folder]);
    }
}

TEST_F (WrenfieldPresetManagerTest, HostileFilesNeitherHangNorCrashTheScan)
{
    // /dev/zero never reaches end of file. The scan skips links to it as links, and readPresetFile
    // rejects them under the 1 MiB limit.
    const juce::File zero ("/dev/zero");
    // Sixty thousand opening brackets stay under the size limit but nest deeper than the parser
    // accepts.
    const auto nested = juce::String::repeatedString ("[", 60000);

    makeFifo (root.getChildFile ("User/fifo.wrenfieldpreset"));
    writeFile ("User/nested.wrenfieldpreset", nested);
    writeFile ("User/objects.wrenfieldpreset", juce::String::repeatedString ("{\"a\": ", 60000));
    makeLink (zero, root.getChildFile ("User/zero.wrenfieldpreset"));
    // A folder named like a preset is entered as a folder, so Inside gets the folder
    // "folder.wrenfieldpreset".
    writePreset ("User/folder.wrenfieldpreset/inside.wrenfieldpreset", "Inside");

    // The pack survives its bad pack.json and takes its folder name as category; only this link
    // form of pack.json is counted as skipped.
    makeLink (zero, root.getChildFile ("Zero/pack.json"));
    writePreset ("Zero/z.wrenfieldpreset", "Z");
    // The FIFO pack.json and the nested one below also fall back to the folder name, but neither
    // is counted: 2 FIFO presets, 2 nested presets and 3 links make the 7.
    makeFifo (root.getChildFile ("Fifo/pack.json"));
    writePreset ("Fifo/f.wrenfieldpreset", "F");
    writeFile ("Nested/pack.json", nested);
    writePreset ("Nested/n.wrenfieldpreset", "N");

    makeLink (zero, root.getChildFile ("zero.wrenfieldpreset"));
    makeFifo (root.getChildFile ("fifo.wrenfieldpreset"));

    const auto catalog = scan();

    juce::StringArray categories;
    for (const auto& entry : catalog.entries)
        categories.add (entry.category + ": " + entry.name);
    // Sorted by category, as in the ordering test.
    EXPECT_EQ (categories.joinIntoString (", "), "User: Inside, Fifo: F, Nested: N, Zero: Z");
    EXPECT_EQ (catalog.entries[0].folder, "folder.wrenfieldpreset");

    // Two FIFOs, two nestings, three links (pack.json among them: every link in a pack counts).
    EXPECT_EQ (catalog.skippedFileCount, 7);

    // Reading directly gives the same size message for the FIFO and both /dev/zero links, while
    // the nested file fits in size and fails as JSON.
    PresetFileData data;
    juce::String error;
    for (const auto* path : { "User/fifo.wrenfieldpreset", "User/zero.wrenfieldpreset", "zero.wrenfieldpreset" })
    {
        EXPECT_FALSE (manager->readPresetFile (root.getChildFile (path), data, error)) << path;
        EXPECT_EQ (error, "Preset file is missing or exceeds the 1 MiB limit.");
    }
    EXPECT_FALSE (manager->readPresetFile (root.getChildFile ("User/nested.wrenfieldpreset"), data, error));
    EXPECT_EQ (error, "Preset JSON is invalid.");
}

TEST_F (WrenfieldPresetManagerTest, ExaminesOnlyTheFirst2000PresetFilesInScanOrder)
{
    // Root order: Alpha, Beta, imported.wrenfieldpreset, User. Alpha's 1999 empty files fail and
    // count; Beta's first file is the 2000th and is listed; nothing after it is examined.
    const auto alpha = root.getChildFile ("Alpha");
    alpha.createDirectory();
    for (int i = 0; i < 1999; ++i)
        ASSERT_TRUE (alpha.getChildFile ("e" + juce::String (i).paddedLeft ('0', 4) + ".wrenfieldpreset").create());

    writePreset ("Beta/a.wrenfieldpreset", "Listed");
    writePreset ("Beta/b.wrenfieldpreset", "Beyond the cap");
    writePreset ("imported.wrenfieldpreset", "Beyond the cap");
    writePreset ("User/u.wrenfieldpreset", "Beyond the cap");

    const auto catalog = scan();
    EXPECT_EQ (idsOf (catalog), juce::StringArray ("pack:beta/a.wrenfieldpreset"));
    // Only the 1999 failures are counted; files beyond the cap are neither listed nor counted.
    EXPECT_EQ (catalog.skippedFileCount, 1999);
}

TEST_F (WrenfieldPresetManagerTest, GenerationsRiseByOneAndRequestsDuringAScanCostOneMoreScan)
{
    EXPECT_EQ (scan().generation, 1);
    EXPECT_EQ (scan().generation, 2);

    // exchange makes only the first hook call block, holding the third scan open until release is
    // signalled.
    std::atomic<bool> blockNextCall { true };
    juce::WaitableEvent entered, release;
    manager->setFileOperationHook ([&]
    {
        if (blockNextCall.exchange (false))
        {
            entered.signal();
            release.wait (30000);
        }
    });

    manager->requestScan();
    ASSERT_TRUE (entered.wait (30000));
    // Two requests made while scan 3 runs merge into one follow-up scan, so the generation ends at
    // 4 rather than 5.
    manager->requestScan();
    manager->requestScan();
    // Both calls return false while work is pending; the negative timeout returns rather than
    // waiting without end.
    EXPECT_FALSE (manager->waitForScan (20));
    EXPECT_FALSE (manager->waitForScan (-5));
    // The blocked scan has published nothing yet.
    EXPECT_EQ (manager->getCatalogSnapshot().generation, 2);

    release.signal();
    ASSERT_TRUE (manager->waitForScan (30000));
    EXPECT_EQ (manager->getCatalogSnapshot().generation, 4);
    EXPECT_EQ (manager->getCatalogGeneration(), 4);
    EXPECT_TRUE (manager->waitForScan (0));

    // Without the hook, the next scan runs at once and adds exactly one generation.
    manager->setFileOperationHook (nullptr);
    EXPECT_EQ (scan().generation, 5);
}

TEST_F (WrenfieldPresetManagerTest, DestructionStopsAScanBetweenFiles)
{
    // Fifty files leave plenty still to scan when the tenth hook call blocks.
    for (int i = 0; i < 50; ++i)
        writePreset ("User/p" + juce::String (i).paddedLeft ('0', 2) + ".wrenfieldpreset", "P");

    // Blocks inside the scan of the User folder until the destructor asks the thread to exit,
    // then counts what the scan still touches.
    std::atomic<int> calls { 0 };
    std::atomic<int> callsAfterExit { 0 };
    std::atomic<bool> exitSeen { false };
    juce::WaitableEvent entered;
    manager->setFileOperationHook ([&]
    {
        if (exitSeen)
            ++callsAfterExit;

        // The tenth call polls each millisecond, for up to 30 s, until the thread is asked to
        // exit, and records whether it was.
        if (++calls == 10)
        {
            entered.signal();
            for (int i = 0; i < 30000 && ! juce::Thread::currentThreadShouldExit(); ++i)
                juce::Thread::sleep (1);
            exitSeen = juce::Thread::currentThreadShouldExit();
        }
    });

    manager->requestScan();
    ASSERT_TRUE (entered.wait (30000));
    // Destroying the manager must ask the scan thread to exit and wait for it. After the hook
    // returns, the scan must stop before its next file operation, so no call follows the exit.
    manager.reset();

    EXPECT_TRUE (exitSeen);
    EXPECT_EQ (callsAfterExit, 0);
    // Fewer than 15 calls shows the scan stopped long before reaching all 50 files.
    EXPECT_LT (calls, 15);
}

TEST_F (WrenfieldPresetManagerTest, ARootThatCannotBeCreatedPublishesOneSkippedFile)
{
    // A plain file where the root should be makes the root impossible to create.
    test::TemporaryHome::writeFile (root, "a plain file where the root should be");

    const auto catalog = scan();
    EXPECT_TRUE (catalog.entries.empty());
    // The failure is published as a catalogue with one skipped file and generation 1, not left
    // unpublished.
    EXPECT_EQ (catalog.skippedFileCount, 1);
    EXPECT_EQ (catalog.generation, 1);

    juce::String error;
    EXPECT_FALSE (manager->createPresetDirectories (error));
    EXPECT_EQ (error, "Could not create the preset root or User directory.");

    // Once the file is gone, the next scan creates the folders and reports nothing skipped.
    root.deleteFile();
    EXPECT_EQ (scan().skippedFileCount, 0);
}

TEST (PresetCatalogRules, PathTestsReadTheTextOnly)
{
    // The folder need not exist: the comparisons work on the path text alone.
    const juce::File folder ("/home/someone/Presets");
    struct PathCase { const char* path; bool inside; };
    // Case and a trailing separator are ignored. "Presets Old" shares the prefix but is outside,
    // because a match must end at a separator.
    const PathCase cases[] = {
        { "/home/someone/Presets", true },
        { "/home/someone/presets/User/a.wrenfieldpreset", true },
        { "/home/someone/PRESETS/", true },
        { "/home/someone/Presets Old/a.wrenfieldpreset", false },
        { "/home/someone/Preset", false },
        { "/home/someone", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ (isPathInsideFolder (juce::File (c.path), folder), c.inside) << c.path;

    // Backslashes become forward slashes, letters are lowered and the trailing separator is
    // dropped.
    EXPECT_EQ (normalizePathForComparison (juce::File ("/A/B\\C/")), "/a/b/c");
    EXPECT_EQ (presetSourceName (PresetSource::imported), "imported");
    // A value outside the enum's named members maps to "unknown".
    EXPECT_EQ (presetSourceName ((PresetSource) 7), "unknown");
}
} // namespace
