// The editor as a user meets it inside a DAW: the built Wrenfield.vst3's editor, opened through
// the VST3 interface in a host window on the X desktop, driven by real mouse and keyboard events
// from the X server, seen through screenshots and through what the host's parameters report.

#include "tests/host/PluginHostFixture.h"
#include "tests/host/RealInputSession.h"
#include "tests/support/PixelDifference.h"
#include "tests/support/RequireDisplay.h"
#include "tests/support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <set>
#include <stdexcept>

namespace
{
using host::RealInputSession;
using Key = host::X11InputDriver::Key;

// The editor's fixed layout, in editor coordinates (the window is 1536 x 900 and never resizes).
namespace layout
{
const juce::Rectangle<int> oscillatorRow { 8, 122, 1520, 200 };
const juce::Rectangle<int> tabStrip { 8, 328, 1520, 40 };
const juce::Rectangle<int> pageArea { 8, 374, 1520, 490 };

// Four equal tabs with 8 px between them.
constexpr int tabWidth = (1520 - 3 * 8) / 4;
juce::Rectangle<int> tab (int page) { return { tabStrip.getX() + page * (tabWidth + 8), tabStrip.getY(), tabWidth, 40 }; }

// The header's ">" button and the preset selector beside it.
const juce::Point<int> nextPresetButton { 8 + 949 + 17, 4 + 10 + 17 };
const juce::Rectangle<int> presetSelector { 8 + 332, 4 + 10, 611, 34 };

// The footer lets clicks through and shows no tip: the pointer waits there between actions.
const juce::Point<int> restingPlace { 40, 884 };

struct Knob
{
    const char* parameterId;
    juce::Point<int> centre;
    juce::Point<int> valueBox;
};

// Oscillator 2's seven controls share its panel's content after the display column, 96 px apart;
// each knob sits in the middle of the space above its 24 px value box.
constexpr int oscillator2ControlX (int column) { return 8 + 557 + 282 + column * 96 + 44; }
const juce::Point<int> osc2WaveformBox { oscillator2ControlX (1), 235 };
const Knob osc2Level { "osc2Level", { oscillator2ControlX (3), 235 }, { oscillator2ControlX (3), 302 } };
const Knob osc2FineTune { "osc2FineTune", { oscillator2ControlX (6), 235 }, { oscillator2ControlX (6), 302 } };

// The main page's FILTER panel: the large Cutoff knob beside the On switch.
const Knob filterCutoff { "filterCutoff", { 8 + 162, 374 + 167 }, { 8 + 162, 374 + 288 } };
} // namespace layout

juce::File preferencesFileIn (const juce::File& home)
{
    return home.getChildFile (".config/Orbisant/Wrenfield/GUI.properties");
}

// Set in the child process of the first-run test: that process starts with no preferences at all.
constexpr const char* firstRunVariable = "WRENFIELD_REAL_INPUT_FIRST_RUN";

bool isFirstRunChild() { return std::getenv (firstRunVariable) != nullptr; }

float meanBrightness (const juce::Image& image)
{
    if (! image.isValid())
        return 0.0f;
    double sum = 0.0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            sum += image.getPixelAt (x, y).getPerceivedBrightness();
    return static_cast<float> (sum / (image.getWidth() * image.getHeight()));
}

// The parameters whose value the host heard change, by the host's index.
std::set<int> changedParameters (const host::HostParameterLog& log)
{
    std::set<int> changed;
    for (const auto& [index, summary] : log.summarise())
        if (summary.values > 0)
            changed.insert (index);
    return changed;
}

// One action on one control: the host heard that parameter and no other change, inside one gesture.
void expectOneGestureOn (const host::HostParameterLog& log, const juce::AudioProcessorParameter& parameter)
{
    EXPECT_EQ (log.describeGestureFaults(), "");
    EXPECT_EQ (changedParameters (log), std::set<int> { parameter.getParameterIndex() });
    const auto summaries = log.summarise();
    const auto found = summaries.find (parameter.getParameterIndex());
    ASSERT_NE (found, summaries.end());
    EXPECT_EQ (found->second.begins, 1);
    EXPECT_EQ (found->second.ends, 1);
}

// One temporary home for the whole process: the plug-in reads its GUI preferences once per process,
// when the first editor opens, so the file must be in place before any test runs. Hover help is off
// so no tip drifts over a screenshot; the welcome screen was seen, so it covers no control.
class RealInputEnvironment : public testing::Environment
{
public:
    void SetUp() override
    {
        home = std::make_unique<test::TemporaryHome>();
        if (! isFirstRunChild())
            test::TemporaryHome::writeFile (preferencesFileIn (home->getFolder()),
                                            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                            "<WrenfieldGuiPreferences format=\"1\" hoverHelp=\"0\" welcomeEnabled=\"1\" "
                                            "welcomeSeen=\"1\"/>\n");
    }

