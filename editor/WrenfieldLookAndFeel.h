#pragma once

// The one look of the window: palette colours for the framework's widgets, drawn knobs, buttons
// with small vector icons chosen by component id, switches, padlocks, boxes, menus and tooltips.

#include <juce_gui_basics/juce_gui_basics.h>

namespace wrenfield::gui
{
enum class ButtonIcon
{
    none = 0,
    dice,
    padlock,
    undo,
    save,
    trash,
    refresh,
    folder,
    previous,
    next
};

ButtonIcon buttonIconForComponentId (const juce::String& componentId);
void drawButtonIcon (juce::Graphics& g, const juce::String& componentId, juce::Rectangle<float> area, juce::Colour colour);

// The keyboard's mark on a focused button, switch or link: an accent outline with corner 3.
void drawFocusRing (juce::Graphics& g, juce::Rectangle<float> area, float lineThickness);

// Message thread only; holds no state between calls.
class WrenfieldLookAndFeel : public juce::LookAndFeel_V4
{
public:
    // The slider property holding a knob's largest diameter in px (default 64, clamped 16..160).
    static constexpr const char* rotaryDiameterProperty = "wrenfield.rotaryDiameter";

    WrenfieldLookAndFeel();

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool shouldDrawButtonAsHighlighted,
                         bool shouldDrawButtonAsDown) override;
    void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool shouldDrawButtonAsHighlighted,
                           bool shouldDrawButtonAsDown) override;
    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY,
                       int buttonW, int buttonH, juce::ComboBox&) override;
    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPosProportional,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;
    juce::Slider::SliderLayout getSliderLayout (juce::Slider&) override;
    void drawTooltip (juce::Graphics&, const juce::String& text, int width, int height) override;

    // Linux matches face names exactly and has no Arial: a label that asks for it gets the
    // metric-compatible Liberation Sans with its own style, instead of a plain stand-in.
    juce::Font getLabelFont (juce::Label&) override;

    // The font itself when its face is installed; "Arial" becomes Liberation Sans where it is not.
    static juce::Font withInstalledTypeface (juce::Font font);
};
} // namespace wrenfield::gui
