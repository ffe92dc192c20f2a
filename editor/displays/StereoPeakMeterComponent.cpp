/*
 * Holds two meter bars captioned L and R as children, paints a rounded translucent panel behind
 * them, and splits its width between them. setLevels passes each channel's peak to its own bar.
 */
#include "editor/displays/StereoPeakMeterComponent.h"

#include "editor/Palette.h"

namespace wrenfield::gui
{
namespace
{
constexpr int sideInset = 5;
constexpr int gapBetweenBars = 3;
constexpr float cornerSize = 5.0f;
} // namespace

StereoPeakMeterComponent::StereoPeakMeterComponent()
{
    setComponentID ("output.meter");
    addAndMakeVisible (leftBar);
    addAndMakeVisible (rightBar);
}

StereoPeakMeterComponent::~StereoPeakMeterComponent() = default;

void StereoPeakMeterComponent::setLevels (float left, float right)
{
    leftBar.setLevel (left);
    rightBar.setLevel (right);
}

void StereoPeakMeterComponent::paint (juce::Graphics& g)
{
    g.setColour (palette::panel.withAlpha (0.8f));
    g.fillRoundedRectangle (getLocalBounds().toFloat(), cornerSize);
    g.setColour (palette::outline);
    g.drawRoundedRectangle (getLocalBounds().toFloat().reduced (0.5f), cornerSize, 1.0f);
}

void StereoPeakMeterComponent::resized()
{
    auto inner = getLocalBounds().reduced (sideInset, 0);
    const int innerWidth = inner.getWidth();
    // Example: in the header the meter is 76 px wide, leaving 66 px inside. The left bar gets (66
    // - 3) / 2 = 31 px, the gap 3 px and the right bar 32 px. The clamps keep every width at or
    // above 0.
    leftBar.setBounds (inner.removeFromLeft (juce::jlimit (0, innerWidth, (innerWidth - gapBetweenBars) / 2)));
    inner.removeFromLeft (juce::jmin (gapBetweenBars, inner.getWidth()));
    rightBar.setBounds (inner);
}
} // namespace wrenfield::gui
