#include "editor/WrenfieldLookAndFeel.h"

namespace wrenfield::gui
{
ButtonIcon buttonIconForComponentId (const juce::String&) { return ButtonIcon::none; }
void drawButtonIcon (juce::Graphics&, const juce::String&, juce::Rectangle<float>, juce::Colour) {}

WrenfieldLookAndFeel::WrenfieldLookAndFeel() = default;

void WrenfieldLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& b, const juce::Colour& c, bool h, bool d)
{
    LookAndFeel_V4::drawButtonBackground (g, b, c, h, d);
}
void WrenfieldLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& b, bool h, bool d)
{
    LookAndFeel_V4::drawButtonText (g, b, h, d);
}
void WrenfieldLookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& b, bool h, bool d)
{
    LookAndFeel_V4::drawToggleButton (g, b, h, d);
}
void WrenfieldLookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int w, int h)
{
    LookAndFeel_V4::drawPopupMenuBackground (g, w, h);
}
void WrenfieldLookAndFeel::drawComboBox (juce::Graphics& g, int w, int h, bool d, int bx, int by, int bw, int bh, juce::ComboBox& box)
{
    LookAndFeel_V4::drawComboBox (g, w, h, d, bx, by, bw, bh, box);
}
void WrenfieldLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int w, int h, float p, float s, float e, juce::Slider& slider)
{
    LookAndFeel_V4::drawRotarySlider (g, x, y, w, h, p, s, e, slider);
}
juce::Slider::SliderLayout WrenfieldLookAndFeel::getSliderLayout (juce::Slider& slider)
{
    return LookAndFeel_V4::getSliderLayout (slider);
}
void WrenfieldLookAndFeel::drawTooltip (juce::Graphics& g, const juce::String& text, int w, int h)
{
    LookAndFeel_V4::drawTooltip (g, text, w, h);
}
} // namespace wrenfield::gui