    void TearDown() override { home.reset(); }

    static juce::File getHome() { return juce::File::getSpecialLocation (juce::File::userHomeDirectory); }

private:
    std::unique_ptr<test::TemporaryHome> home;
};

[[maybe_unused]] testing::Environment* const realInputEnvironment =
    testing::AddGlobalTestEnvironment (new RealInputEnvironment);

class RealInputHostTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        session = std::make_unique<RealInputSession>();
        ASSERT_TRUE (session->isReady());
    }

    void TearDown() override { session.reset(); }

    // The hosted parameter for one of our ids.
    juce::AudioProcessorParameter& parameter (const char* parameterId)
    {
        auto* found = host::findParameter (session->getPlugin(), parameterId);
        if (found == nullptr)
            throw std::runtime_error (std::string ("the host lists no parameter ") + parameterId);
        return *found;
    }

    // Real input takes effect when the plug-in's event loop gets to it: wait for what it brings.
    static bool arrives (const std::function<bool()>& outcome) { return RealInputSession::pumpUntil (outcome, 3000); }

    int gesturesEnded (const juce::AudioProcessorParameter& target)
    {
        return session->getLog().summarise()[target.getParameterIndex()].ends;
    }

    juce::Image capture (juce::Rectangle<int> area)
    {
        session->moveTo (layout::restingPlace);
        RealInputSession::pump (100);
        return session->captureEditor (area);
    }

    std::unique_ptr<RealInputSession> session;
};

TEST_F (RealInputHostTest, TheEditorOpensInTheHostWindowAndDrawsItsFrame)
{
    ASSERT_TRUE (session->openEditor());
    const auto image = session->captureEditor();
    RealInputSession::keepSnapshot (image, "opened");
    ASSERT_TRUE (image.isValid());

    // The plug-in's own drawing, seen on the server: the window's card frame along one row.
    const int y = RealInputSession::editorHeight / 2;
    EXPECT_EQ (image.getPixelAt (0, y), juce::Colour::fromRGB (3, 10, 12));
    EXPECT_EQ (image.getPixelAt (1, y), juce::Colour::fromRGB (28, 62, 65));

    // Opening a window changes no sound.
    EXPECT_TRUE (session->getLog().getEvents().empty());
}

TEST_F (RealInputHostTest, EachPageTabLightsAndShowsItsOwnPage)
{
    ASSERT_TRUE (session->openEditor());
    const auto firstMainPage = capture (layout::pageArea);
    auto previousPage = firstMainPage;

    // MAIN is where every editor starts; the last click comes back to it.
    for (int page : { 1, 2, 3, 0 })
    {
        SCOPED_TRACE (page);
        const auto tabBefore = capture (layout::tab (page));
        session->click (layout::tab (page).getCentre());
        juce::Image pageAfter;
        EXPECT_TRUE (arrives ([&]
                              {
                                  pageAfter = capture (layout::pageArea);
                                  return test::countDifferingPixels (previousPage, pageAfter)
                                         > layout::pageArea.getWidth() * 4;
                              }))
            << "the page area shows another page";
        const auto tabAfter = capture (layout::tab (page));
        RealInputSession::keepSnapshot (session->captureEditor(), "tab-" + juce::String (page));

        EXPECT_GT (test::countDifferingPixels (tabBefore, tabAfter), tabAfter.getWidth()) << "the tab lights";
        previousPage = pageAfter;
    }
    // Back on MAIN it looks as it did; a repaint may leave the page area's last column (editor x 1527)
    // a shade off, in the background colour instead of the card's blend.
    EXPECT_LE (test::countDifferingPixels (firstMainPage, previousPage), layout::pageArea.getHeight())
        << "MAIN again looks as it did";
    EXPECT_TRUE (session->getLog().getEvents().empty()) << "changing pages changes no sound";
}

struct KnobDrag
{
    layout::Knob knob;
    const char* where;
};

