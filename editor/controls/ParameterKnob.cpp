#include "editor/controls/ParameterKnob.h"

#include "editor/controls/ControlHelpers.h"

namespace wrenfield::gui
{
namespace
{
// Unmodified arrows only: the slider ignores the others.
bool isArrowKey (const juce::KeyPress& key)
{
    return key == juce::KeyPress::upKey || key == juce::KeyPress::downKey || key == juce::KeyPress::leftKey
           || key == juce::KeyPress::rightKey;
}
} // namespace

bool ParameterKnob::keyPressed (const juce::KeyPress& key)
{
    // An arrow pressed during a mouse drag belongs to that drag's gesture.
    if (! isArrowKey (key) || getThumbBeingDragged() != -1)
        return juce::Slider::keyPressed (key);

    const ScopedDragNotification gesture (*this);
    return juce::Slider::keyPressed (key);
}

double ParameterKnob::getValueFromText (const juce::String& text)
{
    // The slider changes nothing, and tells the host nothing, when handed back its own value.
    return holdsANumber (text) ? juce::Slider::getValueFromText (text) : getValue();
}
} // namespace wrenfield::gui
