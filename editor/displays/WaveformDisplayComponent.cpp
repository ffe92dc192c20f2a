#include "editor/displays/WaveformDisplayComponent.h"

namespace wrenfield::gui
{
WaveformDisplayComponent::WaveformDisplayComponent (juce::ComboBox& box, juce::Slider& width) : waveformBox (box), pulseWidthSlider (width) {}
WaveformDisplayComponent::~WaveformDisplayComponent() = default;
void WaveformDisplayComponent::paint (juce::Graphics&) {}
} // namespace wrenfield::gui
