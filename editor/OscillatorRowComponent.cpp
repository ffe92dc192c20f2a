#include "editor/OscillatorRowComponent.h"

namespace wrenfield::gui
{
OscillatorRowComponent::OscillatorRowComponent (WrenfieldAudioProcessor&) {}
OscillatorRowComponent::~OscillatorRowComponent() = default;
void OscillatorRowComponent::refresh() {}
void OscillatorRowComponent::resized() {}
} // namespace wrenfield::gui
