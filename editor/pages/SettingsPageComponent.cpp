#include "editor/pages/SettingsPageComponent.h"

namespace wrenfield::gui
{
SettingsPageComponent::SettingsPageComponent (std::shared_ptr<WrenfieldGuiPreferences>) {}
SettingsPageComponent::~SettingsPageComponent() = default;
void SettingsPageComponent::refresh() {}
void SettingsPageComponent::resized() {}
} // namespace wrenfield::gui
