#pragma once

// A choice box with its caption above; the owner adds the items.

#include <juce_gui_basics/juce_gui_basics.h>

namespace wrenfield::gui
{
class ChoiceControl : public juce::Component
{
public:
    explicit ChoiceControl (const juce::String& name);
    ~ChoiceControl() override;

    void resized() override;

    juce::Label& getLabel() noexcept { return label; }

    juce::ComboBox comboBox;

private:
    juce::Label label;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChoiceControl)
};
} // namespace wrenfield::gui