void PrintTo (const KnobDrag& drag, std::ostream* stream) { *stream << drag.knob.parameterId; }

class RealInputKnobDragTest : public RealInputHostTest, public ::testing::WithParamInterface<KnobDrag>
{
};

TEST_P (RealInputKnobDragTest, ADragUpRaisesTheValueInsideOneGesture)
{
    const auto& knob = GetParam().knob;
    ASSERT_TRUE (session->openEditor());
    auto& target = parameter (knob.parameterId);
    const auto before = target.getValue();

    session->drag (knob.centre, knob.centre - juce::Point<int> (0, 60));
    session->moveTo (layout::restingPlace);

    EXPECT_TRUE (arrives ([&] { return gesturesEnded (target) > 0; }));
    EXPECT_GT (target.getValue(), before);
    expectOneGestureOn (session->getLog(), target);
}

INSTANTIATE_TEST_SUITE_P (Knobs, RealInputKnobDragTest,
                          ::testing::Values (KnobDrag { layout::osc2Level, "oscillatorRow" },
                                             KnobDrag { layout::filterCutoff, "mainPage" }),
                          [] (const auto& testInfo) { return std::string (testInfo.param.where); });

TEST_F (RealInputHostTest, AnArrowKeyOnAClickedKnobStepsItInsideOneGesture)
{
    ASSERT_TRUE (session->openEditor());
    auto& fineTune = parameter (layout::osc2FineTune.parameterId);
    const auto before = fineTune.getValue();

    // A click gives the knob the keyboard focus (and a gesture that changes nothing).
    session->click (layout::osc2FineTune.centre);
    session->moveTo (layout::restingPlace);
    EXPECT_EQ (fineTune.getValue(), before);
    EXPECT_EQ (session->getLog().describeGestureFaults(), "");
    session->getLog().clear();

    session->tapKey (Key::up);
    EXPECT_TRUE (arrives ([&] { return gesturesEnded (fineTune) > 0; }));
    EXPECT_GT (fineTune.getValue(), before);
    expectOneGestureOn (session->getLog(), fineTune);

    session->getLog().clear();
    session->tapKey (Key::down);
    EXPECT_TRUE (arrives ([&] { return gesturesEnded (fineTune) > 0; }));
    EXPECT_FLOAT_EQ (fineTune.getValue(), before);
    expectOneGestureOn (session->getLog(), fineTune);
}

TEST_F (RealInputHostTest, TabFromAClickedTabReachesAKnobThatShowsItsRingAndStepsOnePercent)
{
    ASSERT_TRUE (session->openEditor());
    auto& cutoff = parameter (layout::filterCutoff.parameterId);
    const auto before = cutoff.getValue();
    const auto knobArea = juce::Rectangle<int> (124, 124).withCentre (layout::filterCutoff.centre);

    // MAIN's tab takes the keyboard with the click; after the other three tabs, the page's first
    // stop is the Cutoff knob.
    session->click (layout::tab (0).getCentre());
    const auto unfocused = capture (knobArea);
    for (int press = 0; press < 4; ++press)
        session->tapKey (Key::tab);
    EXPECT_TRUE (arrives ([&] { return test::countDifferingPixels (unfocused, capture (knobArea)) > 200; }))
        << "the knob shows a ring on screen";
    RealInputSession::keepSnapshot (session->captureEditor(), "knob-focused");

    // 1 % of the knob's travel is 0.01 of the host's normalised value, whatever the skew.
    session->tapKey (Key::up);
    EXPECT_TRUE (arrives ([&] { return gesturesEnded (cutoff) > 0; }));
    EXPECT_NEAR (cutoff.getValue(), before + 0.01f, 1e-4f);
    expectOneGestureOn (session->getLog(), cutoff);
}

TEST_F (RealInputHostTest, AValueTypedIntoAKnobsBoxReachesTheHostInsideOneGesture)
{
    ASSERT_TRUE (session->openEditor());
    auto& level = parameter (layout::osc2Level.parameterId);
    ASSERT_EQ (level.getCurrentValueAsText(), "-15.0 dB");

    // One click opens the box for typing with its text selected; Return commits.
    session->click (layout::osc2Level.valueBox);
    session->typeText ("-6");
    session->tapKey (Key::returnKey);
    session->moveTo (layout::restingPlace);

    EXPECT_TRUE (arrives ([&] { return gesturesEnded (level) > 0; }));
    EXPECT_EQ (level.getCurrentValueAsText(), "-6.0 dB");
    expectOneGestureOn (session->getLog(), level);
}

