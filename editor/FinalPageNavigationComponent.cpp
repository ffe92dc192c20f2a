#include "editor/FinalPageNavigationComponent.h"

namespace wrenfield::gui
{
FinalPageNavigationComponent::FinalPageNavigationComponent () {}
FinalPageNavigationComponent::~FinalPageNavigationComponent() = default;
void FinalPageNavigationComponent::setCurrentPage (Page) {}
void FinalPageNavigationComponent::resized() {}
} // namespace wrenfield::gui
