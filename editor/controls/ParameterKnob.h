#pragma once

// The rotary knob of every parameter control (and of the header's Amount), and the keyboard's way
// into it. A plain slider steps by its interval (a thousand presses for some knobs) and sends arrow
// changes to the host with no begin/end gesture; this one steps by 1 % of its travel, or by the
// parameter's own step where that is coarser, one gesture per press. The knob and its value box
// are one Tab stop: Return, or a digit, opens the box for typing, and the keyboard comes back to
// the knob when the box closes. Typed text that does not start with a number leaves the value alone.

#include <juce_gui_basics/juce_gui_basics.h>

namespace wrenfield::gui
{
class ParameterKnob : public juce::Slider
{
public:
    // Share of the knob's travel that one arrow press moves.
    static constexpr double arrowStepProportion = 0.01;

    ParameterKnob() = default;

    bool keyPressed (const juce::KeyPress& key) override;

    // The text functions belong to whoever set them last (the attachment, for a bound knob).
    // Text that names no value keeps the current value, its text and the host as they are: for a
    // parameter's knob, text that does not start with a number ("abc", "gain 6", "x5"), which the
    // parameter itself reads as 0; for a knob without one (the header's Amount), which takes
    // every digit it finds, text without a digit.
    double getValueFromText (const juce::String& text) override;

    // Typed text is read as this parameter reads it. Set when the knob is bound to one.
    void setParameterId (const juce::String& id) { parameterId = id; }

    void lookAndFeelChanged() override;

private:
    juce::String parameterId;

    // Where one arrow press moves the knob from `value`: 1 % of the rotary travel (so a skewed
    // range steps evenly as the knob turns), at least one interval, within the range.
    double getArrowTarget (double value, bool upwards);
    bool stepByArrow (bool upwards);
    bool openValueBox (const juce::KeyPress& key);
};
} // namespace wrenfield::gui
