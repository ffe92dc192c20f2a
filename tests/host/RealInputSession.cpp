/*
 * Lets a test drive the loaded plug-in's editor with real X input and record what the host hears.
 * HostParameterLog listens to every parameter and stores each value change and gesture begin or
 * end, in arrival order, under one lock; summarise replays those events per parameter, and
 * describeGestureFaults judges them. RealInputSession loads and prepares the plug-in, then creates
 * the log; openEditor places the editor in a host window and waits until it is embedded and
 * painted. The input methods turn editor coordinates into screen coordinates and pump the message
 * loop after each event, so the plug-in handles it before the next one.
 */
#include "tests/host/RealInputSession.h"

#include "tests/host/PluginHostFixture.h"
#include "tests/support/PixelDifference.h"
#include "tests/support/RequireDisplay.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

#include <unistd.h>

namespace juce
{
// The framework's own pump of one event, which its modal loops use; a host without them calls it.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace host
{
namespace
{
// Far enough from the screen's corner that the whole window, title bar included, is on screen.
const juce::Point<int> windowPosition { 40, 40 };

// Time for the server's event to reach the plug-in's connection and be handled.
constexpr int settleMilliseconds = 40;
} // namespace

//==============================================================================
HostParameterLog::HostParameterLog (juce::AudioPluginInstance& pluginToWatch) : plugin (pluginToWatch)
{
    // The log must not outlive the plug-in; the session's destructor resets the log before it
    // frees the plug-in.
    for (auto* parameter : plugin.getParameters())
        parameter->addListener (this);
}

// Walks the same parameter list as the constructor, so the plug-in must still be alive here.
HostParameterLog::~HostParameterLog()
{
    for (auto* parameter : plugin.getParameters())
        parameter->removeListener (this);
}

void HostParameterLog::clear()
{
    // The listener callbacks push under this same lock, so clearing can't interleave with a push.
    const juce::ScopedLock sl (lock);
    events.clear();
}

std::vector<HostParameterLog::Event> HostParameterLog::getEvents() const
{
    const juce::ScopedLock sl (lock);
    // Hands back a copy, so callers can iterate it without holding the lock while new events
    // arrive.
    return events;
}

std::map<int, HostParameterLog::Summary> HostParameterLog::summarise() const
{
    // open tracks, per parameter, whether a gesture is in progress. Example for one index: begin,
    // value, value, end, value gives begins 1, ends 1, values 3, valuesOutsideGesture 1.
    std::map<int, Summary> result;
    std::map<int, bool> open;
    for (const auto& event : getEvents())
    {
        auto& summary = result[event.parameterIndex];
        auto& isOpen = open[event.parameterIndex];
        switch (event.kind)
        {
            case Kind::begin:
                // A begin while one is already open is recorded as nesting. An end with nothing
                // open is still counted, so the imbalance shows in begins versus ends.
                summary.nestedBegin = summary.nestedBegin || isOpen;
                ++summary.begins;
                isOpen = true;
                break;
            case Kind::end:
                ++summary.ends;
                isOpen = false;
                break;
            case Kind::value:
                ++summary.values;
                if (! isOpen)
                    ++summary.valuesOutsideGesture;
                break;
        }
    }
    return result;
}

juce::String HostParameterLog::describeGestureFaults() const
{
    juce::String faults;
    const auto parameters = plugin.getParameters();
    for (const auto& [index, summary] : summarise())
    {
        const bool changed = summary.values > 0;
        // A parameter passes when its begins and ends balance, no begin nests, and, if it changed,
        // all its changes fall inside exactly one gesture. A click that begins and ends a gesture
        // with no change passes. The earlier example fails on its one change outside a gesture.
        const bool fine = summary.begins == summary.ends && ! summary.nestedBegin
                          && (! changed || (summary.begins == 1 && summary.valuesOutsideGesture == 0));
        if (fine)
            continue;
        // An index outside the plug-in's parameter list is reported by its number.
        const auto name = juce::isPositiveAndBelow (index, parameters.size()) ? parameters[index]->getName (64)
                                                                              : juce::String (index);
        faults << name << ": " << summary.begins << " begin(s), " << summary.ends << " end(s), " << summary.values
               << " change(s), " << summary.valuesOutsideGesture << " outside a gesture"
               << (summary.nestedBegin ? ", a begin inside a gesture" : "") << "\n";
    }
    // Empty when every logged parameter passes, which the tests compare against "".
    return faults;
}

void HostParameterLog::parameterValueChanged (int parameterIndex, float newValue)
{
    const juce::ScopedLock sl (lock);
    events.push_back ({ parameterIndex, Kind::value, newValue });
}

void HostParameterLog::parameterGestureChanged (int parameterIndex, bool gestureIsStarting)
{
    const juce::ScopedLock sl (lock);
    // Gesture events carry no value; 0 is stored only to fill the field.
    events.push_back ({ parameterIndex, gestureIsStarting ? Kind::begin : Kind::end, 0.0f });
}

//==============================================================================
// A plain host window with the framework's own title bar, as a DAW's plug-in window is.
class RealInputSession::HostWindow : public juce::DocumentWindow
{
public:
    // Zero required buttons gives a title bar with no close button, and the window is added to the
    // desktop at once.
    HostWindow() : DocumentWindow ("Wrenfield (real input host)", juce::Colours::darkgrey, 0, true)
    {
        setUsingNativeTitleBar (false);
        setResizable (false, false);
    }

    // Does nothing, so the window goes away only when the session resets it.
    void closeButtonPressed() override {}
};

RealInputSession::RealInputSession()
{
    test::requireDisplay();
    // A non-fatal check: loading still proceeds, and the failure is reported against the test.
    EXPECT_TRUE (input.isAvailable()) << "no X display with the XTest extension";
    plugin = loadWrenfield();
    // When loading fails, the log stays null.
    if (plugin == nullptr)
        return;
    // Uses the same rate and block size as loadWrenfield's defaults.
    plugin->prepareToPlay (48000.0, 512);
    log = std::make_unique<HostParameterLog> (*plugin);
}

RealInputSession::~RealInputSession()
{
    // The editor closes first. The log then removes its listeners while the parameters still
    // exist. The final pump lets messages posted during teardown run.
    closeEditor();
    log.reset();
    if (plugin != nullptr)
        plugin->releaseResources();
    plugin.reset();
    pump (50);
}

bool RealInputSession::openEditor()
{
    // Refuses a second editor while one is open, returning false without a test failure.
    if (! isReady() || editor != nullptr)
        return false;

    // The session owns the editor, and the window only shows it (non-owned content), so
    // closeEditor controls the order of destruction.
    editor.reset (plugin->createEditorIfNeeded());
    if (editor == nullptr)
    {
        ADD_FAILURE() << "the plug-in gave no editor";
        return false;
    }

    window = std::make_unique<HostWindow>();
    window->setContentNonOwned (editor.get(), true);
    window->setTopLeftPosition (windowPosition);
    window->setVisible (true);
    window->toFront (true);

    // The plug-in maps its own window of the editor's size inside the host's embedding window.
    const bool embedded = pumpUntil ([this]
                                     {
                                         int windowsOfEditorSize = 0;
                                         for (auto id : input.getDescendants (getHostWindow(), true))
                                         {
                                             const auto bounds = input.getScreenBounds (id);
                                             if (bounds.getWidth() == editorWidth && bounds.getHeight() == editorHeight)
                                                 ++windowsOfEditorSize;
                                         }
                                         // Counts windows of exactly the editor's size under the
                                         // host window; two are needed: the host's embedding
                                         // window and the plug-in's own window mapped inside it.
                                         return windowsOfEditorSize >= 2;
                                     },
                                     10000);
    EXPECT_TRUE (embedded) << "the plug-in's window never appeared inside the host's";
    EXPECT_EQ (editor->getWidth(), editorWidth);
    EXPECT_EQ (editor->getHeight(), editorHeight);
    if (! embedded)
        return false;

    // Painted once its frame shows (an unpainted window is one flat colour) and it holds still
    // between two looks at its frame and middle.
    const juce::Rectangle<int> probes[] = { { 0, 0, editorWidth, 8 }, { 0, editorHeight / 2, editorWidth, 8 } };
    std::vector<juce::Image> previous;
    const auto samePicture = [] (const juce::Image& a, const juce::Image& b)
    { return test::countDifferingPixels (a, b) == 0; };
    // The first pass can never succeed because previous is still empty. Success needs two
    // captures, at least a pump apart, in which both probes match pixel for pixel and the top
    // strip isn't one flat colour.
    const bool settled = pumpUntil ([this, &probes, &previous, &samePicture]
                                    {
                                        std::vector<juce::Image> current;
                                        for (const auto& probe : probes)
                                            current.push_back (captureEditor (probe));
                                        const bool same = ! test::isUniform (current.front())
                                                          && previous.size() == current.size()
                                                          && std::equal (current.begin(), current.end(), previous.begin(),
                                                                         samePicture);
                                        previous = std::move (current);
                                        return same;
                                    },
                                    10000);
    EXPECT_TRUE (settled);
    return settled;
}

void RealInputSession::closeEditor()
{
    if (editor == nullptr && window == nullptr)
        return;
    // As a DAW closes a plug-in window: the editor goes while it is still the window's content.
    editor.reset();
    window.reset();
    pump (100);
}

unsigned long RealInputSession::getHostWindow() const
{
    if (window == nullptr)
        return 0;
    if (auto* peer = window->getPeer())
        return static_cast<unsigned long> (reinterpret_cast<juce::pointer_sized_uint> (peer->getNativeHandle()));
    return 0;
}

juce::Point<int> RealInputSession::toScreen (juce::Point<int> editorPosition) const
{
    const auto windowOrigin = input.getScreenBounds (getHostWindow()).getPosition();
    // Adds three offsets: the host window's origin as the server reports it, then the editor's
    // offset inside the window below the title bar, then the point itself.
    return windowOrigin + window->getLocalPoint (editor.get(), juce::Point<int>()) + editorPosition;
}

void RealInputSession::moveTo (juce::Point<int> editorPosition)
{
    input.moveTo (toScreen (editorPosition));
    pump (settleMilliseconds);
}

void RealInputSession::click (juce::Point<int> editorPosition)
{
    moveTo (editorPosition);
    input.pressButton();
    pump (settleMilliseconds);
    input.releaseButton();
    pump (settleMilliseconds);
}

void RealInputSession::drag (juce::Point<int> from, juce::Point<int> to, int steps)
{
    pressAt (from);
    moveWhilePressed (from, to, steps);
    release();
}

void RealInputSession::pressAt (juce::Point<int> editorPosition)
{
    moveTo (editorPosition);
    input.pressButton();
    pump (settleMilliseconds);
}

void RealInputSession::moveWhilePressed (juce::Point<int> from, juce::Point<int> to, int steps)
{
    for (int step = 1; step <= steps; ++step)
    {
        const auto t = static_cast<float> (step) / static_cast<float> (steps);
        // Linear steps that never repeat the start. From (100, 200) to (100, 140) in 3 steps, the
        // pointer visits (100, 180), (100, 160) and (100, 140).
        const auto position = from.toFloat() + (to - from).toFloat() * t;
        input.moveTo (toScreen (position.roundToInt()));
        pump (settleMilliseconds / 2);
    }
}

void RealInputSession::release()
{
    input.releaseButton();
    pump (settleMilliseconds);
}

void RealInputSession::tapKey (X11InputDriver::Key key)
{
    input.tapKey (key);
    pump (settleMilliseconds);
}

void RealInputSession::typeText (const juce::String& text)
{
    for (auto character : text)
    {
        input.typeCharacter (character);
        // Half a settle between characters, then a full one at the end, so the last key is handled
        // before the caller acts.
        pump (settleMilliseconds / 2);
    }
    pump (settleMilliseconds);
}

juce::Image RealInputSession::captureEditor() const
{
    return captureEditor ({ editorWidth, editorHeight });
}

juce::Image RealInputSession::captureEditor (juce::Rectangle<int> editorArea) const
{
    if (window == nullptr || editor == nullptr)
        return {};
    // The capture is in window coordinates, so the editor area is shifted by the editor's offset.
    // It gives an invalid image when no editor is open.
    return input.capture (getHostWindow(), editorArea + window->getLocalPoint (editor.get(), juce::Point<int>()));
}

void RealInputSession::pump (int milliseconds)
{
    // A negative time is clamped to zero. The queue is still drained once before returning.
    const auto deadline = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (juce::jmax (0, milliseconds));
    for (;;)
    {
        while (juce::dispatchNextMessageOnSystemQueue (true))
        {
        }
        if (juce::Time::getMillisecondCounter() >= deadline)
            return;
        // The 1 ms sleep keeps the loop from spinning on an empty queue.
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }
}

bool RealInputSession::pumpUntil (const std::function<bool()>& condition, int timeoutMilliseconds)
{
    const auto deadline = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (timeoutMilliseconds);
    for (;;)
    {
        if (condition())
            return true;
        // The condition gets one last check at the deadline. Between checks, events are pumped for
        // 20 ms.
        if (juce::Time::getMillisecondCounter() >= deadline)
            return condition();
        pump (20);
    }
}

void RealInputSession::keepSnapshot (const juce::Image& image, const juce::String& name)
{
    // Images are saved only when this variable names a folder; otherwise nothing is written.
    const auto* folder = std::getenv ("WRENFIELD_REAL_INPUT_SNAPSHOTS");
    if (folder == nullptr || ! image.isValid())
        return;
    const auto file = juce::File (folder).getChildFile (name + ".png");
    file.getParentDirectory().createDirectory();
    // Removes any old file first, because FileOutputStream writes after an existing file's end.
    file.deleteFile();
    juce::FileOutputStream stream (file);
    juce::PNGImageFormat().writeImageToStream (image, stream);
}

std::int64_t residentBytes()
{
    std::ifstream statm ("/proc/self/statm");
    std::int64_t sizePages = 0, residentPages = 0;
    // The first two fields of statm are total size and resident size, both in pages. If the file
    // can't be read, both stay 0.
    statm >> sizePages >> residentPages;
    return residentPages * static_cast<std::int64_t> (::sysconf (_SC_PAGESIZE));
}
} // namespace host
