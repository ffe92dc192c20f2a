/*
 * Runs the built standalone program as a separate process on an X display under a window manager,
 * and drives and watches it the way a user would. The constructor prepares a temporary home and
 * starts the window manager. spawn() then launches the program with its own environment, signals
 * and standard streams, and waits until the main window has been painted. The screen helpers all
 * convert positions through mainWindow's current screen bounds, so they are only meaningful after
 * a successful start. Process state is kept in program and waitStatus: once waitpid has reaped the
 * child, no signal is sent to that pid again.
 */
#include "tests/host/StandaloneProgram.h"

#include "tests/support/PixelDifference.h"
#include "tests/support/RequireDisplay.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// POSIX defines this variable but no header declares it, so it is declared here; spawn() copies it
// to build the child's environment.
extern char** environ;

namespace host
{
namespace
{
// The Options button at the left of the program's own title bar.
const juce::Point<int> optionsButton { 38, 15 };
// The framework's default look draws a menu item 22 px high and a separator 10 px, inside a 2 px
// border: the middle of each of the Options menu's four items, from the menu's top edge.
constexpr int optionsItemY[] = { 13, 45, 67, 99 };
// A menu younger than this ignores a click; the framework's own limit is 250 ms.
constexpr int menuSettleMilliseconds = 350;

void sleepFor (int milliseconds) { std::this_thread::sleep_for (std::chrono::milliseconds (milliseconds)); }

// Turns a raw waitpid status into the text that tests compare against, such as "exit status 0".
// Anything that is neither an exit nor a kill is reported as "stopped".
std::string describeWaitStatus (int status)
{
    if (WIFEXITED (status))
        return "exit status " + std::to_string (WEXITSTATUS (status));
    if (WIFSIGNALED (status))
        return "killed by signal " + std::to_string (WTERMSIG (status)) + " (" + ::strsignal (WTERMSIG (status)) + ")";
    return "stopped";
}
} // namespace

bool waitFor (const std::function<bool()>& condition, int timeoutMilliseconds)
{
    // The deadline is measured on the steady clock, so a change to the wall clock cannot stretch
    // or cut short a wait.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMilliseconds);
    // The condition is checked before any sleep, so a condition that already holds returns at
    // once. When it fails after the deadline has passed, the function returns false without
    // sleeping again. With a timeout of 0 there is normally a single check.
    while (! condition())
    {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        sleepFor (20);
    }
    return true;
}

juce::File StandaloneProgram::getExecutable()
{
    // A non-empty WRENFIELD_STANDALONE_UNDER_TEST replaces the compiled-in path; an empty value is
    // ignored rather than producing an empty file.
    if (const auto* other = std::getenv ("WRENFIELD_STANDALONE_UNDER_TEST"); other != nullptr && *other != 0)
        return juce::File (other);
    return juce::File (WRENFIELD_STANDALONE_PROGRAM);
}

StandaloneProgram::StandaloneProgram (const juce::String& displayToUse)
    : displayName (displayToUse), input (displayToUse)
{
    // This runs first, so a test without a display stops before any files or processes are
    // created.
    test::requireDisplay();
    test::TemporaryHome::writeFile (home.getFolder().getChildFile (".config/Orbisant/Wrenfield/GUI.properties"),
                                    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                    "<WrenfieldGuiPreferences format=\"1\" hoverHelp=\"0\" welcomeEnabled=\"1\" "
                                    "welcomeSeen=\"1\"/>\n");
    juce::StringArray windowManagerCommand;
    // The window manager is only pointed at another display through env when one was named;
    // otherwise it inherits this process's DISPLAY.
    if (displayName.isNotEmpty())
        windowManagerCommand.addArray (juce::StringArray { "env", "DISPLAY=" + displayName });
    // Openbox names itself on the root before it has finished starting; a window mapped in between
    // can wait unmanaged, and unseen, until some other event wakes it. Its start-up command runs
    // once it has finished.
    const auto started = home.getFolder().getChildFile ("window-manager-started");
    windowManagerCommand.addArray (juce::StringArray { "openbox", "--sm-disable", "--startup",
                                                       "touch " + started.getFullPathName().quoted() });
    // The result of this wait is not checked here. If the window manager never comes up, spawn()
    // sees that hasWindowManager() is false and refuses to start the program.
    if (input.isAvailable() && windowManager.start (windowManagerCommand, 0))
        waitFor ([&] { return started.exists() && input.hasWindowManager(); });
}

StandaloneProgram::~StandaloneProgram()
{
    // A test that ends in the middle of a drag leaves the button up for the next one.
    if (input.isAvailable())
        input.releaseButton();
    // The child is killed only if it is still unreaped. waitpid then collects it so that no zombie
    // outlives the test.
    if (program > 0 && ! waitStatus.has_value())
    {
        ::kill (program, SIGKILL);
        ::waitpid (program, nullptr, 0);
    }
    // Closing the master side of the terminal comes after the kill, so the program under test
    // never gets a hang-up while it is being torn down.
    closeTerminal();
    leaveDisplay();
}

juce::File StandaloneProgram::getSettingsFile() const
{
    return home.getFolder().getChildFile (".config/Wrenfield.settings");
}

bool StandaloneProgram::start() { return spawn (nullptr); }

bool StandaloneProgram::startInTerminal()
{
    closeTerminal();
    // O_NOCTTY stops the pseudo-terminal from becoming this test process's controlling terminal.
    // An earlier master is closed first so that it does not leak.
    terminalMaster = ::posix_openpt (O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (terminalMaster < 0)
        return false;
    if (::grantpt (terminalMaster) != 0 || ::unlockpt (terminalMaster) != 0 || ::ptsname (terminalMaster) == nullptr)
    {
        closeTerminal();
        return false;
    }
    // ptsname returns a static buffer that a later call may overwrite, so the path is copied
    // before spawning.
    const std::string terminalPath = ::ptsname (terminalMaster);
    return spawn (terminalPath.c_str());
}

void StandaloneProgram::closeTerminal()
{
    if (terminalMaster >= 0)
        ::close (terminalMaster);
    terminalMaster = -1;
}

bool StandaloneProgram::spawn (const char* terminalPath)
{
    // Refuses to start while an earlier launch is still running and unreaped. Once that launch has
    // been reaped, the same object can start the program again with the same home.
    if (! input.isAvailable() || ! input.hasWindowManager() || (program > 0 && ! waitStatus.has_value()))
        return false;
    program = -1;
    waitStatus.reset();
    mainWindow = 0;

    // Its error stream goes to a file in its home; the framework's child process would reap it
    // without telling a crash from a clean exit, so it is spawned and waited for here.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    if (terminalPath != nullptr)
    {
        // Opened by the leader of a new session, the terminal becomes the session's own.
        posix_spawn_file_actions_addopen (&actions, STDIN_FILENO, terminalPath, O_RDWR, 0);
        posix_spawn_file_actions_adddup2 (&actions, STDIN_FILENO, STDOUT_FILENO);
    }
    else
    {
        // Without a terminal, standard input and output go to /dev/null, so the child cannot block
        // on, or write to, this test's console.
        posix_spawn_file_actions_addopen (&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen (&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    }
    const auto errorLog = home.getFolder().getChildFile ("program-errors.txt").getFullPathName().toStdString();
    // The log is opened with O_APPEND, so output from every launch in this home collects in one
    // file, and describeOutput() shows all of it.
    posix_spawn_file_actions_addopen (&actions, STDERR_FILENO, errorLog.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);

    // The signals as a shell leaves them to a program it starts, whatever this process does with them.
    posix_spawnattr_t attributes;
    posix_spawnattr_init (&attributes);
    sigset_t signals;
    sigemptyset (&signals);
    // posix_spawnattr_setsigmask copies the set when it is called. That is why the same set can be
    // reused afterwards for the signals reset to their default actions, while the child's mask
    // stays empty.
    posix_spawnattr_setsigmask (&attributes, &signals);
    for (const auto signalNumber : { SIGHUP, SIGINT, SIGTERM })
        sigaddset (&signals, signalNumber);
    posix_spawnattr_setsigdefault (&attributes, &signals);
    short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
    if (terminalPath != nullptr)
        flags |= POSIX_SPAWN_SETSID;
    posix_spawnattr_setflags (&attributes, flags);

    std::vector<std::string> environment;
    // An inherited DISPLAY is dropped only when a display was named, and that display is appended
    // in its place, so the child sees exactly one DISPLAY.
    for (auto** variable = environ; *variable != nullptr; ++variable)
        if (displayName.isEmpty() || std::strncmp (*variable, "DISPLAY=", 8) != 0)
            environment.emplace_back (*variable);
    if (displayName.isNotEmpty())
        environment.push_back ("DISPLAY=" + displayName.toStdString());
    // The pointers are taken only after the environment vector has stopped growing. Reallocation
    // could move a string's short-string buffer and leave a pointer taken earlier dangling.
    std::vector<char*> environmentPointers;
    for (auto& variable : environment)
        environmentPointers.push_back (variable.data());
    environmentPointers.push_back (nullptr);

    const auto path = getExecutable().getFullPathName().toStdString();
    // The argument list is just the executable's path as argv[0]. The const_cast only satisfies
    // posix_spawn's signature.
    char* const arguments[] = { const_cast<char*> (path.c_str()), nullptr };
    const auto result = ::posix_spawn (&program, path.c_str(), &actions, &attributes, arguments,
                                       environmentPointers.data());
    posix_spawn_file_actions_destroy (&actions);
    posix_spawnattr_destroy (&attributes);
    if (result != 0)
    {
        // On failure the pid is reset, so the destructor and sendSignal never act on an unset
        // value.
        program = -1;
        return false;
    }

    // Mapped, then placed where it stays, then painted: only then does a click land where it aims.
    if (! waitFor ([this] { return (mainWindow = findWindowNamed ("Wrenfield")) != 0; }, 20000))
        return false;
    // The first poll compares against these bounds, taken before the loop.
    auto lastBounds = input.getScreenBounds (mainWindow);
    int unchanged = 0;
    const auto settled = waitFor (
        [&]
        {
            const auto bounds = input.getScreenBounds (mainWindow);
            // The count resets whenever the window moves or is resized. Five equal polls in a row
            // (about 100 ms at 20 ms each) count as placed.
            unchanged = bounds == lastBounds ? unchanged + 1 : 0;
            lastBounds = bounds;
            // Being placed is not enough. The window must also be at least as large as the editor,
            // and both a strip of its own title bar and the editor's top 120 rows must show more
            // than one colour, meaning they have been painted.
            return unchanged >= 5 && bounds.getWidth() >= editorWidth && bounds.getHeight() >= editorHeight
                   && ! test::isUniform (input.capture (mainWindow, { 8, 4, 60, 22 }))
                   && ! test::isUniform (captureEditor ({ 0, 0, editorWidth, 120 }));
        },
        20000);
    return settled;
}

//==============================================================================
void StandaloneProgram::sendSignal (int signalNumber)
{
    // No signal is sent once the child has been reaped, because its pid could by then belong to an
    // unrelated process.
    if (program > 0 && ! waitStatus.has_value())
        ::kill (program, signalNumber);
}

std::string StandaloneProgram::waitForExit (int timeoutMilliseconds)
{
    if (program <= 0)
        return "never started";
    waitFor (
        [this]
        {
            if (waitStatus.has_value())
                return true;
            int status = 0;
            // WNOHANG keeps each poll from blocking. The status is cached, so later calls (such as
            // waitForExit(0) in a loop) keep answering after the child has been reaped.
            if (::waitpid (program, &status, WNOHANG) == program)
                waitStatus = status;
            return waitStatus.has_value();
        },
        timeoutMilliseconds);
    return waitStatus.has_value() ? describeWaitStatus (*waitStatus) : "still running";
}

juce::String StandaloneProgram::describeOutput() const
{
    auto text = home.getFolder().getChildFile ("program-errors.txt").loadFileAsString();
    if (text.isEmpty())
        return "(the program printed nothing)";
    // A sanitizer's report starts at its error line; its first stack is the one that tells.
    if (const auto report = text.indexOf ("ERROR: "); report > 0)
        text = text.substring (report);
    return "the program printed:\n" + text.substring (0, 8000);
}

//==============================================================================
juce::Array<unsigned long> StandaloneProgram::getShownWindows() const
{
    return input.getDescendants (input.getRootWindow(), true);
}

unsigned long StandaloneProgram::findWindowNamed (const juce::String& name) const
{
    // Returns the first window in the driver's order whose name matches exactly; 0 stands for
    // none.
    for (auto candidate : getShownWindows())
        if (input.getName (candidate) == name)
            return candidate;
    return 0;
}

unsigned long StandaloneProgram::waitForWindowNamed (const juce::String& name, int timeoutMilliseconds) const
{
    unsigned long found = 0;
    waitFor ([&] { return (found = findWindowNamed (name)) != 0; }, timeoutMilliseconds);
    return found;
}

juce::Point<int> StandaloneProgram::toScreen (juce::Point<int> windowPosition) const
{
    return input.getScreenBounds (mainWindow).getPosition() + windowPosition;
}

juce::Point<int> StandaloneProgram::editorToScreen (juce::Point<int> editorPosition) const
{
    const auto bounds = input.getScreenBounds (mainWindow);
    // The editor is anchored at the window's bottom right. For example, a window at (100, 50)
    // sized 1540 x 1010 has its bottom right at (1640, 1060), which puts the editor origin at
    // (104, 80).
    return bounds.getBottomRight() - juce::Point<int> (editorWidth, editorHeight) + editorPosition;
}

juce::Image StandaloneProgram::captureEditor (juce::Rectangle<int> editorArea) const
{
    const auto bounds = input.getScreenBounds (mainWindow);
    // The area is moved into window coordinates by the gap between the window's size and the
    // editor's size, which matches editorToScreen.
    return input.capture (mainWindow, editorArea.translated (bounds.getWidth() - editorWidth,
                                                             bounds.getHeight() - editorHeight));
}

bool StandaloneProgram::waitForKeyboardFocus (int timeoutMilliseconds) const
{
    return waitFor (
        [this]
        {
            const auto focus = input.getFocusWindow();
            // Focus on any window inside the main one also counts, because the focused window may
            // be a child of the main window rather than the main window itself.
            return focus == mainWindow || input.getDescendants (mainWindow, false).contains (focus);
        },
        timeoutMilliseconds);
}

bool StandaloneProgram::waitUntilEditorChanges (juce::Rectangle<int> editorArea, const juce::Image& before,
                                                int timeoutMilliseconds) const
{
    return waitFor ([&] { return test::countDifferingPixels (before, captureEditor (editorArea)) > 0; },
                    timeoutMilliseconds);
}

//==============================================================================
void StandaloneProgram::click (juce::Point<int> screenPosition)
{
    input.moveTo (screenPosition);
    input.pressButton();
    input.releaseButton();
}

void StandaloneProgram::clickEditor (juce::Point<int> editorPosition) { click (editorToScreen (editorPosition)); }

void StandaloneProgram::typeText (const juce::String& text)
{
    for (auto character : text)
        input.typeCharacter (character);
}

unsigned long StandaloneProgram::openOptionsMenu()
{
    for (int attempt = 0; attempt < 3; ++attempt)
    {
        const auto before = getShownWindows();
        click (toScreen (optionsButton));
        unsigned long menu = 0;
        waitFor (
            [&]
            {
                // Only a window that was not there before the click counts. It must also be taller
                // than 40 px and show more than one colour. When several match, the last one found
                // is kept.
                for (auto candidate : getShownWindows())
                    if (! before.contains (candidate) && input.getScreenBounds (candidate).getHeight() > 40
                        && ! test::isUniform (input.capture (candidate)))
                        menu = candidate;
                return menu != 0;
            },
            3000);
        if (menu != 0)
        {
            // The extra wait lets the menu get past the framework's 250 ms window in which clicks
            // are ignored, so the next click is taken.
            sleepFor (menuSettleMilliseconds);
            return menu;
        }
    }
    return 0;
}

unsigned long StandaloneProgram::chooseOptionsItem (int itemIndex, const juce::String& windowTitle)
{
    for (int attempt = 0; attempt < 3; ++attempt)
    {
        // This catches a window that opened late because of a click from the previous attempt, so
        // that window is not opened a second time.
        if (const auto opened = findWindowNamed (windowTitle); opened != 0)
            return opened;

        const auto menu = openOptionsMenu();
        if (menu == 0)
            return 0;
        const auto menuBounds = input.getScreenBounds (menu);
        // itemIndex indexes optionsItemY, so it must be between 0 and 3.
        click ({ menuBounds.getCentreX(), menuBounds.getY() + optionsItemY[itemIndex] });
        if (const auto opened = waitForWindowNamed (windowTitle, 3000); opened != 0)
            return opened;
        // The click was lost: the menu goes, and the whole step is tried again.
        input.tapKey (X11InputDriver::Key::escape);
        waitFor ([&] { return ! getShownWindows().contains (menu); }, 2000);
    }
    return 0;
}

bool StandaloneProgram::typeValue (juce::Rectangle<int> valueBox, const juce::String& text)
{
    const auto before = captureEditor (valueBox);
    clickEditor (valueBox.getCentre());
    // A change in the box after the click shows that it has opened for typing. Without this check,
    // the text could arrive before the editor is ready.
    if (! waitUntilEditorChanges (valueBox, before))
        return false;
    typeText (text);
    input.tapKey (X11InputDriver::Key::returnKey);
    return waitUntilSettledDifferently (valueBox, before);
}

bool StandaloneProgram::waitUntilSettledDifferently (juce::Rectangle<int> editorArea, const juce::Image& before,
                                                     int stillPolls)
{
    // The final still capture must still differ from before. A box that only flickered, or went
    // back to its old value, does not count.
    return waitUntilEditorChanges (editorArea, before)
           && test::countDifferingPixels (before, captureWhenStill (editorArea, stillPolls)) > 0;
}

juce::Image StandaloneProgram::captureWhenStill (juce::Rectangle<int> editorArea, int stillPolls) const
{
    auto last = captureEditor (editorArea);
    int stillFor = 0;
    const auto still = waitFor (
        [&]
        {
            const auto now = captureEditor (editorArea);
            // Any pixel change resets the count. With the default of 40 polls, the area must stay
            // unchanged for about 800 ms within the 5 s limit.
            stillFor = test::countDifferingPixels (last, now) == 0 ? stillFor + 1 : 0;
            last = now;
            return stillFor >= stillPolls;
        },
        5000);
    return still ? last : juce::Image();
}

void StandaloneProgram::closeThroughWindowManager() { input.askWindowManagerToClose (mainWindow); }

void StandaloneProgram::leaveDisplay()
{
    // The running check means a second call, such as the one from the destructor after a test has
    // already called this, does not try to kill the window manager again.
    if (windowManager.isRunning())
    {
        windowManager.kill();
        windowManager.waitForProcessToFinish (5000);
        if (input.isAvailable())
            waitFor ([this] { return ! input.hasWindowManager(); });
    }
    input.disconnect();
}
} // namespace host
