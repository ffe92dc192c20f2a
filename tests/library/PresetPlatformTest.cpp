/*
 * Tests the platform helpers behind presets: where the default preset folder lies, reading a file
 * only when it is a small regular file, replacing one file with another by rename, and finding and
 * launching a folder opener through PATH. Each test creates its files under a TemporaryHome
 * folder.
 */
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
    // The expected path is built from the temporary home's folder, so the root must follow the
    // home in effect.
    EXPECT_EQ (getDefaultPresetRoot(), home.getFolder().getChildFile ("Documents/Orbisant/Briarnook Synth/Presets"));
}

TEST (PresetPlatformTest, ReadsOnlySmallRegularFilesAndNeverBlocks)
{
    test::TemporaryHome home;
    const auto folder = home.getFolder();
    // A file of exactly the limit is accepted, and one byte more is refused.
    constexpr juce::int64 limit = 4096;

    test::TemporaryHome::writeFile (folder.getChildFile ("small.txt"), "small");
    test::TemporaryHome::writeFile (folder.getChildFile ("exact.txt"), juce::String::repeatedString ("x", (int) limit));
    test::TemporaryHome::writeFile (folder.getChildFile ("over.txt"), juce::String::repeatedString ("x", (int) limit + 1));
    ASSERT_TRUE (folder.getChildFile ("empty.txt").create());
    // A link to a small regular file is still refused.
    ASSERT_TRUE (folder.getChildFile ("small.txt").createSymbolicLink (folder.getChildFile ("link.txt"), true));
    // Opening a FIFO for reading with no writer blocks, so the reader must refuse it without
    // hanging the test.
    ASSERT_EQ (::mkfifo (folder.getChildFile ("fifo.txt").getFullPathName().toRawUTF8(), 0600), 0);
    ASSERT_TRUE (folder.getChildFile ("folder.txt").createDirectory());
    // A leading UTF-8 byte-order mark is stripped, and a file holding only the mark reads as
    // empty.
    const juce::String bom = juce::CharPointer_UTF8 ("\xef\xbb\xbf{\"a\": 1}");
    folder.getChildFile ("bom.txt").replaceWithData (bom.toRawUTF8(), bom.getNumBytesAsUTF8());
    folder.getChildFile ("bom-only.txt").replaceWithData ("\xef\xbb\xbf", 3);

    struct ReadCase { juce::File file; bool ok; juce::String text; };
    // /dev/zero never ends and /dev/null is empty, but both are devices rather than regular files,
    // so both are refused.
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
        // On refusal, the output keeps its earlier text.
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

    // The source is gone after the first rename, so the second call must fail and leave the target
    // as it is.
    EXPECT_FALSE (renameFileReplacing (source, target));
    EXPECT_EQ (target.loadFileAsString(), "new");
}

// Keeps PATH for the test's life and gives it back afterwards.
class ScopedPath
{
public:
    // PATH is changed for the whole process, so any child started in the meantime sees the test's
    // value.
    explicit ScopedPath (const juce::String& path) : previous (juce::SystemStats::getEnvironmentVariable ("PATH", {}))
    {
        ::setenv ("PATH", path.toRawUTF8(), 1);
    }
    ~ScopedPath() { ::setenv ("PATH", previous.toRawUTF8(), 1); }

private:
    juce::String previous;
};

// Starting a child succeeds once fork does, so an opener missing from PATH would otherwise pass
// for a folder opened; the path must reach the opener as one argument, untouched by a shell.
TEST (PresetPlatformTest, TheFolderOpenerMustBeFoundAndGetsThePathAsItIs)
{
    test::TemporaryHome home;
    const auto bin = home.getFolder().getChildFile ("bin");
    // A plain file of the right name that cannot run is not an opener.
    const auto plainBin = home.getFolder().getChildFile ("plain");
    test::TemporaryHome::writeFile (plainBin.getChildFile ("xdg-open"), "not a program");
    ASSERT_TRUE (plainBin.getChildFile ("xdg-open").setExecutePermission (false));
    // A path through a shell would have these characters expanded or split. The opener must
    // receive them unchanged.
    const auto folder = home.getFolder().getChildFile ("Presets $HOME `x` \"quoted\"");
    ASSERT_TRUE (folder.createDirectory());

    const auto received = home.getFolder().getChildFile ("received.txt");
    const auto opener = bin.getChildFile ("xdg-open");
    // The script writes its first argument, unchanged, into received.txt.
    test::TemporaryHome::writeFile (opener, "#!/bin/sh\nprintf '%s' \"$1\" > '" + received.getFullPathName() + "'\n");
    ASSERT_TRUE (opener.setExecutePermission (true));

    {
        // The only candidate lacks execute permission, and neither the relative entry nor the
        // empty one may yield a match. So nothing is found, and the reveal must report failure.
        const ScopedPath path (plainBin.getFullPathName() + ":relative/bin:");
        EXPECT_EQ (findExecutableOnPath ("xdg-open"), juce::File());
        EXPECT_FALSE (revealFolderInFileManager (folder));
    }
    {
        // Empty entries and the non-executable candidate come first. The lookup must pass over
        // them and stop at the real opener.
        const ScopedPath path ("::" + plainBin.getFullPathName() + ":" + bin.getFullPathName());
        EXPECT_EQ (findExecutableOnPath ("xdg-open"), opener);
        ASSERT_TRUE (revealFolderInFileManager (folder));
    }

    // The opener runs on its own, so the test polls for its output for up to five seconds: 500
    // waits of 10 ms.
    for (int waited = 0; waited < 5000 && received.getSize() == 0; waited += 10)
        juce::Thread::sleep (10);
    EXPECT_EQ (received.loadFileAsString(), folder.getFullPathName());
}
} // namespace
