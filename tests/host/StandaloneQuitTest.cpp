// How the standalone program ends, every way a user ends it: the window manager closes its window
// with a menu, a dialog or a drag live, or the terminal sends Ctrl+C or SIGTERM. Each way must end
// the process with status 0 (a crash at exit loses nothing a user sees, but it is a crash) and
// keep the sound for the next launch.

#include "tests/host/StandaloneProgram.h"
#include "tests/host/StandaloneSettings.h"
#include "tests/support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <functional>
#include <thread>

namespace
{
using host::readSetting;
using host::soundIn;
using host::StandaloneProgram;

// The editor's fixed layout, in editor coordinates.
namespace layout
{
const juce::Point<int> previousPresetButton { 317, 31 };
const juce::Point<int> saveAsButton { 460, 73 };
const juce::Rectangle<int> deleteButtonArea { 506, 60, 76, 26 };
// A knob's value box, where a click opens it for typing.
const juce::Rectangle<int> outputValueBox { 1335, 94, 88, 20 };
const juce::Rectangle<int> osc2LevelValueBox { 1139, 292, 80, 20 };
const juce::Point<int> osc2LevelKnob { 1179, 235 };
} // namespace layout

// The program's own limit is 2 s; the rest is room for a busy machine.
constexpr int exitTimeoutMilliseconds = 5000;

// What is open when the window manager is asked to close the main window.
struct OpenThing
{
    const char* name;
    // False when the thing never opened.
    std::function<bool (StandaloneProgram&)> open;
};

void PrintTo (const OpenThing& thing, std::ostream* os) { *os << thing.name; }

const OpenThing openThings[] = {
    { "nothing", [] (StandaloneProgram&) { return true; } },
    { "settingsDialog", [] (StandaloneProgram& p) { return p.openSettingsDialog() != 0; } },
    { "optionsMenu", [] (StandaloneProgram& p) { return p.openOptionsMenu() != 0; } },
    { "stateFileChooser", [] (StandaloneProgram& p) { return p.chooseOptionsItem (1, "Save current state") != 0; } },
    { "savePresetAsDialog",
      [] (StandaloneProgram& p)
      {
          p.clickEditor (layout::saveAsButton);
          return p.waitForWindowNamed ("Save Preset As") != 0;
      } },
    { "deleteConfirmation",
      [] (StandaloneProgram& p)
      {
          // The home holds one user preset, last in the list: a changed sound steps back to it, and
          // Delete lights up for it.
          const auto deleteBefore = p.captureEditor (layout::deleteButtonArea);
          if (! p.typeValue (layout::outputValueBox, "-12"))
              return false;
          p.clickEditor (layout::previousPresetButton);
          if (! p.waitUntilSettledDifferently (layout::deleteButtonArea, deleteBefore))
              return false;
          p.clickEditor (layout::deleteButtonArea.getCentre());
          return p.waitForWindowNamed ("Delete User Preset") != 0;
      } },
    { "knobDrag",
      [] (StandaloneProgram& p)
      {
          const auto knob = p.editorToScreen (layout::osc2LevelKnob);
          const auto before = p.captureEditor (juce::Rectangle<int> (60, 60).withCentre (layout::osc2LevelKnob));
          p.getInput().moveTo (knob);
          p.getInput().pressButton();
          for (int step = 1; step <= 10; ++step)
              p.getInput().moveTo (knob - juce::Point<int> (0, 3 * step));
          // The button stays down: the drag is live when the close comes.
          return p.waitUntilEditorChanges (juce::Rectangle<int> (60, 60).withCentre (layout::osc2LevelKnob), before);
      } },
};

class StandaloneCloseTest : public testing::TestWithParam<OpenThing>
{
};

// A close from the window manager dismisses whatever is open and quits at once, as the title
// bar's close button does; the sound is kept (the file has it, whatever the sound was).
TEST_P (StandaloneCloseTest, AWindowManagerCloseExitsWithStatusZeroAndKeepsTheSound)
{
    // Each run is a first launch: no settings file yet, which is where a crash at exit showed most.
    StandaloneProgram program;
    test::TemporaryHome::writeFile (program.getHome().getChildFile (
                                        "Documents/Orbisant/Briarnook Synth/Presets/User/Glass Harp.wrenfieldpreset"),
                                    R"({"format": "BriarnookPreset", "schemaVersion": 1, "name": "Glass Harp", )"
                                    R"("author": "Ann", "pluginVersion": "0.13.0", "parameters": {"filterCutoff": 2500.0}})");
    ASSERT_TRUE (program.start()) << "the program's window never appeared under openbox\n" << program.describeOutput();
    ASSERT_TRUE (GetParam().open (program)) << GetParam().name << " never opened\n" << program.describeOutput();

    program.closeThroughWindowManager();
    EXPECT_EQ (program.waitForExit (exitTimeoutMilliseconds), "exit status 0") << program.describeOutput();
    EXPECT_NE (readSetting (program.getSettingsFile(), "filterState"), "") << "the sound was not kept";
}

INSTANTIATE_TEST_SUITE_P (Open, StandaloneCloseTest, testing::ValuesIn (openThings),
                          [] (const testing::TestParamInfo<OpenThing>& row) { return std::string (row.param.name); });

// Ctrl+C in the terminal the program runs from, or SIGTERM (a logout, a service manager), ends it
// as a close does: status 0, and the sound as the user left it comes back on the next launch. More
// signals while it quits (an impatient Ctrl+C, a service manager that asks again) change nothing of
// that, whichever moment of the quit they come in.
struct SignalCase
{
    const char* name;
    int signalNumber;
    bool settingsDialogOpen;
    bool signalAgainUntilGone;
};

void PrintTo (const SignalCase& row, std::ostream* os) { *os << row.name; }

class StandaloneSignalTest : public testing::TestWithParam<SignalCase>
{
};

TEST_P (StandaloneSignalTest, ASignalExitsWithStatusZeroAndKeepsTheTypedOutput)
{
    StandaloneProgram program;
    ASSERT_TRUE (program.start()) << "the program's window never appeared under openbox\n" << program.describeOutput();
    ASSERT_TRUE (program.typeValue (layout::outputValueBox, "-9")) << "the Output box never showed the typed value";
    if (GetParam().settingsDialogOpen)
    {
        ASSERT_NE (program.openSettingsDialog(), 0u) << "the settings dialog never opened";
    }

    program.sendSignal (GetParam().signalNumber);
    for (int i = 0; GetParam().signalAgainUntilGone && i < 1000 && program.waitForExit (0) == "still running"; ++i)
    {
        program.sendSignal (GetParam().signalNumber);
        std::this_thread::sleep_for (std::chrono::milliseconds (2));
    }
    EXPECT_EQ (program.waitForExit (exitTimeoutMilliseconds), "exit status 0") << program.describeOutput();
    const auto sound = soundIn (program.getSettingsFile());
    EXPECT_TRUE (sound.contains ("Output: -9.0 dB")) << "the kept sound:\n" << sound.joinIntoString ("\n");
}

INSTANTIATE_TEST_SUITE_P (Signals, StandaloneSignalTest,
                          testing::Values (SignalCase { "interrupt", SIGINT, false, false },
                                           SignalCase { "terminate", SIGTERM, false, false },
                                           SignalCase { "interruptAgainUntilGoneWithSettingsOpen", SIGINT, true, true },
                                           SignalCase { "terminateAgainUntilGone", SIGTERM, false, true }),
                          [] (const testing::TestParamInfo<SignalCase>& row) { return std::string (row.param.name); });

// A settings file the program wrote when it ran in the framework's own application (0.13.0, after
// the user chose an output, 48 kHz and 256 samples in the Audio/MIDI settings, stepped to the next
// preset and typed -9 into Output) loads into this one: one more change and a close write the same
// device settings and the same sound with that one change, under the same keys.
TEST (StandaloneSettingsTest, AFileFromTheFrameworksOwnApplicationKeepsItsDeviceSettingsAndSound)
{
    const juce::File written (WRENFIELD_HOST_TEST_DATA "/Wrenfield-0.13.0.settings");
    ASSERT_TRUE (written.existsAsFile());
    StandaloneProgram program;
    ASSERT_TRUE (written.copyFileTo (program.getSettingsFile()));
    ASSERT_TRUE (program.start()) << "the program's window never appeared under openbox\n" << program.describeOutput();
    // A file the program did not load, or did not write, shows here.
    ASSERT_TRUE (program.typeValue (layout::osc2LevelValueBox, "-20"));

    program.closeThroughWindowManager();
    ASSERT_EQ (program.waitForExit (exitTimeoutMilliseconds), "exit status 0") << program.describeOutput();

    const auto devicesWritten = juce::parseXML (readSetting (written, "audioSetup"));
    const auto devicesNow = juce::parseXML (readSetting (program.getSettingsFile(), "audioSetup"));
    ASSERT_NE (devicesWritten, nullptr);
    ASSERT_NE (devicesNow, nullptr) << "the device settings were lost";
    EXPECT_TRUE (devicesNow->isEquivalentTo (devicesWritten.get(), false)) << devicesNow->toString();
    EXPECT_EQ (readSetting (program.getSettingsFile(), "shouldMuteInput"), readSetting (written, "shouldMuteInput"));
    // Where the window was is kept under the same keys; where the window manager put it this time
    // is its own business.
    for (const auto* key : { "windowX", "windowY" })
        EXPECT_NE (readSetting (program.getSettingsFile(), key), "") << key;

    auto soundExpected = soundIn (written);
    ASSERT_TRUE (soundExpected.contains ("Output: -9.0 dB"));
    ASSERT_TRUE (soundExpected.contains ("Osc 2 Level: -8.0 dB"));
    soundExpected.set (soundExpected.indexOf ("Osc 2 Level: -8.0 dB"), "Osc 2 Level: -20.0 dB");
    EXPECT_EQ (soundIn (program.getSettingsFile()).joinIntoString ("\n"), soundExpected.joinIntoString ("\n"));
}
} // namespace
