#include "editor/header/PresetSelector.h"

#include "editor/header/PresetList.h"

namespace wrenfield::gui
{
namespace
{
// The box's own reading of the arrow keys: Up and Left go back, Down and Right forward.
int arrowDirection (const juce::KeyPress& key)
{
    if (key == juce::KeyPress::upKey || key == juce::KeyPress::leftKey)
        return -1;
    if (key == juce::KeyPress::downKey || key == juce::KeyPress::rightKey)
        return 1;
    return 0;
}
} // namespace

void PresetSelector::showUnlistedName (const juce::String& name)
{
    if (getSelectedId() == 0 && getText() == name)
        return;

    // ComboBox::setText would select an item that happens to carry the name, and the framework's
    // nothing-selected text is drawn faded and read out as nothing. So the name goes into the
    // box's text label with no item selected: what setText itself leaves for a name no item has.
    setSelectedId (0, juce::dontSendNotification);
    if (auto* textLabel = findTextLabel())
        textLabel->setText (name, juce::dontSendNotification);
    else
        setTextWhenNothingSelected (name);
}

bool PresetSelector::keyPressed (const juce::KeyPress& key)
{
    const int direction = arrowDirection (key);
    if (direction == 0)
        return juce::ComboBox::keyPressed (key);

    // Custom names no sound to load: stepping from it or from an unlisted sound is the buttons'
    // job, and walking onto it from the first preset would only snap back on the next tick.
    if (getSelectedId() < PresetList::firstPresetItemId)
    {
        if (onStep != nullptr)
            onStep (direction);
        return true;
    }
    if (getItemId (getSelectedItemIndex() + direction) == PresetList::customItemId)
        return true;

    return juce::ComboBox::keyPressed (key);
}

juce::Label* PresetSelector::findTextLabel() const
{
    for (auto* child : getChildren())
        if (auto* textLabel = dynamic_cast<juce::Label*> (child))
            return textLabel;
    return nullptr;
}
} // namespace wrenfield::gui
