/*
 * Checks the freedesktop trash helpers: the text of a .trashinfo record, where the trash folder
 * lives, and moving files into a trash folder with unique names and private permissions.
 */
#include "library/FreedesktopTrash.h"
#include "tests/support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/stat.h>

namespace
{
using namespace wrenfield;

TEST (FreedesktopTrashTest, InfoRecordHoldsTheEscapedPathAndLocalTime)
{
    // juce::Time months count from zero, and the last argument selects local time, so the record's
    // stamp shows month 03 and no zone.
    const juce::Time time (2024, 2, 9, 7, 5, 3, 0, true);
    const juce::File original (juce::CharPointer_UTF8 ("/home/ann/My Presets/100% Kl\xc3\xa4nge#1.wrenfieldpreset"));
    // Spaces, percent signs, hashes and each UTF-8 byte of a non-ASCII letter are percent-encoded;
    // slashes stay as they are.
    EXPECT_EQ (makeTrashInfoText (original, time),
               "[Trash Info]\nPath=/home/ann/My%20Presets/100%25%20Kl%C3%A4nge%231.wrenfieldpreset\n"
               "DeletionDate=2024-03-09T07:05:03\n");
}

TEST (FreedesktopTrashTest, TrashFolderFollowsXdgDataHome)
{
    test::TemporaryHome home;
    EXPECT_EQ (getFreedesktopTrashDirectory(), home.getFolder().getChildFile (".local/share/Trash"));

    ::setenv ("XDG_DATA_HOME", "/data/ann", 1);
    // An absolute XDG_DATA_HOME replaces the home-based default, with Trash appended to it.
    EXPECT_EQ (getFreedesktopTrashDirectory(), juce::File ("/data/ann/Trash"));

    // The base-directory rules ignore a relative path.
    ::setenv ("XDG_DATA_HOME", "relative/data", 1);
    EXPECT_EQ (getFreedesktopTrashDirectory(), home.getFolder().getChildFile (".local/share/Trash"));

    ::unsetenv ("XDG_DATA_HOME");
    // The variable is unset here so later tests in the process see the default again.
    EXPECT_EQ (getFreedesktopTrashDirectory(), home.getFolder().getChildFile (".local/share/Trash"));
}

TEST (FreedesktopTrashTest, CreatesAPrivateTrashAndNeverReusesAName)
{
    test::TemporaryHome home;
    const auto trash = home.getFolder().getChildFile ("data/Trash");
    const auto time = juce::Time::getCurrentTime();

    // The same source name is trashed three times; each clash takes the next number before the
    // extension, and each record is named after the trashed file plus .trashinfo.
    const char* const names[] = { "a.wrenfieldpreset", "a (2).wrenfieldpreset", "a (3).wrenfieldpreset" };
    for (const auto* expectedName : names)
    {
        const auto file = home.getFolder().getChildFile ("a.wrenfieldpreset");
        test::TemporaryHome::writeFile (file, expectedName);
        ASSERT_TRUE (moveFileToFreedesktopTrash (file, trash, time));
        EXPECT_FALSE (file.exists());
        EXPECT_EQ (trash.getChildFile ("files").getChildFile (expectedName).loadFileAsString(), expectedName);
        EXPECT_EQ (trash.getChildFile ("info").getChildFile (juce::String (expectedName) + ".trashinfo").loadFileAsString(),
                   makeTrashInfoText (file, time));
    }

    for (const auto* folder : { "data/Trash", "data/Trash/files", "data/Trash/info" })
    {
        struct stat info {};
        ASSERT_EQ (::stat (home.getFolder().getChildFile (folder).getFullPathName().toRawUTF8(), &info), 0);
        // Each created folder must have mode 0700, with no group or other access.
        EXPECT_EQ (info.st_mode & 0777, 0700u) << folder;
    }

    // A stale record without its file still holds its name.
    test::TemporaryHome::writeFile (trash.getChildFile ("info/b.txt.trashinfo"), "stale");
    const auto b = home.getFolder().getChildFile ("b.txt");
    test::TemporaryHome::writeFile (b, "b");
    ASSERT_TRUE (moveFileToFreedesktopTrash (b, trash, time));
    EXPECT_TRUE (trash.getChildFile ("files/b (2).txt").existsAsFile());
    EXPECT_EQ (trash.getChildFile ("info/b.txt.trashinfo").loadFileAsString(), "stale");

    // Moving fails for a file that does not exist and for a directory.
    EXPECT_FALSE (moveFileToFreedesktopTrash (home.getFolder().getChildFile ("missing.txt"), trash, time));
    EXPECT_FALSE (moveFileToFreedesktopTrash (trash.getChildFile ("files"), trash, time));
}
} // namespace
