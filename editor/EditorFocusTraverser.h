#pragma once

// The editor's Tab order. The framework sorts explicit focus orders only among siblings, while the
// numbered widgets sit inside wrappers and panels; this orders the whole window at once.

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace wrenfield::gui
{
// Every focusable component below `root` that is showing: area by area in the given order (the
// other children of `root` after them, by y then x); within an area the explicitly numbered ones
// by number, then the rest by y then x. A focusable component inside another focusable one and
// without a number of its own (a knob's editable value box) is no stop: its owner stands for it.
// A focus container below `root` is listed itself when it wants focus, but what lies inside it
// keeps its own order.
// Message thread.
std::vector<juce::Component*> orderForKeyboardFocus (juce::Component& root, const std::vector<juce::Component*>& areas);

class EditorFocusTraverser : public juce::ComponentTraverser
{
public:
    EditorFocusTraverser (juce::Component& root, std::vector<juce::Component*> areas);

    juce::Component* getDefaultComponent (juce::Component* parent) override;
    juce::Component* getNextComponent (juce::Component* current) override;
    juce::Component* getPreviousComponent (juce::Component* current) override;
    std::vector<juce::Component*> getAllComponents (juce::Component* parent) override;

    // The next or previous one, from the entry that is `current` or holds it, wrapping around at
    // the ends; null when `current` is not in the order.
    juce::Component* getNeighbourWrapping (juce::Component* current, bool forwards);

private:
    juce::Component* getNeighbour (juce::Component* current, bool forwards, bool wrap);

    juce::Component& root;
    std::vector<juce::Component*> areas;
};
} // namespace wrenfield::gui
