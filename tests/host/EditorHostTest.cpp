// The built plug-in's editor as a VST3 host opens it on the desktop: the plug-in's window is
// 1536 x 900 whatever the host asks, closes cleanly, opens again, and the plug-in unloads after.

#include "tests/host/PluginHostFixture.h"
#include "tests/support/RequireDisplay.h"

#include <gtest/gtest.h>
#include <juce_gui_extra/juce_gui_extra.h>

#include <X11/Xlib.h>

namespace juce
{
// The Linux message loop's own step; declared here because the framework keeps it internal.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace
{
// Handles what is pending (the plug-in's own window events and timers come through the host's
// run loop), then keeps doing so until `milliseconds` have passed.
void pump (int milliseconds)
{
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;
    do
    {
        while (juce::dispatchNextMessageOnSystemQueue (true))
        {
        }
        juce::Thread::sleep (2);
    } while (juce::Time::getMillisecondCounter() < deadline);
}

// The size of the plug-in's own X window, which the host embeds into the given window.
juce::Rectangle<int> sizeOfEmbeddedWindow (unsigned long hostWindow)
{
    auto* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return {};
    juce::Rectangle<int> size;
    ::Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (XQueryTree (display, (::Window) hostWindow, &root, &parent, &children, &count) != 0 && count == 1)
    {
        XWindowAttributes attributes;
        if (XGetWindowAttributes (display, children[0], &attributes) != 0)
            size = { attributes.width, attributes.height };
    }
    if (children != nullptr)
        XFree (children);
    XCloseDisplay (display);
    return size;
}

void openCheckAndClose (juce::AudioPluginInstance& plugin)
{
    const juce::Rectangle<int> fixedSize (1536, 900);

    std::unique_ptr<juce::AudioProcessorEditor> window (plugin.createEditorIfNeeded());
    ASSERT_NE (window, nullptr);
    EXPECT_EQ (plugin.getActiveEditor(), window.get());
    EXPECT_EQ (window->getLocalBounds(), fixedSize) << "the size the plug-in asks for before it is attached";

    window->addToDesktop (0);
    window->setVisible (true);
    pump (300);
    juce::XEmbedComponent* embedded = nullptr;
    for (auto* child : window->getChildren())
        if (auto* found = dynamic_cast<juce::XEmbedComponent*> (child))
            embedded = found;
    ASSERT_NE (embedded, nullptr) << "the plug-in's view is attached";
    EXPECT_EQ (window->getLocalBounds(), fixedSize);
    EXPECT_EQ (embedded->getBounds(), fixedSize);
    EXPECT_EQ (sizeOfEmbeddedWindow (embedded->getHostWindowID()), fixedSize);

    // The host tries to make it smaller; the plug-in keeps its size.
    window->setSize (800, 600);
    pump (200);
    EXPECT_EQ (embedded->getBounds(), fixedSize);
    EXPECT_EQ (sizeOfEmbeddedWindow (embedded->getHostWindowID()), fixedSize);

    window.reset();
    pump (100);
    EXPECT_EQ (plugin.getActiveEditor(), nullptr);
}

TEST (EditorHostTest, TheEditorOpensAtItsFixedSizeClosesReopensAndUnloadsTwice)
{
    test::requireDisplay();
    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE (round);
        auto plugin = host::loadWrenfield();
        ASSERT_NE (plugin, nullptr);
        ASSERT_TRUE (plugin->hasEditor());

        {
            SCOPED_TRACE ("first opening");
            openCheckAndClose (*plugin);
        }
        {
            SCOPED_TRACE ("reopened");
            openCheckAndClose (*plugin);
        }

        // Sound still flows after the windows have gone.
        plugin->prepareToPlay (48000.0, 512);
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
        const auto output = host::render (*plugin, 4096, 512, midi);
        EXPECT_GT (output.getMagnitude (0, 4096), 0.0f);
        plugin->releaseResources();

        plugin.reset();
        pump (100);
    }
}
} // namespace
