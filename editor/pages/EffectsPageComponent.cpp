#include "editor/pages/EffectsPageComponent.h"

namespace wrenfield::gui
{
EffectsPageComponent::EffectsPageComponent (WrenfieldAudioProcessor&) {}
EffectsPageComponent::~EffectsPageComponent() = default;
void EffectsPageComponent::refresh() {}
void EffectsPageComponent::resized() {}
} // namespace wrenfield::gui
