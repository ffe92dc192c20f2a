/*
 * Turns a linear peak level into the lit share of a vertical bar on a -60 to +6 dB scale and
 * paints it under a caption. setLevel cleans the input, applies a decaying hold and invalidates
 * only the bar when the lit share changes. paint recomputes that share from the held level on each
 * paint.
 */
#include "editor/displays/MeterBarComponent.h"

#include "editor/Palette.h"

#include <cmath>

namespace wrenfield::gui
{
namespace
{
constexpr float maximumLevel = 4.0f;
constexpr float holdFactor = 0.86f; // about 1.31 dB per 33 ms tick
constexpr int captionHeight = 16;
constexpr int barInsetX = 3;
constexpr float floorLevel = 0.001f; // -60 dB: this and below light nothing
constexpr float floorDb = -60.0f;
constexpr float rangeDb = 66.0f; // -60 .. +6 dB
constexpr float middleStop = 0.55f;
const juce::Colour middleColour = juce::Colour::fromRGB (63, 207, 211);

// Example: level 1.0 gives 0 dB and (0 + 60) / 66 ≈ 0.91. Level 2.0 gives about +6.02 dB, which
// clamps to 1. A NaN or infinite level fails the isfinite test and reads as the floor, giving 0.
float litProportion (float level)
{
    float db = 20.0f * std::log10 (std::max (level, floorLevel));
    if (! std::isfinite (db) || db < floorDb)
        db = floorDb;
    return juce::jlimit (0.0f, 1.0f, (db - floorDb) / rangeDb);
}
} // namespace

MeterBarComponent::MeterBarComponent (const juce::String& text) : caption (text)
{
    // With caption "L" the ID becomes "output.meter.l".
    setComponentID ("output.meter." + caption.toLowerCase());
    setInterceptsMouseClicks (false, false);
}

MeterBarComponent::~MeterBarComponent() = default;

void MeterBarComponent::setLevel (float peak)
{
    // NaN, infinities and negative peaks count as silence. Anything above 4.0 (about +12 dB) is
    // capped.
    const float cleaned = std::isfinite (peak) && peak >= 0.0f ? std::min (peak, maximumLevel) : 0.0f;
    // A louder peak takes over at once. Otherwise the held level decays, for example from 1.0 with
    // a 0.5 peak to 0.86.
    level = std::max (level * holdFactor, cleaned);
    // Below the floor the bar shows the same as at 0: end the fall there, or it would creep
    // through the denormals for ever.
    if (level <= floorLevel)
        level = 0.0f;

    // The caption never changes, and the bar's own fill covers everything beneath it.
    const float proportion = litProportion (level);
    // Levels at or below the floor, and levels above +6 dB, all clamp to the same proportion, so
    // changes among them cause no repaint.
    if (proportion != proportionAskedFor)
    {
        proportionAskedFor = proportion;
        // The bar rectangle is rounded out to whole pixels so its fractional edges are covered.
        repaint (getBarArea().toNearestIntEdges());
    }
}

juce::Rectangle<int> MeterBarComponent::getCaptionArea() const
{
    // The caption takes the top 16 px, or the whole height if the component is shorter than that.
    return getLocalBounds().withHeight (juce::jmin (getHeight(), captionHeight));
}

juce::Rectangle<float> MeterBarComponent::getBarArea() const
{
    auto area = getLocalBounds();
    area.removeFromTop (juce::jmin (area.getHeight(), captionHeight));
    // The bar sits below the caption, inset 3 px on each side. Its width is clamped at 0 for very
    // narrow components.
    return { (float) (area.getX() + barInsetX), (float) area.getY(),
             (float) juce::jmax (0, area.getWidth() - 2 * barInsetX), (float) area.getHeight() };
}

void MeterBarComponent::paint (juce::Graphics& g)
{
    g.setColour (palette::textMuted);
    g.setFont (juce::Font (11.0f, juce::Font::bold));
    g.drawText (caption, getCaptionArea(), juce::Justification::centred, true);

    const auto bar = getBarArea();
    g.setColour (palette::background);
    g.fillRect (bar);

    const float litHeight = litProportion (level) * bar.getHeight();
    if (litHeight > 0.0f)
    {
        const float litTop = bar.getBottom() - litHeight;
        // The gradient spans only the lit height, from the accent colour at the bottom to the warm
        // accent at the lit top, so its colours stretch with the level.
        juce::ColourGradient gradient (palette::accent, bar.getX(), bar.getBottom(), palette::accentWarm, bar.getX(),
                                       litTop, false);
        gradient.addColour (middleStop, middleColour);
        g.setGradientFill (gradient);
        g.fillRect (bar.withTop (litTop));
    }

    g.setColour (palette::outline);
    // The outline is drawn last so it stays visible over the lit fill.
    g.drawRect (bar, 1.0f);
}
} // namespace wrenfield::gui
