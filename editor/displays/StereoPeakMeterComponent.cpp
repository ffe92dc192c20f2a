#include "editor/displays/StereoPeakMeterComponent.h"

namespace wrenfield::gui
{
StereoPeakMeterComponent::StereoPeakMeterComponent () {}
StereoPeakMeterComponent::~StereoPeakMeterComponent() = default;
void StereoPeakMeterComponent::setLevels (float, float) {}
void StereoPeakMeterComponent::paint (juce::Graphics&) {}
void StereoPeakMeterComponent::resized() {}
} // namespace wrenfield::gui
