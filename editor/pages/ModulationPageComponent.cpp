#include "editor/pages/ModulationPageComponent.h"

namespace wrenfield::gui
{
ModulationPageComponent::ModulationPageComponent (WrenfieldAudioProcessor&) {}
ModulationPageComponent::~ModulationPageComponent() = default;
void ModulationPageComponent::refresh() {}
void ModulationPageComponent::resized() {}
} // namespace wrenfield::gui
