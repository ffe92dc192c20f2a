#pragma once

// Geometry and strokes shared by the waveform and envelope displays.

#include <juce_graphics/juce_graphics.h>

namespace wrenfield::gui
{
// 1 ms maps to 0, maximumSeconds to 1, logarithmic in between; non-finite gives 0.
float logTimeProportion (float seconds, float maximumSeconds);
// One cycle of waveform `shape` (0 saw, 1 triangle, 2 square, 3 sine, 4 pulse), 97 points.
juce::Path makeWaveformPath (int shape, float pulseWidth, juce::Rectangle<float> area);
juce::Path makeEnvelopePath (float attackSeconds, float decaySeconds, float sustainLevel, float releaseSeconds,
                             juce::Rectangle<float> area);
void drawDisplayGrid (juce::Graphics& g, juce::Rectangle<float> area);
// The displays' rounded dark frame inside `bounds`; returns the plot area, inset 10 px across and
// `plotInsetY` down from the frame.
juce::Rectangle<float> drawDisplayFrame (juce::Graphics& g, juce::Rectangle<float> bounds, float plotInsetY);
void strokeWithGlow (juce::Graphics& g, const juce::Path& path);
} // namespace wrenfield::gui
