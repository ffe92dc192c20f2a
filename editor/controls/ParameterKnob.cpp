#include "editor/controls/ParameterKnob.h"

namespace wrenfield::gui
{
bool ParameterKnob::keyPressed (const juce::KeyPress& key) { return juce::Slider::keyPressed (key); }
} // namespace wrenfield::gui
