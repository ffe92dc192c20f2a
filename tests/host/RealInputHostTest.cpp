// The editor as a user meets it inside a DAW: the built Wrenfield.vst3's editor, opened through
// the VST3 interface in a host window on the X desktop, driven by real mouse and keyboard events
// from the X server, seen through screenshots and through what the host's parameters report.

#include "tests/host/RealInputSession.h"
#include "tests/support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace
{
using host::RealInputSession;
using Key = host::X11InputDriver::Key;

// The editor's fixed layout, in editor coordinates.
namespace layout
{
const juce::Rectangle<int> pageArea { 8, 374, 1520, 490 };
} // namespace layout

juce::File preferencesFileIn (const juce::File& home)
{
    return home.getChildFile (".config/Orbisant/Wrenfield/GUI.properties");
}

// Set in the child process of the first-run test: that process starts with no preferences at all.
constexpr const char* firstRunVariable = "WRENFIELD_REAL_INPUT_FIRST_RUN";

bool isFirstRunChild() { return std::getenv (firstRunVariable) != nullptr; }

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

TEST_F (RealInputHostTest, OpeningAndClosingFiftyTimesLeavesNoWindowAndHoldsMemoryStill)
{
    auto& input = session->getInput();
    const auto windowsBefore = input.getDescendants (input.getRootWindow(), false).size();

    std::int64_t afterSecond = 0;
    for (int round = 1; round <= 50; ++round)
    {
        SCOPED_TRACE (round);
        ASSERT_TRUE (session->openEditor());
        session->closeEditor();
        EXPECT_EQ (input.getDescendants (input.getRootWindow(), false).size(), windowsBefore);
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
