#include "editor/controls/ToggleControl.h"

namespace wrenfield::gui
{
ToggleControl::ToggleControl (const juce::String&) {}
ToggleControl::~ToggleControl() = default;
void ToggleControl::resized() {}
} // namespace wrenfield::gui
