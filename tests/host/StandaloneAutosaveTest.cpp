// The standalone program keeps the sound however its session ends: a few seconds after each change
// the sound is in its settings file, so a kill, a lost display or a closed terminal loses nothing
// older than that; at rest it writes nothing, and a turning knob does not write on every movement.

#include "tests/host/StandaloneProgram.h"
#include "tests/host/StandaloneSettings.h"
#include "tests/support/PixelDifference.h"
#include "tests/support/PrivateXServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <functional>
#include <thread>
#include <vector>

#include <sys/stat.h>

namespace
{
using host::readSetting;
using host::soundIn;
using host::StandaloneProgram;

// The editor's fixed layout, in editor coordinates.
namespace layout
{
const juce::Point<int> nextPresetButton { 974, 31 };
const juce::Point<int> randomButton { 1053, 29 };
const juce::Rectangle<int> outputValueBox { 1335, 94, 88, 20 };
const juce::Point<int> osc2LevelKnob { 1179, 235 };
const juce::Rectangle<int> oscillatorRow { 0, 130, 1536, 190 };
// Where the pointer rests while the sound is looked at: the footer, which reacts to nothing.
const juce::Point<int> restingPointer { 300, 885 };
// What shows the sound: the preset's name, the header's value boxes, and the oscillators, the tabs
// and the main page with the footer. Not the header's buttons (Undo forgets a randomising when the
// sound is loaded again), nor its knobs (a typed one keeps the keyboard's ring).
const juce::Rectangle<int> soundAreas[] = { { 340, 14, 600, 32 }, { 1120, 93, 305, 22 }, { 0, 130, 1536, 770 } };
} // namespace layout

// A change reaches the file a few seconds after it is made; the rest is room for a busy machine.
constexpr int keptWithinMilliseconds = 10000;
constexpr int exitTimeoutMilliseconds = 5000;
// The sound as shown after a change (drawn in parts) and after a launch (drawn whole) blends a step
// apart here and there; another value's text differs by far more.
constexpr int blendTolerance = 8;

// The file as the system tells one write of it from the next: each write is a new file renamed
// over the old one.
struct FileIdentity
{
    ino_t inode = 0;
    timespec modified {};
    timespec changed {};

