/*
 * A caption label with a public ToggleButton, which owners bind and reach directly; the layout is
 * done in resized.
 */
#pragma once

// An on/off switch with its caption above.

#include <juce_gui_basics/juce_gui_basics.h>

namespace wrenfield::gui
{
class ToggleControl : public juce::Component
{
public:
    explicit ToggleControl (const juce::String& name);
    ~ToggleControl() override;

    void resized() override;

    juce::Label& getLabel() noexcept { return label; }

    juce::ToggleButton button;

private:
    juce::Label label;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ToggleControl)
};
} // namespace wrenfield::gui
