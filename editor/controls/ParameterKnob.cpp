#include "editor/controls/ParameterKnob.h"

#include "editor/controls/ControlHelpers.h"
#include "engine/ParameterText.h"

#include <cmath>
#include <limits>
#include <optional>

namespace wrenfield::gui
{
namespace
{
// Unmodified arrows only, as the framework's slider takes them. Up and Right increase.
std::optional<bool> arrowDirection (const juce::KeyPress& key)
{
    if (key == juce::KeyPress::upKey || key == juce::KeyPress::rightKey)
        return true;
    if (key == juce::KeyPress::downKey || key == juce::KeyPress::leftKey)
        return false;
    return std::nullopt;
}

bool startsTypedValue (const juce::KeyPress& key)
{
    const auto modifiers = key.getModifiers();
    if (modifiers.isCommandDown() || modifiers.isCtrlDown() || modifiers.isAltDown())
        return false;
    const auto character = key.getTextCharacter();
    return character != 0 && juce::String ("0123456789.,-").containsChar (character);
}

juce::Label* valueBoxOf (juce::Slider& slider)
{
    for (auto* child : slider.getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child))
            return label;
    return nullptr;
}
} // namespace

double ParameterKnob::getArrowTarget (double value, bool upwards)
{
    const double sign = upwards ? 1.0 : -1.0;
    const double proportion = juce::jlimit (0.0, 1.0, valueToProportionOfLength (value) + sign * arrowStepProportion);
    double step = juce::jmax (std::abs (proportionOfLengthToValue (proportion) - value), getInterval());

    // The parameter holds its value in single precision. At the flat end of a steep skew (Attack
    // at 1 ms) 1 % of the travel is less than that can show, and the knob would never leave the
    // end: it moves at least to the next value the parameter can hold.
    const float nextHeld = std::nextafter ((float) value, upwards ? std::numeric_limits<float>::max()
                                                                   : std::numeric_limits<float>::lowest());
    step = juce::jmax (step, std::abs ((double) nextHeld - value));
    return juce::jlimit (getMinimum(), getMaximum(), value + sign * step);
}

bool ParameterKnob::keyPressed (const juce::KeyPress& key)
{
    if (const auto upwards = arrowDirection (key))
        return stepByArrow (*upwards);
    if (key == juce::KeyPress::returnKey || startsTypedValue (key))
        return openValueBox (key);
    return juce::Slider::keyPressed (key);
}

double ParameterKnob::getValueFromText (const juce::String& text)
{
    const bool namesAValue = parameterId.isNotEmpty() ? readParameterText (parameterId, text).has_value()
                                                      : holdsANumber (text);
    // The slider changes nothing, and tells the host nothing, when handed back its own value.
    return namesAValue ? juce::Slider::getValueFromText (text) : getValue();
}

void ParameterKnob::lookAndFeelChanged()
{
    juce::Slider::lookAndFeelChanged();

    // The slider builds a new box here. The framework's text editor gives the keyboard focus to
    // nobody when it closes, which would leave Tab and the arrows dead after Return or Escape.
    if (auto* box = valueBoxOf (*this))
        box->onEditorHide = [this, box]
        {
            if (box->hasKeyboardFocus (true))
                grabKeyboardFocus();
        };
}

bool ParameterKnob::stepByArrow (bool upwards)
{
    const double current = getValue();
    const double target = getArrowTarget (current, upwards);
    if (target == current)
        return true; // at the end of the travel: nothing to tell the host

    // An arrow pressed during a mouse drag belongs to that drag's gesture.
    if (getThumbBeingDragged() != -1)
    {
        setValue (target, juce::sendNotificationSync);
        return true;
    }

    const ScopedDragNotification gesture (*this);
    setValue (target, juce::sendNotificationSync);
    return true;
}

bool ParameterKnob::openValueBox (const juce::KeyPress& key)
{
    if (! isEnabled() || ! isTextBoxEditable() || getTextBoxPosition() == NoTextBox)
        return false;

    showTextBox();
    // The box opens with all of its text selected, so a typed digit replaces it.
    if (key != juce::KeyPress::returnKey)
        if (auto* box = valueBoxOf (*this))
            if (auto* editor = box->getCurrentTextEditor())
                editor->insertTextAtCaret (juce::String::charToString (key.getTextCharacter()));
    return true;
}
} // namespace wrenfield::gui
