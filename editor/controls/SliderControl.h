#pragma once

// A rotary knob with its caption above and an editable value box below.

#include "editor/controls/ParameterKnob.h"

namespace wrenfield::gui
{
class SliderControl : public juce::Component
{
public:
    // With percentMode the plain flag is ignored; both off gives unit-aware text.
    SliderControl (const juce::String& name, const juce::String& unitSuffix, bool percentMode, bool plainMode);
    ~SliderControl() override;

    void resized() override;

    juce::Label& getLabel() noexcept { return label; }

    ParameterKnob slider;

private:
    juce::Label label;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SliderControl)
};
} // namespace wrenfield::gui
