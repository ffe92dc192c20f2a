/*
 * Stateless drawing helpers for the displays. makeWaveformPath and makeEnvelopePath build paths
 * inside a given area. drawDisplayFrame paints the frame and returns the plot area inside it, for
 * drawDisplayGrid and strokeWithGlow to draw on. Non-finite inputs and empty areas are caught, so
 * each path comes back either well formed or empty.
 */
#include "editor/displays/DisplayDrawing.h"

#include "editor/Palette.h"

#include <cmath>

namespace wrenfield::gui
{
namespace
{
constexpr float shortestSeconds = 0.001f;
constexpr int waveformSegments = 96;
constexpr float waveformHalfSpan = 0.42f; // of the height, each side of the centre line
constexpr int pulseShape = 4;

// u runs from 0 to 1 over one cycle. Shape 1 is a triangle, 2 a square, 3 a sine and 4 a pulse; 0
// or any other value is a saw falling from 1 to -1.
float waveformValue (int shape, float u, float pulseWidth) noexcept
{
    switch (shape)
    {
        case 1: return 1.0f - 4.0f * std::abs (u - 0.5f);
        case 2: return u < 0.5f ? 1.0f : -1.0f;
        case 3: return std::sin (juce::MathConstants<float>::twoPi * u);
        case pulseShape: return u < pulseWidth ? 1.0f : -1.0f;
        default: return 1.0f - 2.0f * u;
    }
}
} // namespace

float logTimeProportion (float seconds, float maximumSeconds)
{
    if (! std::isfinite (seconds))
        return 0.0f;
    // Clamped into 1 ms to the maximum, and anything at 1 ms or less maps to 0. Example: 0.1 s
    // against a 2 s maximum gives log(100) / log(2000) ≈ 0.61.
    const float clamped = seconds < shortestSeconds ? shortestSeconds : std::min (seconds, maximumSeconds);
    if (clamped <= shortestSeconds)
        return 0.0f;
    return juce::jlimit (0.0f, 1.0f,
                         std::log (clamped / shortestSeconds) / std::log (maximumSeconds / shortestSeconds));
}

juce::Path makeWaveformPath (int shape, float pulseWidth, juce::Rectangle<float> area)
{
    juce::Path path;
    if (! (area.getWidth() > 0.0f && area.getHeight() > 0.0f))
        return path;

    // Keeps the pulse from becoming a flat line at either edge; NaN or infinity draws a 0.5 pulse.
    const float width = std::isfinite (pulseWidth) ? juce::jlimit (0.05f, 0.95f, pulseWidth) : 0.5f;
    // A negative shape draws the saw, and a shape above 4 draws the pulse.
    const int clampedShape = juce::jlimit (0, pulseShape, shape);
    const float centreY = area.getY() + area.getHeight() / 2.0f;

    // 97 points, i running from 0 to 96 inclusive, so the last point reaches the right edge.
    for (int i = 0; i <= waveformSegments; ++i)
    {
        const float u = (float) i / (float) waveformSegments;
        const juce::Point<float> point{
            area.getX() + u * area.getWidth(),
            centreY - waveformValue (clampedShape, u, width) * waveformHalfSpan * area.getHeight()
        };
        if (i == 0)
            path.startNewSubPath (point);
        else
            path.lineTo (point);
    }
    return path;
}

juce::Path makeEnvelopePath (float attackSeconds, float decaySeconds, float sustainLevel, float releaseSeconds,
                             juce::Rectangle<float> area)
{
    juce::Path path;
    if (! (area.getWidth() > 0.0f && area.getHeight() > 0.0f))
        return path;

    const float x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
    const float attack = logTimeProportion (attackSeconds, 2.0f);
    const float decay = logTimeProportion (decaySeconds, 5.0f);
    const float release = logTimeProportion (releaseSeconds, 10.0f);
    const float sustain = std::isfinite (sustainLevel) ? juce::jlimit (0.0f, 1.0f, sustainLevel) : 0.0f;

    // Attack and decay get up to 22 % of the width each and release up to 28 %, and sustain lasts
    // at least to 70 %. Example: w 100 with attack 0.5 and decay 1 ends the attack at 11, the
    // decay at 33 and the sustain at 70.
    const float attackEnd = x + 0.22f * w * attack;
    const float decayEnd = attackEnd + 0.22f * w * decay;
    const float sustainEnd = std::max (x + 0.7f * w, decayEnd);
    const float releaseEnd = std::min (sustainEnd + 0.28f * w * release, x + w);
    // Sustain 1 sits on the top edge and 0 on the bottom.
    const float sustainY = y + h - h * sustain;

    path.startNewSubPath (x, y + h);
    path.lineTo (attackEnd, y);
    path.lineTo (decayEnd, sustainY);
    path.lineTo (sustainEnd, sustainY);
    path.lineTo (releaseEnd, y + h);
    path.lineTo (x + w, y + h);
    return path;
}

void drawDisplayGrid (juce::Graphics& g, juce::Rectangle<float> area)
{
    g.setColour (palette::outline.withAlpha (0.32f));
    // Four vertical lines split the width into fifths and three horizontal lines split the height
    // into quarters. The outer edges get no line.
    for (int i = 1; i <= 4; ++i)
        g.drawVerticalLine (juce::roundToInt (area.getX() + (float) i * area.getWidth() / 5.0f), area.getY(),
                            area.getBottom());
    for (int i = 1; i <= 3; ++i)
        g.drawHorizontalLine (juce::roundToInt (area.getY() + (float) i * area.getHeight() / 4.0f), area.getX(),
                              area.getRight());
}

void strokeWithGlow (juce::Graphics& g, const juce::Path& path)
{
    struct Pass
    {
        float width, alpha;
    };
    // Wide faint passes first, then the line itself.
    constexpr Pass passes[] = { { 10.0f, 0.045f }, { 6.0f, 0.085f }, { 3.5f, 0.14f }, { 1.8f, 1.0f } };
    for (const auto& pass : passes)
    {
        g.setColour (palette::accentWarm.withAlpha (pass.alpha));
        g.strokePath (path,
                      juce::PathStrokeType (pass.width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }
}
juce::Rectangle<float> drawDisplayFrame (juce::Graphics& g, juce::Rectangle<float> bounds, float plotInsetY)
{
    // Example: 200 by 100 bounds with plotInsetY 8 give a 198 by 98 frame and a plot area at (11,
    // 9), 178 by 82.
    constexpr float frameInset = 1.0f, frameCorner = 4.0f, plotInsetX = 10.0f;
    const auto frame = bounds.reduced (frameInset);
    g.setColour (palette::background);
    g.fillRoundedRectangle (frame, frameCorner);
    g.setColour (palette::outline);
    g.drawRoundedRectangle (frame, frameCorner, 1.0f);
    return { frame.getX() + plotInsetX, frame.getY() + plotInsetY, juce::jmax (0.0f, frame.getWidth() - 2.0f * plotInsetX),
             juce::jmax (0.0f, frame.getHeight() - 2.0f * plotInsetY) };
}
} // namespace wrenfield::gui
