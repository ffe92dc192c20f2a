#pragma once

// The rotary knob of every parameter control. A plain slider sends arrow-key changes to the host
// with no begin/end gesture; this one wraps each key step in a gesture of its own, and its value
// box leaves the value alone for typed text without a number.

#include <juce_gui_basics/juce_gui_basics.h>

namespace wrenfield::gui
{
class ParameterKnob : public juce::Slider
{
public:
    ParameterKnob() = default;

    bool keyPressed (const juce::KeyPress& key) override;

    // The text functions belong to whoever set them last (the attachment, for a bound knob);
    // text without a number keeps the current value whichever they are.
    double getValueFromText (const juce::String& text) override;
};
} // namespace wrenfield::gui
