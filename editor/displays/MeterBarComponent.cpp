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
constexpr float floorDb = -60.0f;
constexpr float rangeDb = 66.0f; // -60 .. +6 dB
constexpr float middleStop = 0.55f;
const juce::Colour middleColour = juce::Colour::fromRGB (63, 207, 211);
} // namespace

MeterBarComponent::MeterBarComponent (const juce::String& text) : caption (text)
{
    setComponentID ("output.meter." + caption.toLowerCase());
    setInterceptsMouseClicks (false, false);
}

MeterBarComponent::~MeterBarComponent() = default;

void MeterBarComponent::setLevel (float peak)
{
    const float cleaned = std::isfinite (peak) && peak >= 0.0f ? std::min (peak, maximumLevel) : 0.0f;
    level = std::max (level * holdFactor, cleaned);
    repaint();
}

void MeterBarComponent::paint (juce::Graphics& g)
{
    auto area = getLocalBounds();
    const auto captionArea = area.removeFromTop (juce::jmin (area.getHeight(), captionHeight));

    g.setColour (palette::textMuted);
    g.setFont (juce::Font (11.0f, juce::Font::bold));
    g.drawText (caption, captionArea, juce::Justification::centred, true);

    const juce::Rectangle<float> bar{ (float) (area.getX() + barInsetX), (float) area.getY(),
                                      (float) juce::jmax (0, area.getWidth() - 2 * barInsetX),
                                      (float) area.getHeight() };
    g.setColour (palette::background);
    g.fillRect (bar);

    float db = 20.0f * std::log10 (std::max (level, 0.001f));
    if (! std::isfinite (db) || db < floorDb)
        db = floorDb;
    const float proportion = juce::jlimit (0.0f, 1.0f, (db - floorDb) / rangeDb);

    const float litHeight = proportion * bar.getHeight();
    if (litHeight > 0.0f)
    {
        const float litTop = bar.getBottom() - litHeight;
        juce::ColourGradient gradient (palette::accent, bar.getX(), bar.getBottom(), palette::accentWarm, bar.getX(),
                                       litTop, false);
        gradient.addColour (middleStop, middleColour);
        g.setGradientFill (gradient);
        g.fillRect (bar.withTop (litTop));
    }

    g.setColour (palette::outline);
    g.drawRect (bar, 1.0f);
}
} // namespace wrenfield::gui