TEST_F (RealInputHostTest, TheNextPresetButtonLoadsANewSoundOneGesturePerParameter)
{
    ASSERT_TRUE (session->openEditor());
    const auto selectorBefore = capture (layout::presetSelector);
    std::vector<float> valuesBefore;
    for (auto* p : session->getPlugin().getParameters())
        valuesBefore.push_back (p->getValue());

    session->click (layout::nextPresetButton);
    juce::Image selectorAfter;
    EXPECT_TRUE (arrives ([&]
                          {
                              selectorAfter = capture (layout::presetSelector);
                              return test::countDifferingPixels (selectorBefore, selectorAfter) > 20;
                          }))
        << "the selector names the new preset";
    RealInputSession::keepSnapshot (session->captureEditor(), "next-preset");

    std::set<int> changed;
    const auto parameters = session->getPlugin().getParameters();
    for (int i = 0; i < parameters.size(); ++i)
        if (parameters[i]->getValue() != valuesBefore[(size_t) i])
            changed.insert (i);
    EXPECT_FALSE (changed.empty()) << "the next preset sounds different";

    // The load writes every value of the preset, each inside its own gesture, changed or not.
    const auto heard = changedParameters (session->getLog());
    EXPECT_EQ (session->getLog().describeGestureFaults(), "");
    EXPECT_TRUE (std::includes (heard.begin(), heard.end(), changed.begin(), changed.end()));
    EXPECT_EQ (heard.size(), 62u);
}

TEST_F (RealInputHostTest, ClosingTheWindowInTheMiddleOfADragEndsItsGesture)
{
    ASSERT_TRUE (session->openEditor());
    auto& level = parameter (layout::osc2Level.parameterId);
    const auto index = level.getParameterIndex();

    session->pressAt (layout::osc2Level.centre);
    session->moveWhilePressed (layout::osc2Level.centre, layout::osc2Level.centre - juce::Point<int> (0, 30));
    ASSERT_TRUE (arrives ([&] { return session->getLog().summarise()[index].values > 0; }));
    ASSERT_EQ (session->getLog().summarise()[index].begins, 1);
    EXPECT_EQ (session->getLog().summarise()[index].ends, 0) << "the drag is still going";

    session->closeEditor();
    session->release();

    EXPECT_TRUE (arrives ([&] { return gesturesEnded (level) > 0; }));
    EXPECT_EQ (session->getLog().describeGestureFaults(), "");
    EXPECT_EQ (gesturesEnded (level), 1);
}

TEST_F (RealInputHostTest, ClosingTheWindowWithAMenuOpenLeavesNoWindowBehind)
{
    auto& input = session->getInput();
    const auto windowsOnDesktop = [&input] { return input.getDescendants (input.getRootWindow(), false).size(); };

    // The plug-in's framework keeps a hidden window of its own from its first editor on.
    ASSERT_TRUE (session->openEditor());
    session->closeEditor();
    const auto windowsClosed = windowsOnDesktop();

    ASSERT_TRUE (session->openEditor());
    const auto windowsOpen = windowsOnDesktop();
    session->click (layout::osc2WaveformBox);
    ASSERT_TRUE (arrives ([&] { return windowsOnDesktop() > windowsOpen; }))
        << "the waveform menu opens in a window of its own";

    session->closeEditor();
    EXPECT_TRUE (RealInputSession::pumpUntil ([&] { return windowsOnDesktop() == windowsClosed; }, 2000))
        << windowsOnDesktop() << " windows on the desktop, " << windowsClosed << " before the menu";
    EXPECT_TRUE (session->getLog().getEvents().empty()) << "an abandoned menu chooses nothing";
}

