#include "editor/controls/SliderControl.h"

namespace wrenfield::gui
{
SliderControl::SliderControl (const juce::String&, const juce::String&, bool, bool) {}
SliderControl::~SliderControl() = default;
void SliderControl::resized() {}
} // namespace wrenfield::gui
