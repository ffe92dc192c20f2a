#include "editor/controls/ParameterKnob.h"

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
} // namespace wrenfield::gui
