// The Tab walk as a keyboard user meets it: after a click in the window, every stop on every page
// shows where the keyboard is.

#include "editor/EditorFocusTraverser.h"
#include "tests/support/EditorRig.h"
#include "tests/support/PixelDifference.h"

#include <gtest/gtest.h>

namespace
{
using namespace wrenfield::gui;

juce::String describe (juce::Component& c)
{
    const auto id = c.getComponentID();
    return (id.isNotEmpty() ? id : juce::String ("<") + typeid (c).name() + ">") + " at "
           + c.getScreenBounds().toString();
}

// What the window shows in the component's place.
juce::Image shownAt (WrenfieldAudioProcessorEditor& editor, juce::Component& c)
{
    return editor.createComponentSnapshot (editor.getLocalArea (&c, c.getLocalBounds()), true, 1.0f);
}

// For a look by eye: WRENFIELD_SNAPSHOT_DIR=/tmp writes the window while a few stops have the focus.
void writeSnapshotIfAsked (WrenfieldAudioProcessorEditor& editor, juce::Component& focused)
{
    const auto* folder = std::getenv ("WRENFIELD_SNAPSHOT_DIR");
    const juce::StringArray shown { "filterResonance", "random.amount", "lfoRate", "settings.about.website" };
    if (folder == nullptr || ! shown.contains (focused.getComponentID()))
        return;
    const auto file = juce::File (folder).getChildFile ("focus-" + focused.getComponentID() + ".png");
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat().writeImageToStream (test::snapshotOf (editor), out);
}

TEST (EditorFocusTraverserTest, EveryTabStopOnEveryPageShowsTheFocus)
{
    test::EditorRig::Options options;
    options.onDesktop = true;
    test::EditorRig rig (options);
    auto& editor = rig.getEditor();
    const juce::KeyPress tab (juce::KeyPress::tabKey);

    for (const auto page : { Page::main, Page::modulation, Page::effects, Page::settings })
    {
        SCOPED_TRACE (static_cast<int> (page));
        auto& pageTab = editor.getPageTabs().getTab (page);
        test::click (pageTab);
        ASSERT_EQ (juce::Component::getCurrentlyFocusedComponent(), &pageTab) << "the click puts the keyboard on the tab";

        // One whole round, back to the tab: each press lands where the window's order says and
        // changes what the window shows there.
        const auto order = editor.createKeyboardFocusTraverser()->getAllComponents (&editor);
        ASSERT_GT (order.size(), 4u);
        auto* current = static_cast<juce::Component*> (&pageTab);
        juce::StringArray unseen;
        for (size_t press = 0; press < order.size(); ++press)
        {
            const auto at = std::find (order.begin(), order.end(), current);
            ASSERT_NE (at, order.end());
            auto* next = std::next (at) != order.end() ? *std::next (at) : order.front();

            const auto before = shownAt (editor, *next);
            EXPECT_TRUE (test::pressKey (editor, tab));
            ASSERT_EQ (juce::Component::getCurrentlyFocusedComponent(), next) << describe (*next);
            if (test::countDifferingPixels (before, shownAt (editor, *next)) == 0)
                unseen.add (describe (*next));
            writeSnapshotIfAsked (editor, *next);
            current = next;
        }
        EXPECT_EQ (current, &pageTab) << "the walk comes round to the tab";
        EXPECT_TRUE (unseen.isEmpty()) << unseen.size() << " of " << order.size() << " stops show nothing: "
                                       << unseen.joinIntoString ("; ");
    }
}
} // namespace
