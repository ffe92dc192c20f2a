/*
 * Draws one cycle of the selected waveform from a combo box and a pulse-width slider. The
 * constructor's callbacks record the current look and request a repaint, and the destructor
 * removes them. repaintIfChanged compares the controls with the last look asked for and repaints
 * only on a difference. paint reads the controls directly and fills between the trace and the
 * centre line before stroking the trace.
 */
#include "editor/displays/WaveformDisplayComponent.h"

#include "editor/Palette.h"
#include "editor/displays/DisplayDrawing.h"

namespace wrenfield::gui
{
namespace
{
constexpr float plotInsetY = 9.0f;
constexpr float fillAlpha = 0.14f;
} // namespace

WaveformDisplayComponent::WaveformDisplayComponent (juce::ComboBox& box, juce::Slider& width) :
    waveformBox (box), pulseWidthSlider (width)
{
    setInterceptsMouseClicks (false, false);
    // Any existing onChange and onValueChange are replaced. Both capture this, so the destructor
    // clears them.
    waveformBox.onChange = [this] { repaintWithCurrentLook(); };
    pulseWidthSlider.onValueChange = [this] { repaintWithCurrentLook(); };
}

WaveformDisplayComponent::~WaveformDisplayComponent()
{
    waveformBox.onChange = nullptr;
    pulseWidthSlider.onValueChange = nullptr;
}

WaveformDisplayComponent::Look WaveformDisplayComponent::currentLook() const
{
    // The shape is the selected item index, which is -1 when nothing is selected.
    return { waveformBox.getSelectedItemIndex(), (float) pulseWidthSlider.getValue() };
}

void WaveformDisplayComponent::repaintWithCurrentLook()
{
    lookAskedFor = currentLook();
    repaint();
}

void WaveformDisplayComponent::repaintIfChanged()
{
    if (lookAskedFor != currentLook())
        repaintWithCurrentLook();
}

void WaveformDisplayComponent::paint (juce::Graphics& g)
{
    const auto plot = drawDisplayFrame (g, getLocalBounds().toFloat(), plotInsetY);
    drawDisplayGrid (g, plot);

    // Nothing selected (-1) draws as the saw.
    const auto trace = makeWaveformPath (waveformBox.getSelectedItemIndex(), (float) pulseWidthSlider.getValue(), plot);

    auto fill = trace;
    // The trace is closed back along the horizontal centre line, so the fill covers the area
    // between the wave and zero, both above and below.
    fill.lineTo (plot.getRight(), plot.getCentreY());
    fill.lineTo (plot.getX(), plot.getCentreY());
    fill.closeSubPath();
    g.setColour (palette::accentWarm.withAlpha (fillAlpha));
    g.fillPath (fill);

    strokeWithGlow (g, trace);
}
} // namespace wrenfield::gui