    bool operator== (const FileIdentity& other) const
    {
        return inode == other.inode && modified.tv_sec == other.modified.tv_sec
               && modified.tv_nsec == other.modified.tv_nsec && changed.tv_sec == other.changed.tv_sec
               && changed.tv_nsec == other.changed.tv_nsec;
    }
    bool operator!= (const FileIdentity& other) const { return ! (*this == other); }
};

FileIdentity identityOf (const juce::File& file)
{
    struct stat status {};
    if (::stat (file.getFullPathName().toRawUTF8(), &status) != 0)
        return {};
    return { status.st_ino, status.st_mtim, status.st_ctim };
}

// Waits until the file keeps a sound other than the one it kept before (if any), in which every
// one of these texts appears.
bool waitUntilKept (const juce::File& settingsFile, const juce::String& stateBefore, const juce::StringArray& texts)
{
    return host::waitFor (
        [&]
        {
            const auto state = readSetting (settingsFile, "filterState");
            if (state.isEmpty() || state == stateBefore)
                return false;
            const auto sound = soundIn (settingsFile);
            for (const auto& text : texts)
                if (! sound.contains (text))
                    return false;
            return true;
        },
        keptWithinMilliseconds);
}

// The areas that show the sound, once the pointer rests away from them and a hover it left has
// faded.
std::vector<juce::Image> captureSound (StandaloneProgram& program)
{
    program.getInput().moveTo (program.editorToScreen (layout::restingPointer));
    std::vector<juce::Image> pictures;
    for (const auto& area : layout::soundAreas)
        pictures.push_back (program.captureWhenStill (area, 10));
    return pictures;
}

struct SoundChange
{
    const char* name;
    // False when the program never showed the change.
    std::function<bool (StandaloneProgram&)> make;
    // Texts the kept sound must show; none where the change is not known beforehand.
    juce::StringArray textsInSound;
};

void PrintTo (const SoundChange& change, std::ostream* os) { *os << change.name; }

// A button that changes the oscillators, and the row once it shows them changed: no text box, so
// no caret to outlast.
bool clickAndWaitForTheOscillatorsToChange (StandaloneProgram& p, juce::Point<int> button)
{
    const auto before = p.captureEditor (layout::oscillatorRow);
    p.clickEditor (button);
    return p.waitUntilSettledDifferently (layout::oscillatorRow, before, 10);
}

const SoundChange soundChanges[] = {
    { "typedOutput", [] (StandaloneProgram& p) { return p.typeValue (layout::outputValueBox, "-9"); },
      { "Output: -9.0 dB" } },
    { "nextPreset",
      [] (StandaloneProgram& p) { return clickAndWaitForTheOscillatorsToChange (p, layout::nextPresetButton); },
      {} },
    { "random",
      [] (StandaloneProgram& p) { return clickAndWaitForTheOscillatorsToChange (p, layout::randomButton); },
      {} },
};

class StandaloneAutosaveTest : public testing::TestWithParam<SoundChange>
{
};

// The sound is on disk while the program still runs; a kill then loses nothing, and the next
// launch shows the sound as it was.
TEST_P (StandaloneAutosaveTest, AChangeIsKeptWithinSecondsAndTheNextLaunchAfterAKillShowsIt)
{
    StandaloneProgram program;
    ASSERT_TRUE (program.start()) << "the program's window never appeared under openbox\n" << program.describeOutput();
    const auto settingsFile = program.getSettingsFile();
    const auto stateBefore = readSetting (settingsFile, "filterState");

    ASSERT_TRUE (GetParam().make (program)) << "the program never showed the change";
    ASSERT_TRUE (waitUntilKept (settingsFile, stateBefore, GetParam().textsInSound))
        << "the changed sound was not in the settings file within " << keptWithinMilliseconds << " ms; it keeps:\n"
        << soundIn (settingsFile).joinIntoString ("\n");
    EXPECT_EQ (program.waitForExit (0), "still running");
    const auto shown = captureSound (program);

    program.sendSignal (SIGKILL);
    ASSERT_EQ (program.waitForExit (exitTimeoutMilliseconds), "killed by signal 9 (Killed)");
    ASSERT_TRUE (program.start()) << "the program did not start again\n" << program.describeOutput();
    const auto shownAgain = captureSound (program);
    for (size_t i = 0; i < shown.size(); ++i)
        EXPECT_EQ (test::countDifferingPixels (shown[i], shownAgain[i], blendTolerance), 0)
            << "the next launch shows another sound in " << layout::soundAreas[i].toString();
}

INSTANTIATE_TEST_SUITE_P (Change, StandaloneAutosaveTest, testing::ValuesIn (soundChanges),
                          [] (const testing::TestParamInfo<SoundChange>& row) { return std::string (row.param.name); });

// At rest the program writes nothing; while a knob turns, the file is written now and then, not on
// every movement, and the sound where the knob stopped is kept.
TEST (StandaloneAtRestTest, NothingIsWrittenAtRestAndATurningKnobIsWrittenAtMostTwiceIn5Seconds)
{
    StandaloneProgram program;
    ASSERT_TRUE (program.start()) << "the program's window never appeared under openbox\n" << program.describeOutput();
    const auto settingsFile = program.getSettingsFile();
    ASSERT_TRUE (program.typeValue (layout::outputValueBox, "-9"));
    ASSERT_TRUE (waitUntilKept (settingsFile, {}, { "Output: -9.0 dB" })) << "the typed value was never kept";

    const auto atRest = identityOf (settingsFile);
    const auto writtenAtRest = host::waitFor ([&] { return identityOf (settingsFile) != atRest; }, 10000);
    EXPECT_FALSE (writtenAtRest) << "the settings file was written again while nothing changed";

    const auto stateBeforeTurning = readSetting (settingsFile, "filterState");
    juce::String levelBefore;
    for (const auto& line : soundIn (settingsFile))
        if (line.startsWith ("Osc 2 Level:"))
            levelBefore = line;
    ASSERT_NE (levelBefore, "");
    auto& input = program.getInput();
    const auto knob = program.editorToScreen (layout::osc2LevelKnob);
    input.moveTo (knob);
    input.pressButton();
    int writes = 0;
    auto last = identityOf (settingsFile);
    const auto turnEnds = std::chrono::steady_clock::now() + std::chrono::seconds (5);
    for (int step = 0; std::chrono::steady_clock::now() < turnEnds; ++step)
    {
        // Up and down again, a little every 20 ms: the value never rests.
        const auto offset = 60 - std::abs (step % 120 - 60);
        input.moveTo (knob - juce::Point<int> (0, offset));
        std::this_thread::sleep_for (std::chrono::milliseconds (20));
        if (const auto now = identityOf (settingsFile); now != last)
        {
            ++writes;
            last = now;
        }
    }
    input.moveTo (knob - juce::Point<int> (0, 40));
    input.releaseButton();
    EXPECT_LE (writes, 2) << "the settings file was written on the knob's movements";

    EXPECT_TRUE (host::waitFor (
        [&]
        {
            const auto state = readSetting (settingsFile, "filterState");
            return state != stateBeforeTurning && ! soundIn (settingsFile).contains (levelBefore);
        },
        keptWithinMilliseconds))
        << "where the knob stopped was not kept; the file still keeps " << levelBefore;
}

// Closing the terminal the program was started from hangs the terminal up (SIGHUP): the program
// ends as Ctrl+C ends it, with status 0 and the sound and the device settings saved, even when the
// close comes before the few seconds after which a change is written anyway.
TEST (StandaloneSessionEndTest, ClosingItsTerminalExitsWithStatusZeroAndKeepsTheSoundAndTheDevices)
{
    const juce::File written (WRENFIELD_HOST_TEST_DATA "/Wrenfield-0.13.0.settings");
    StandaloneProgram program;
    ASSERT_TRUE (written.copyFileTo (program.getSettingsFile()));
    ASSERT_TRUE (program.startInTerminal()) << "the program's window never appeared under openbox\n"
                                            << program.describeOutput();
    ASSERT_TRUE (program.typeValue (layout::outputValueBox, "-15"));
    ASSERT_EQ (readSetting (program.getSettingsFile(), "filterState"), readSetting (written, "filterState"))
        << "the change was written before the terminal closed: this run cannot tell a clean end";

    program.closeTerminal();
    EXPECT_EQ (program.waitForExit (exitTimeoutMilliseconds), "exit status 0") << program.describeOutput();
    const auto sound = soundIn (program.getSettingsFile());
    EXPECT_TRUE (sound.contains ("Output: -15.0 dB")) << "the kept sound:\n" << sound.joinIntoString ("\n");
    const auto devicesWritten = juce::parseXML (readSetting (written, "audioSetup"));
    const auto devicesNow = juce::parseXML (readSetting (program.getSettingsFile(), "audioSetup"));
    ASSERT_NE (devicesWritten, nullptr);
    ASSERT_NE (devicesNow, nullptr) << "the device settings were lost";
    EXPECT_TRUE (devicesNow->isEquivalentTo (devicesWritten.get(), false)) << devicesNow->toString();
}

// When its X server ends (a logout, a compositor gone, a dropped ssh link) the program cannot save
// anything more; what it kept as the sound changed is there, and it does not hang.
TEST (StandaloneSessionEndTest, WhenItsDisplayEndsItIsGoneWithinSecondsAndTheSoundIsKept)
{
    test::PrivateXServer server;
    ASSERT_TRUE (server.start()) << "no X server of the test's own could start";
    StandaloneProgram program (server.getDisplayName());
    ASSERT_TRUE (program.start()) << "the program's window never appeared under openbox\n" << program.describeOutput();
    ASSERT_TRUE (program.typeValue (layout::outputValueBox, "-9"));
    ASSERT_TRUE (waitUntilKept (program.getSettingsFile(), {}, { "Output: -9.0 dB" }))
        << "the typed value was never kept";

    program.leaveDisplay();
    server.stop();
    EXPECT_NE (program.waitForExit (exitTimeoutMilliseconds), "still running") << program.describeOutput();
    const auto sound = soundIn (program.getSettingsFile());
    EXPECT_TRUE (sound.contains ("Output: -9.0 dB")) << "the kept sound:\n" << sound.joinIntoString ("\n");
}
} // namespace
