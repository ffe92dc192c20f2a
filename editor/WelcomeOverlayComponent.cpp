#include "editor/WelcomeOverlayComponent.h"

namespace wrenfield::gui
{
WelcomeOverlayComponent::WelcomeOverlayComponent (std::shared_ptr<WrenfieldGuiPreferences>) {}
WelcomeOverlayComponent::~WelcomeOverlayComponent() = default;
void WelcomeOverlayComponent::showIfNeeded() {}
void WelcomeOverlayComponent::showNow() {}
void WelcomeOverlayComponent::resized() {}
} // namespace wrenfield::gui
