// The GUI preferences file: what a file on disk gives, what a change writes, and what a failed
// write leaves behind, also with two instances writing one file from two threads.

#include "editor/WrenfieldGuiPreferences.h"
#include "tests/support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
using wrenfield::gui::WrenfieldGuiPreferences;

using Flags = std::tuple<bool, bool, bool>;

// Packs the three snapshot flags into one tuple in the order hoverHelp, welcomeEnabled,
// welcomeSeen, so one EXPECT_EQ compares a whole state and the case tables can write it as three
// booleans.
Flags flagsOf (const WrenfieldGuiPreferences& preferences)
{
    const auto snapshot = preferences.getSnapshot();
    return { snapshot.hoverHelp, snapshot.welcomeEnabled, snapshot.welcomeSeen };
}

// Builds a document with plain LF line endings, which differ from the CRLF form a save produces,
// so comparing the file afterwards shows a read leaves it byte for byte as written.
juce::String fileWith (const juce::String& attributes)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<WrenfieldGuiPreferences " + attributes + "/>\n";
}

TEST (WrenfieldGuiPreferencesTest, AFileOnDiskGivesItsFlagsAndAnythingElseTheDefaults)
{
    struct Case { const char* name; std::optional<juce::String> content; Flags flags; bool showsWelcome; };
    // The defaults are hover help on, welcome on and not seen. The welcome shows only when it is
    // enabled and not yet seen: "welcome seen" and "welcome off" both hide it. A later format
    // value still has its flags read. A root tag in other case is accepted, but a different root
    // name is ignored entirely. Text that is not XML, or is empty, gives the defaults.
    const Case cases[] = {
        { "no file", std::nullopt, { true, true, false }, true },
        { "hover help off", fileWith ("format=\"1\" hoverHelp=\"0\""), { false, true, false }, true },
        { "welcome seen", fileWith ("welcomeSeen=\"1\""), { true, true, true }, false },
        { "welcome off", fileWith ("welcomeEnabled=\"0\" welcomeSeen=\"0\""), { true, false, false }, false },
        { "a later format", fileWith ("format=\"2\" hoverHelp=\"0\" welcomeEnabled=\"1\" welcomeSeen=\"1\""),
          { false, true, true }, false },
        { "root tag in other case", "<wrenfieldguipreferences hoverHelp=\"0\"/>", { false, true, false }, true },
        { "another root", "<OtherPreferences hoverHelp=\"0\" welcomeSeen=\"1\"/>", { true, true, false }, true },
        { "not XML", "hoverHelp=0", { true, true, false }, true },
        { "empty", "", { true, true, false }, true },
    };

    test::TemporaryHome home;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Each case gets its own subfolder named after the case, so a file from one case is never
        // read by the next; for "no file" even the folder stays absent.
        const auto file = home.getFolder().getChildFile (c.name).getChildFile ("GUI.properties");
        if (c.content)
            test::TemporaryHome::writeFile (file, *c.content);

        const WrenfieldGuiPreferences preferences (file);
        EXPECT_EQ (flagsOf (preferences), c.flags);
        EXPECT_EQ (preferences.shouldShowWelcome(), c.showsWelcome);
        EXPECT_EQ (file.existsAsFile(), c.content.has_value()) << "reading never writes";
        if (c.content)
        {
            EXPECT_EQ (file.loadFileAsString(), *c.content);
        }
    }
}

TEST (WrenfieldGuiPreferencesTest, EveryChangeWritesAllThreeFlags)
{
    test::TemporaryHome home;
    // The nested folders do not exist yet, so the first save must create the whole path.
    const auto file = home.getFolder().getChildFile ("Orbisant").getChildFile ("Wrenfield").getChildFile ("GUI.properties");
    WrenfieldGuiPreferences preferences (file);

    struct Step { const char* name; std::function<void()> change; Flags flags; const char* attributes; };
    // The steps run in order on one instance, and each states the full result after it. Turning
    // welcome on clears seen, while turning it off keeps seen. requestWelcome undoes
    // markWelcomeSeen, so the last two welcome steps both end with seen at 0.
    const Step steps[] = {
        { "hover help off", [&] { preferences.setHoverHelpEnabled (false); }, { false, true, false },
          "format=\"1\" hoverHelp=\"0\" welcomeEnabled=\"1\" welcomeSeen=\"0\"" },
        { "welcome seen", [&] { preferences.markWelcomeSeen(); }, { false, true, true },
          "format=\"1\" hoverHelp=\"0\" welcomeEnabled=\"1\" welcomeSeen=\"1\"" },
        { "welcome off keeps seen", [&] { preferences.setWelcomeEnabled (false); }, { false, false, true },
          "format=\"1\" hoverHelp=\"0\" welcomeEnabled=\"0\" welcomeSeen=\"1\"" },
        { "welcome on clears seen", [&] { preferences.setWelcomeEnabled (true); }, { false, true, false },
          "format=\"1\" hoverHelp=\"0\" welcomeEnabled=\"1\" welcomeSeen=\"0\"" },
        { "seen, then asked for again", [&] { preferences.markWelcomeSeen(); preferences.requestWelcome(); },
          { false, true, false }, "format=\"1\" hoverHelp=\"0\" welcomeEnabled=\"1\" welcomeSeen=\"0\"" },
        { "hover help on", [&] { preferences.setHoverHelpEnabled (true); }, { true, true, false },
          "format=\"1\" hoverHelp=\"1\" welcomeEnabled=\"1\" welcomeSeen=\"0\"" },
    };
    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.name);
        step.change();
        EXPECT_EQ (flagsOf (preferences), step.flags);
        // A save writes the XML header, a blank line, CRLF line ends and format="1" with all three
        // flags, not only the one that changed.
        EXPECT_EQ (file.loadFileAsString(),
                   juce::String ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<WrenfieldGuiPreferences ")
                       + step.attributes + "/>\r\n");
        EXPECT_EQ (flagsOf (WrenfieldGuiPreferences (file)), step.flags) << "a new instance reads it back";
    }

    // A change to the same value still saves.
    ASSERT_TRUE (file.deleteFile());
    // Hover help is already on after the last step, so this recreates the deleted file without any
    // value changing.
    preferences.setHoverHelpEnabled (true);
    EXPECT_TRUE (file.existsAsFile());
    EXPECT_EQ (file.getParentDirectory().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1)
        << "no temporary file stays behind";
}

