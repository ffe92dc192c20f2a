#include "editor/controls/ChoiceControl.h"

namespace wrenfield::gui
{
ChoiceControl::ChoiceControl (const juce::String&) {}
ChoiceControl::~ChoiceControl() = default;
void ChoiceControl::resized() {}
} // namespace wrenfield::gui
