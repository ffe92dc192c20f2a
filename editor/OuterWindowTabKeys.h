#pragma once

// The keyboard's way into the editor from the window around it. After a dialog of the standalone
// program closes, the keyboard focus is back on the program's Options button or on its window
// itself, and the framework's Tab from there never enters the editor (a focus container whose stops
// it cannot see): Tab and Shift-Tab pressed in that window outside the editor go to the editor's
// first or last stop instead. Message thread.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace wrenfield::gui
{
class OuterWindowTabKeys : private juce::KeyListener, private juce::ComponentListener
{
public:
    // `enter` moves the focus to the editor's first stop (true) or last stop (false) and says
    // whether it did.
    OuterWindowTabKeys (juce::Component& editor, std::function<bool (bool forwards)> enter);
    ~OuterWindowTabKeys() override;

private:
    bool keyPressed (const juce::KeyPress& key, juce::Component* originatingComponent) override;
    void componentParentHierarchyChanged (juce::Component& component) override;
    void listenToTheWindow();

    juce::Component& editor;
    std::function<bool (bool)> enter;
    juce::Component::SafePointer<juce::Component> window;

    JUCE_DECLARE_NON_COPYABLE (OuterWindowTabKeys)
};
} // namespace wrenfield::gui
