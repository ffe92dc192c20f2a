#include "editor/displays/MeterBarComponent.h"

namespace wrenfield::gui
{
MeterBarComponent::MeterBarComponent (const juce::String& text) : caption (text) {}
MeterBarComponent::~MeterBarComponent() = default;
void MeterBarComponent::setLevel (float) {}
void MeterBarComponent::paint (juce::Graphics&) {}
} // namespace wrenfield::gui