TEST (WrenfieldGuiPreferencesTest, AFileInThePlaceOfTheFolderKeepsTheChangeInMemoryOnly)
{
    test::TemporaryHome home;
    // A plain file takes the name the save needs for its parent folder, so creating that folder
    // fails.
    const auto blocker = home.getFolder().getChildFile ("Wrenfield");
    test::TemporaryHome::writeFile (blocker, "not a folder");
    const auto file = blocker.getChildFile ("GUI.properties");

    WrenfieldGuiPreferences preferences (file);
    preferences.setHoverHelpEnabled (false);
    preferences.markWelcomeSeen();

    // The failed saves still leave both changes in the instance.
    EXPECT_EQ (flagsOf (preferences), Flags (false, true, true));
    EXPECT_TRUE (blocker.existsAsFile());
    EXPECT_EQ (blocker.loadFileAsString(), "not a folder");
    // A recursive listing of home shows that only the blocker is there, so nothing partial was
    // written next to it or under another name.
    juce::StringArray left;
    for (const auto& entry : juce::RangedDirectoryIterator (home.getFolder(), true, "*", juce::File::findFilesAndDirectories))
        left.add (entry.getFile().getRelativePathFrom (home.getFolder()));
    EXPECT_EQ (left, juce::StringArray ("Wrenfield")) << left.joinIntoString (", ");

    // Once the way is clear, the next save writes every flag, old changes included.
    ASSERT_TRUE (blocker.deleteFile());
    // This is the only change made after the way clears, yet the reread below also shows the hover
    // help and seen changes from the failed saves.
    preferences.setWelcomeEnabled (false);
    EXPECT_EQ (flagsOf (WrenfieldGuiPreferences (file)), Flags (false, false, true));
}

TEST (WrenfieldGuiPreferencesTest, TheSharedInstanceLivesInTheUsersApplicationDataFolder)
{
    const auto expected = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
                              .getChildFile ("Orbisant/Wrenfield/GUI.properties");
    EXPECT_EQ (WrenfieldGuiPreferences::getDefaultFile(), expected);
#if JUCE_LINUX
    // Checked only on Linux, where the user's application data folder is expected under .config.
    EXPECT_TRUE (expected.getFullPathName().contains ("/.config/")) << expected.getFullPathName();
#endif
}

// Two editors' preferences made for one file, changed from two threads at once: every write is
// whole and the file parses whenever anyone reads it.
TEST (WrenfieldGuiPreferencesThreadingTest, TwoInstancesOnOneFileNeverInterleaveTheirWrites)
{
    test::TemporaryHome home;
    const auto file = home.getFolder().getChildFile ("Orbisant/Wrenfield/GUI.properties");
    // Two separate instances on one path; each holds its own flags and saves all three on every
    // change.
    auto first = std::make_shared<WrenfieldGuiPreferences> (file);
    auto second = std::make_shared<WrenfieldGuiPreferences> (file);

    constexpr int togglesPerThread = 150;
    // Counts the writer threads still running; the reading loop below stops once it reaches zero.
    std::atomic<int> running { 2 };
    std::atomic<int> unreadable { 0 };

    // Each thread toggles one flag 150 times, starting with true; the last toggle is at i = 149,
    // so both loops end on false.
    std::thread a ([&] {
        for (int i = 0; i < togglesPerThread; ++i)
            first->setHoverHelpEnabled (i % 2 == 0);
        --running;
    });
    std::thread b ([&] {
        for (int i = 0; i < togglesPerThread; ++i)
            second->setWelcomeEnabled (i % 2 == 0);
        --running;
    });

    int reads = 0;
    // The reads == 0 test keeps the loop going until at least one read has happened, even if both
    // writers finish before the first check.
    while (running.load() > 0 || reads == 0)
    {
        if (file.existsAsFile())
        {
            const auto xml = juce::parseXML (file);
            // A cut-off write would fail to parse, lose the root, or lack welcomeSeen, the last
            // attribute written; each of these counts as unreadable.
            if (xml == nullptr || ! xml->hasTagName ("WrenfieldGuiPreferences") || ! xml->hasAttribute ("welcomeSeen"))
                ++unreadable;
            ++reads;
        }
        std::this_thread::yield();
    }
    a.join();
    b.join();

    EXPECT_EQ (unreadable.load(), 0) << "of " << reads << " reads";
    // The last writer wins whole: the file holds one instance's three flags.
    const auto last = flagsOf (WrenfieldGuiPreferences (file));
    EXPECT_TRUE (last == flagsOf (*first) || last == flagsOf (*second));
    // After 300 saves the folder holds only the preferences file.
    EXPECT_EQ (file.getParentDirectory().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);
}
} // namespace
