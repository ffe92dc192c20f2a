/*
 * Paints the footer: a faint separator along the top edge, the product name centred, and the
 * version text right-aligned 12 pixels from the edge.
 */
#include "editor/FooterComponent.h"

#include "editor/Palette.h"

namespace wrenfield::gui
{
namespace
{
constexpr const char* productName = "Wrenfield";
constexpr const char* versionText = "v0.13.0";
constexpr float fontHeight = 12.0f;
constexpr int versionMarginX = 12;
} // namespace

FooterComponent::FooterComponent()
{
    setComponentID ("wrenfield.footer");
    // Neither this component nor its children take mouse clicks.
    setInterceptsMouseClicks (false, false);
}

FooterComponent::~FooterComponent() = default;

void FooterComponent::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds();

    g.setColour (palette::outline.withAlpha (0.65f));
    // Drawn at y = 0, which is the footer's top edge.
    g.drawHorizontalLine (0, 0.0f, (float) getWidth());

    g.setFont (fontHeight);
    g.setColour (palette::accent);
    g.drawText (productName, bounds, juce::Justification::centred, true);
    g.setColour (palette::textMuted);
    g.drawText (versionText, bounds.reduced (versionMarginX, 0), juce::Justification::centredRight, true);
}
} // namespace wrenfield::gui
