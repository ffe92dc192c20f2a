#pragma once

// The rotary knob of every parameter control. A plain slider sends arrow-key changes to the host
// with no begin/end gesture; this one wraps each key step in a gesture of its own.

#include <juce_gui_basics/juce_gui_basics.h>

namespace wrenfield::gui
{
class ParameterKnob : public juce::Slider
{
public:
    ParameterKnob() = default;

    bool keyPressed (const juce::KeyPress& key) override;
};
} // namespace wrenfield::gui
