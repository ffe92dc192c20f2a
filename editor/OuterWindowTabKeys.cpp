/*
 * Keeps a key listener on whatever top-level window currently holds the editor, moving it whenever
 * the editor's parent hierarchy changes. A plain Tab or Shift-Tab that reaches that window while
 * focus is outside the editor calls `enter`. This happens only while the editor is showing and not
 * blocked by a modal component.
 */
#include "editor/OuterWindowTabKeys.h"

namespace wrenfield::gui
{
OuterWindowTabKeys::OuterWindowTabKeys (juce::Component& editorToEnter, std::function<bool (bool)> enterEditor) :
    editor (editorToEnter), enter (std::move (enterEditor))
{
    // Registered first, so later reparenting calls `listenToTheWindow` again.
    editor.addComponentListener (this);
    listenToTheWindow();
}

OuterWindowTabKeys::~OuterWindowTabKeys()
{
    editor.removeComponentListener (this);
    if (window != nullptr)
        window->removeKeyListener (this);
}

void OuterWindowTabKeys::componentParentHierarchyChanged (juce::Component&) { listenToTheWindow(); }

void OuterWindowTabKeys::listenToTheWindow()
{
    auto* topLevel = editor.getTopLevelComponent();
    // An editor that is its own top level has no outer window to listen to.
    if (topLevel == &editor)
        topLevel = nullptr;
    // Returns early when the window is unchanged, so the listener is never added twice.
    if (topLevel == window.getComponent())
        return;

    if (window != nullptr)
        window->removeKeyListener (this);
    window = topLevel;
    if (window != nullptr)
        window->addKeyListener (this);
}

bool OuterWindowTabKeys::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    const auto modifiers = key.getModifiers();
    // Combinations with Command or Alt are left to others.
    if (! key.isKeyCode (juce::KeyPress::tabKey) || modifiers.isCommandDown() || modifiers.isAltDown())
        return false;

    // Inside the editor its own Tab order answers; what it leaves (the welcome card's own order)
    // stays the framework's.
    auto* focused = juce::Component::getCurrentlyFocusedComponent();
    if (focused == &editor || editor.isParentOf (focused))
        return false;
    if (! editor.isShowing() || editor.isCurrentlyBlockedByAnotherModalComponent())
        return false;

    // Shift selects the last stop. The key counts as handled only if `enter` reports that it moved
    // the focus.
    return enter (! modifiers.isShiftDown());
}
} // namespace wrenfield::gui
