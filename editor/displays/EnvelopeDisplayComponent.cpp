#include "editor/displays/EnvelopeDisplayComponent.h"

namespace wrenfield::gui
{
EnvelopeDisplayComponent::EnvelopeDisplayComponent (juce::Slider& a, juce::Slider& d, juce::Slider& s, juce::Slider& r) : attackSlider (a), decaySlider (d), sustainSlider (s), releaseSlider (r) {}
EnvelopeDisplayComponent::~EnvelopeDisplayComponent() = default;
void EnvelopeDisplayComponent::paint (juce::Graphics&) {}
} // namespace wrenfield::gui
