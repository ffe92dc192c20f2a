#include "editor/controls/ModulePanelComponent.h"

namespace wrenfield::gui
{
ModulePanelComponent::ModulePanelComponent (const juce::String& title) : titleLabel ({}, title) {}
ModulePanelComponent::~ModulePanelComponent() = default;
void ModulePanelComponent::configureRandomization (WrenfieldAudioProcessor&, RandomizationModule) {}
void ModulePanelComponent::refreshLockState() {}
void ModulePanelComponent::paint (juce::Graphics&) {}
void ModulePanelComponent::resized() {}
} // namespace wrenfield::gui
juce::Rectangle<int> wrenfield::gui::ModulePanelComponent::getContentBounds() const { return getLocalBounds(); }
