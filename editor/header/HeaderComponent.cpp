#include "editor/header/HeaderComponent.h"

namespace wrenfield::gui
{
HeaderComponent::HeaderComponent (WrenfieldAudioProcessor&) {}
HeaderComponent::~HeaderComponent() = default;
void HeaderComponent::refresh() {}
void HeaderComponent::updateMeters() {}
void HeaderComponent::resized() {}
} // namespace wrenfield::gui
