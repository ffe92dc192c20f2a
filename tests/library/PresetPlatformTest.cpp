#include "library/PresetPlatform.h"
#include "tests/support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace
{
using namespace wrenfield;

TEST (PresetPlatformTest, DefaultRootLiesUnderTheDocumentsFolder)
{
    test::TemporaryHome home;
    EXPECT_EQ (getDefaultPresetRoot(), home.getFolder().getChildFile ("Documents/Orbisant/Briarnook Synth/Presets"));
}

TEST (PresetPlatformTest, ReadsOnlySmallRegularFilesAndNeverBlocks)
{
    test::TemporaryHome home;
    const auto folder = home.getFolder();
    constexpr juce::int64 limit = 4096;

    test::TemporaryHome::writeFile (folder.getChildFile ("small.txt"), "small");
    test::TemporaryHome::writeFile (folder.getChildFile ("exact.txt"), juce::String::repeatedString ("x", (int) limit));
    test::TemporaryHome::writeFile (folder.getChildFile ("over.txt"), juce::String::repeatedString ("x", (int) limit + 1));
    ASSERT_TRUE (folder.getChildFile ("empty.txt").create());
    ASSERT_TRUE (folder.getChildFile ("small.txt").createSymbolicLink (folder.getChildFile ("link.txt"), true));
    ASSERT_EQ (::mkfifo (folder.getChildFile ("fifo.txt").getFullPathName().toRawUTF8(), 0600), 0);
    ASSERT_TRUE (folder.getChildFile ("folder.txt").createDirectory());
    const juce::String bom = juce::CharPointer_UTF8 ("\xef\xbb\xbf{\"a\": 1}");
    folder.getChildFile ("bom.txt").replaceWithData (bom.toRawUTF8(), bom.getNumBytesAsUTF8());
    folder.getChildFile ("bom-only.txt").replaceWithData ("\xef\xbb\xbf", 3);

    struct ReadCase { juce::File file; bool ok; juce::String text; };
    const ReadCase cases[] = {
        { folder.getChildFile ("small.txt"), true, "small" },
        { folder.getChildFile ("empty.txt"), true, "" },
        { folder.getChildFile ("exact.txt"), true, juce::String::repeatedString ("x", (int) limit) },
        { folder.getChildFile ("bom.txt"), true, "{\"a\": 1}" },
        { folder.getChildFile ("bom-only.txt"), true, "" },
        { folder.getChildFile ("over.txt"), false, {} },
        { folder.getChildFile ("link.txt"), false, {} },
        { folder.getChildFile ("fifo.txt"), false, {} },
        { folder.getChildFile ("folder.txt"), false, {} },
        { folder.getChildFile ("missing.txt"), false, {} },
        { juce::File ("/dev/zero"), false, {} },
        { juce::File ("/dev/null"), false, {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.file.getFullPathName());
        juce::String text = "untouched";
        EXPECT_EQ (readRegularFileAsText (c.file, limit, text), c.ok);
        EXPECT_EQ (text, c.ok ? c.text : juce::String ("untouched"));
    }
}

TEST (PresetPlatformTest, RenameReplacesTheTargetInOneStep)
{
    test::TemporaryHome home;
    const auto source = home.getFolder().getChildFile ("source");
    const auto target = home.getFolder().getChildFile ("target");
    test::TemporaryHome::writeFile (source, "new");
    test::TemporaryHome::writeFile (target, "old");

    ASSERT_TRUE (renameFileReplacing (source, target));
    EXPECT_FALSE (source.exists());
    EXPECT_EQ (target.loadFileAsString(), "new");

    EXPECT_FALSE (renameFileReplacing (source, target));
    EXPECT_EQ (target.loadFileAsString(), "new");
}
} // namespace