// The first opening ever: no preferences file. It runs in a process of its own, started from this
// test, because the plug-in reads its preferences once per process and this one already has them.
TEST (RealInputFirstRunTest, TheWelcomeScreenShowsAndReturnOnStartPlayingDismissesItForGood)
{
    // Before the child starts: it would skip, and the report it gives back would read as a failure.
    test::requireDisplay();
    if (! isFirstRunChild())
    {
        const auto* info = testing::UnitTest::GetInstance()->current_test_info();
        const juce::StringArray command { juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName(),
                                          juce::String ("--gtest_filter=") + info->test_suite_name() + "." + info->name() };
        juce::ChildProcess child;
        ::setenv (firstRunVariable, "1", 1);
        const bool started = child.start (command);
        ::unsetenv (firstRunVariable);
        ASSERT_TRUE (started);
        // Its report is a few lines, well inside what the pipe holds while it runs.
        const bool finished = child.waitForProcessToFinish (120000);
        if (! finished)
            child.kill();
        const auto output = child.readAllProcessOutput();
        ASSERT_TRUE (finished) << output;
        EXPECT_EQ (child.getExitCode(), 0u) << output;
        EXPECT_TRUE (output.contains ("[  PASSED  ] 1 test.")) << output;
        return;
    }

    const auto preferences = preferencesFileIn (RealInputEnvironment::getHome());
    ASSERT_FALSE (preferences.exists());

    RealInputSession session;
    ASSERT_TRUE (session.isReady());
    ASSERT_TRUE (session.openEditor());

    // The overlay darkens the whole window around its 700 x 430 card in the middle.
    const auto withWelcome = session.captureEditor();
    RealInputSession::keepSnapshot (withWelcome, "welcome");
    const juce::Point<int> cardCorner { (RealInputSession::editorWidth - 700) / 2, (RealInputSession::editorHeight - 430) / 2 };
    EXPECT_EQ (withWelcome.getPixelAt (cardCorner.x + 20, cardCorner.y + 400), juce::Colour::fromRGB (8, 27, 30));

    // The user reads it for a moment, then presses Return without touching the mouse.
    RealInputSession::pump (300);
    session.tapKey (Key::returnKey);
    const bool dismissed = RealInputSession::pumpUntil (
        [&] { return meanBrightness (session.captureEditor (layout::oscillatorRow))
                     > 1.5f * meanBrightness (withWelcome.getClippedImage (layout::oscillatorRow)); },
        3000);
    RealInputSession::keepSnapshot (session.captureEditor(), "welcome-dismissed");
    EXPECT_TRUE (dismissed) << "Return on Start Playing hides the welcome screen";

    const auto xml = juce::parseXML (preferences);
    ASSERT_NE (xml, nullptr) << preferences.getFullPathName();
    EXPECT_TRUE (xml->hasTagName ("WrenfieldGuiPreferences"));
    EXPECT_EQ (xml->getStringAttribute ("welcomeSeen"), "1");
    EXPECT_EQ (xml->getStringAttribute ("welcomeEnabled"), "1");
    EXPECT_TRUE (session.getLog().getEvents().empty());

    // The next window opens straight onto the instrument.
    session.closeEditor();
    ASSERT_TRUE (session.openEditor());
    EXPECT_GT (meanBrightness (session.captureEditor (layout::oscillatorRow)),
               1.5f * meanBrightness (withWelcome.getClippedImage (layout::oscillatorRow)));
}

TEST_F (RealInputHostTest, OpeningAndClosingFiftyTimesLeavesNoWindowAndHoldsMemoryStill)
{
    // The plug-in's framework keeps one hidden window of its own from its first editor on, so the
    // count of windows on the desktop is taken after the first close.
    auto& input = session->getInput();
    const auto windowsOnDesktop = [&input] { return input.getDescendants (input.getRootWindow(), false).size(); };
    int windowsAfterFirst = 0;
    std::int64_t afterSecond = 0;

    for (int round = 1; round <= 50; ++round)
    {
        SCOPED_TRACE (round);
        ASSERT_TRUE (session->openEditor());
        session->closeEditor();
        if (round == 1)
            windowsAfterFirst = windowsOnDesktop();
        EXPECT_EQ (windowsOnDesktop(), windowsAfterFirst);
        if (round == 2)
            afterSecond = host::residentBytes();
    }
    const auto afterFiftieth = host::residentBytes();
    RecordProperty ("residentAfterSecondClose", std::to_string (afterSecond));
    RecordProperty ("residentAfterFiftiethClose", std::to_string (afterFiftieth));
    EXPECT_LE (afterFiftieth - afterSecond, 2 * 1024 * 1024)
        << "resident after the 2nd close " << afterSecond << " bytes, after the 50th " << afterFiftieth;
    EXPECT_TRUE (session->getLog().getEvents().empty());
}
} // namespace
