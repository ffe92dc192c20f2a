#pragma once

// The header's preset box. A sound the list holds no item for (a fresh instance's default, a legacy
// preset beside the factory list) reads as a value like any chosen item, and the arrow keys step
// from it as the step buttons do instead of walking onto Custom.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace wrenfield::gui
{
class PresetSelector : public juce::ComboBox
{
public:
    // Message thread. Selects nothing and shows `name` as the box's text, drawn and read out like
    // an item's, without selecting an item that shares the name.
    void showUnlistedName (const juce::String& name);

    // An arrow key while no preset item is selected (an unlisted sound or Custom): -1 for Up or
    // Left, +1 for Down or Right, as the box itself orders its items.
    std::function<void (int direction)> onStep;

    bool keyPressed (const juce::KeyPress& key) override;

private:
    juce::Label* findTextLabel() const;
};
} // namespace wrenfield::gui
