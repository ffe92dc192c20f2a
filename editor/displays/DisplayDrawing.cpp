#include "editor/displays/DisplayDrawing.h"

namespace wrenfield::gui
{
float logTimeProportion (float, float) { return 0.0f; }
juce::Path makeWaveformPath (int, float, juce::Rectangle<float>) { return {}; }
juce::Path makeEnvelopePath (float, float, float, float, juce::Rectangle<float>) { return {}; }
void drawDisplayGrid (juce::Graphics&, juce::Rectangle<float>) {}
void strokeWithGlow (juce::Graphics&, const juce::Path&) {}
} // namespace wrenfield::gui
