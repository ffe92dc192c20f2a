/*
 * Checks the helpers behind user preset files: turning a preset name into a file name, naming the
 * temporary file written beside a target, and writing a whole file through that temporary file.
 * Each test calls one helper and compares the result with fixed expectations. The write test runs
 * inside a throwaway home folder from the test support code.
 */
#include "library/UserPresetFiles.h"
#include "tests/support/TemporaryHome.h"

#include <gtest/gtest.h>

namespace
{
using namespace wrenfield;

TEST (UserPresetFilesTest, SafeFileNamesSurviveEveryDesktopSystem)
{
    struct NameCase { juce::String name; juce::String safe; };
    // Each row pairs an input name with the file name expected back. Forbidden path characters and
    // control characters become underscores, and trailing dots and spaces are dropped, so "..."
    // ends empty. Device names such as aux, Nul, COM7 and lpt1 get a leading underscore in any
    // case, also after a trailing dot is cut, while COM0, COM10 and CONSOLE are left alone. Ninety
    // characters are cut to eighty.
    const NameCase cases[] = {
        { "Glass Harp", "Glass Harp" },
        { "  Glass Harp  ", "Glass Harp" },
        { "A/B", "A_B" },
        { "A:B", "A_B" },
        { "<>:\"/\\|?*", "_________" },
        { juce::String ("a") + juce::String::charToString (1) + "b\tc", "a_b_c" },
        { "Name...", "Name" },
        { "Name. . ", "Name" },
        { "...", "" },
        { "", "" },
        { "aux", "_aux" },
        { "Nul", "_Nul" },
        { "COM7", "_COM7" },
        { "lpt1", "_lpt1" },
        { "COM0", "COM0" },
        { "COM10", "COM10" },
        { "CONSOLE", "CONSOLE" },
        { "aux.", "_aux" },
        { juce::CharPointer_UTF8 ("Kl\xc3\xa4nge \xe2\x99\xab"), juce::CharPointer_UTF8 ("Kl\xc3\xa4nge \xe2\x99\xab") },
        { juce::String::repeatedString ("x", 90), juce::String::repeatedString ("x", 80) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (makeSafePresetFileName (c.name), c.safe);
    }
}

TEST (UserPresetFilesTest, TemporarySiblingCarriesARandomHexSuffix)
{
    const juce::File target ("/presets/User/Glass Harp.wrenfieldpreset");
    EXPECT_EQ (makeTemporarySibling (target, 0x9c41f07e2b5d38a6).getFullPathName(),
               "/presets/User/Glass Harp.wrenfieldpreset.tmp-9c41f07e2b5d38a6");
    EXPECT_EQ (makeTemporarySibling (target, 0xab).getFileName(), "Glass Harp.wrenfieldpreset.tmp-ab");
    // -1 converts to the all-ones 64-bit value, so the suffix is the unsigned number in lower-case
    // hex with no leading zeros, as 0xab shows.
    EXPECT_EQ (makeTemporarySibling (target, -1).getFileName(), "Glass Harp.wrenfieldpreset.tmp-ffffffffffffffff");
}

TEST (UserPresetFilesTest, AtomicWriteReplacesWholeFilesOnly)
{
    test::TemporaryHome home;
    const auto target = home.getFolder().getChildFile ("a.txt");
    const auto text = juce::String (juce::CharPointer_UTF8 ("caf\xc3\xa9\n"));

    EXPECT_EQ (writeFileAtomically (target, text), AtomicWriteResult::written);
    juce::MemoryBlock bytes;
    ASSERT_TRUE (target.loadFileAsData (bytes));
    EXPECT_EQ (bytes, juce::MemoryBlock ("caf\xc3\xa9\n", 6));

    EXPECT_EQ (writeFileAtomically (target, "second"), AtomicWriteResult::written);
    EXPECT_EQ (target.loadFileAsString(), "second");

    const auto missingFolder = home.getFolder().getChildFile ("missing/a.txt");
    EXPECT_EQ (writeFileAtomically (missingFolder, "x"), AtomicWriteResult::temporaryFileFailed);
    // The write into a missing folder fails before anything reaches the disk: only a.txt remains,
    // and no temporary file is left behind.
    EXPECT_EQ (home.getFolder().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);
}
} // namespace
