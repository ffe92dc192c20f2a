/*
 * Lays out a caption across the top and centres a small switch in the space left below it.
 */
#include "editor/controls/ToggleControl.h"

#include "editor/Palette.h"
#include "editor/controls/ControlHelpers.h"

namespace wrenfield::gui
{
namespace
{
constexpr int captionHeight = 24;
constexpr int bottomSpaceHeight = 24;
constexpr int bottomSpaceFromHeight = 72;
constexpr int switchWidth = 42;
constexpr int switchHeight = 18;
} // namespace

ToggleControl::ToggleControl (const juce::String& name)
{
    styleControlLabel (label, name);
    addAndMakeVisible (label);

    button.setButtonText ("Enabled");
    button.setTooltip ("Enable or disable " + name);
    button.setColour (juce::ToggleButton::textColourId, palette::text);
    button.setColour (juce::ToggleButton::tickColourId, palette::accent);
    addAndMakeVisible (button);
}

ToggleControl::~ToggleControl() = default;

void ToggleControl::resized()
{
    auto area = getLocalBounds();
    label.setBounds (area.removeFromTop (juce::jmin (captionHeight, area.getHeight())));
    // Controls at least 72 px tall also keep 24 px free at the bottom. Example: at 100 px, the
    // switch is centred in the 52 px between and lands at y 24 + 17 = 41.
    if (getHeight() >= bottomSpaceFromHeight)
        area.removeFromBottom (juce::jmin (bottomSpaceHeight, area.getHeight()));

    const int width = juce::jmin (switchWidth, area.getWidth());
    const int height = juce::jmin (switchHeight, area.getHeight());
    button.setBounds (area.getX() + (area.getWidth() - width) / 2, area.getY() + (area.getHeight() - height) / 2, width,
                      height);
}
} // namespace wrenfield::gui
