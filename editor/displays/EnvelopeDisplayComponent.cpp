/*
 * Draws an attack-decay-sustain-release curve from four sliders and repaints it as they move. The
 * constructor installs a callback on each slider that records the four values as the look asked
 * for and requests a repaint, and the destructor removes those callbacks. repaintIfChanged lets
 * the owner catch value changes that did not arrive through that callback, by comparing the
 * sliders with the last look asked for. paint reads the sliders directly, then draws the frame,
 * grid, gradient fill and glowing curve in that order.
 */
#include "editor/displays/EnvelopeDisplayComponent.h"

#include "editor/Palette.h"
#include "editor/displays/DisplayDrawing.h"

namespace wrenfield::gui
{
namespace
{
constexpr float plotInsetY = 8.0f;
constexpr float fillTopAlpha = 0.28f;
constexpr float fillBottomAlpha = 0.02f;
} // namespace

EnvelopeDisplayComponent::EnvelopeDisplayComponent (juce::Slider& a, juce::Slider& d, juce::Slider& s,
                                                    juce::Slider& r) :
    attackSlider (a),
    decaySlider (d), sustainSlider (s), releaseSlider (r)
{
    // The display only shows values, so clicks fall through to whatever lies behind it.
    setInterceptsMouseClicks (false, false);
    // Any onValueChange the slider already had is replaced. Each callback captures this, which is
    // why the destructor clears all four.
    for (auto* slider : { &attackSlider, &decaySlider, &sustainSlider, &releaseSlider })
        slider->onValueChange = [this] { repaintWithCurrentLook(); };
}

EnvelopeDisplayComponent::~EnvelopeDisplayComponent()
{
    for (auto* slider : { &attackSlider, &decaySlider, &sustainSlider, &releaseSlider })
        slider->onValueChange = nullptr;
}

EnvelopeDisplayComponent::Look EnvelopeDisplayComponent::currentLook() const
{
    return { { (float) attackSlider.getValue(), (float) decaySlider.getValue(), (float) sustainSlider.getValue(),
               (float) releaseSlider.getValue() } };
}

void EnvelopeDisplayComponent::repaintWithCurrentLook()
{
    lookAskedFor = currentLook();
    repaint();
}

void EnvelopeDisplayComponent::repaintIfChanged()
{
    // lookAskedFor starts empty, and an empty optional never equals a Look, so the first call
    // always repaints.
    if (lookAskedFor != currentLook())
        repaintWithCurrentLook();
}

void EnvelopeDisplayComponent::paint (juce::Graphics& g)
{
    const auto plot = drawDisplayFrame (g, getLocalBounds().toFloat(), plotInsetY);
    drawDisplayGrid (g, plot);

    const auto curve = makeEnvelopePath ((float) attackSlider.getValue(), (float) decaySlider.getValue(),
                                         (float) sustainSlider.getValue(), (float) releaseSlider.getValue(), plot);

    // The copy is closed along the plot's bottom edge to make a fillable area under the envelope,
    // while the curve itself stays open for the stroke.
    auto fill = curve;
    fill.lineTo (plot.getBottomRight());
    fill.lineTo (plot.getBottomLeft());
    fill.closeSubPath();
    // The gradient fades from alpha 0.28 at the plot centre to 0.02 at its bottom-right corner.
    g.setGradientFill (juce::ColourGradient (palette::accentWarm.withAlpha (fillTopAlpha), plot.getCentre(),
                                             palette::accentWarm.withAlpha (fillBottomAlpha), plot.getBottomRight(),
                                             false));
    g.fillPath (fill);

    // The stroke comes after the fill so the line sits on top of it.
    strokeWithGlow (g, curve);
}
} // namespace wrenfield::gui
