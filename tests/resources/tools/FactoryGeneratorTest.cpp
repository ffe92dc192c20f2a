/*
 * Checks the factory preset generator end to end. It regenerates the library from the committed
 * design table, writes it to a temporary folder and compares it file by file, in both directions,
 * with the committed factory folder. It then checks the writer's file handling on a small
 * hand-built library. embeddableFiles narrows each folder to catalog.json and the preset files, so
 * other files in either folder take no part in the comparison.
 */
#include "resources/tools/FactoryGenerator.h"
#include "tests/support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <map>

namespace
{
using namespace wrenfield;

// Root the committed design table and factory folder are read from.
const juce::File sourceFolder { WRENFIELD_SOURCE_DIR };

// The files the build embeds from a folder, by name, with their bytes.
std::map<juce::String, juce::MemoryBlock> embeddableFiles (const juce::File& folder)
{
    std::map<juce::String, juce::MemoryBlock> files;
    for (const auto& file : folder.findChildFiles (juce::File::findFiles, false))
    {
        if (file.getFileName() == "catalog.json" || file.getFileName().endsWith (".wrenfieldpreset"))
            file.loadFileAsData (files[file.getFileName()]);
    }
    return files;
}

TEST (FactoryGeneratorTest, TheCommittedLibraryIsWhatTheDesignTableGenerates)
{
    juce::MemoryBlock design;
    ASSERT_TRUE (sourceFolder.getChildFile ("resources/design/factory-presets.txt").loadFileAsData (design));

    GeneratedFactoryLibrary library;
    juce::String error;
    ASSERT_TRUE (generateFactoryLibrary (design.toString(), library, error)) << error;
    EXPECT_FALSE (library.report.isEmpty());

    test::TemporaryHome home;
    const auto regenerated = home.getFolder().getChildFile ("factory");
    ASSERT_TRUE (writeFactoryLibrary (library, regenerated, error)) << error;

    const auto expected = embeddableFiles (regenerated);
    const auto committed = embeddableFiles (sourceFolder.getChildFile ("resources/factory"));
    // A change in how many presets the table yields changes this count.
    EXPECT_EQ (expected.size(), 117u);
    // Every generated file must be committed with the same bytes.
    for (const auto& [name, bytes] : expected)
    {
        SCOPED_TRACE (name);
        const auto found = committed.find (name);
        ASSERT_NE (found, committed.end()) << "missing: run scripts/regenerate-factory-presets";
        EXPECT_TRUE (found->second == bytes) << "differs from the design table: run scripts/regenerate-factory-presets";
    }
    // Every committed file must also come from the generator, so a stale committed preset fails
    // here.
    for (const auto& entry : committed)
        EXPECT_EQ (expected.count (entry.first), 1u) << entry.first << " is not generated";
}

TEST (FactoryGeneratorTest, WritingReplacesChangedFilesAndRemovesStalePresets)
{
    test::TemporaryHome home;
    const auto folder = home.getFolder().getChildFile ("factory");
    ASSERT_TRUE (folder.createDirectory());
    const auto stale = folder.getChildFile ("OLD_001.wrenfieldpreset");
    const auto unchanged = folder.getChildFile ("A_001.wrenfieldpreset");
    const auto notes = folder.getChildFile ("README.md");
    // The unchanged preset already holds the exact bytes the library will write, and README.md is
    // no preset, so the writer must leave both alone.
    ASSERT_TRUE (stale.replaceWithText ("old") && unchanged.replaceWithData ("{\n}", 3) && notes.replaceWithText ("notes"));
    const auto unchangedTime = juce::Time (2001, 0, 1, 0, 0);
    // An old timestamp shows whether the writer rewrote a file whose bytes were already equal.
    ASSERT_TRUE (unchanged.setLastModificationTime (unchangedTime));

    GeneratedFactoryLibrary library;
    // The catalogue's CRLF endings are checked byte for byte, so the writer must not convert line
    // endings.
    library.files = { { "catalog.json", "{\r\n}\r\n" }, { "A_001.wrenfieldpreset", "{\n}" } };
    juce::String error;
    ASSERT_TRUE (writeFactoryLibrary (library, folder, error)) << error;

    // The stale preset is removed because the library does not hold it, while the notes survive.
    EXPECT_FALSE (stale.exists());
    EXPECT_TRUE (notes.exists());
    EXPECT_EQ (unchanged.getLastModificationTime(), unchangedTime);
    juce::MemoryBlock catalogue;
    ASSERT_TRUE (folder.getChildFile ("catalog.json").loadFileAsData (catalogue));
    EXPECT_EQ (catalogue.toString(), "{\r\n}\r\n");

    // A plain file where the folder should be cannot be written through.
    const auto blocked = home.getFolder().getChildFile ("blocked");
    // A plain file occupies the folder's path, so the writer cannot create the folder.
    ASSERT_TRUE (blocked.replaceWithText ("file"));
    EXPECT_FALSE (writeFactoryLibrary (library, blocked, error));
    EXPECT_TRUE (error.startsWith ("Cannot create")) << error;
}
} // namespace
