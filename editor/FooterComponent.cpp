#include "editor/FooterComponent.h"

namespace wrenfield::gui
{
FooterComponent::FooterComponent () {}
FooterComponent::~FooterComponent() = default;
void FooterComponent::resized() {}
} // namespace wrenfield::gui
