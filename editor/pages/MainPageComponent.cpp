#include "editor/pages/MainPageComponent.h"

namespace wrenfield::gui
{
MainPageComponent::MainPageComponent (WrenfieldAudioProcessor&) {}
MainPageComponent::~MainPageComponent() = default;
void MainPageComponent::refresh() {}
void MainPageComponent::resized() {}
} // namespace wrenfield::gui
