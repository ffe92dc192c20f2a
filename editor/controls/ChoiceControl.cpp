/*
 * Lays out a caption over a combo box that is centred in the space left below it. On controls at
 * least 80 px tall, a 24 px strip at the bottom stays empty.
 */
#include "editor/controls/ChoiceControl.h"

#include "editor/Palette.h"
#include "editor/controls/ControlHelpers.h"

namespace wrenfield::gui
{
namespace
{
constexpr int captionHeight = 24;
constexpr int bottomSpaceHeight = 24;
constexpr int bottomSpaceFromHeight = 80;
constexpr int boxMarginWidth = 12;
constexpr int minimumBoxWidth = 20;
constexpr int maximumBoxWidth = 140;
constexpr int boxHeight = 30;
} // namespace

ChoiceControl::ChoiceControl (const juce::String& name) : comboBox (juce::String())
{
    styleControlLabel (label, name);
    addAndMakeVisible (label);

    comboBox.setColour (juce::ComboBox::backgroundColourId, palette::background);
    comboBox.setColour (juce::ComboBox::textColourId, palette::text);
    comboBox.setColour (juce::ComboBox::outlineColourId, palette::outline);
    comboBox.setTooltip ("Choose " + name);
    addAndMakeVisible (comboBox);
}

ChoiceControl::~ChoiceControl() = default;

void ChoiceControl::resized()
{
    auto area = getLocalBounds();
    // The caption takes the top 24 px, or the whole height if the control is shorter.
    label.setBounds (area.removeFromTop (juce::jmin (captionHeight, area.getHeight())));
    if (getHeight() >= bottomSpaceFromHeight)
        area.removeFromBottom (juce::jmin (bottomSpaceHeight, area.getHeight()));

    // The box is 12 px narrower than the area, kept within 20..140. A 100 px area gives 88, 200
    // gives 140, and 25 gives 20.
    const int width = juce::jlimit (minimumBoxWidth, maximumBoxWidth, area.getWidth() - boxMarginWidth);
    const int height = juce::jmin (boxHeight, area.getHeight());
    comboBox.setBounds (area.getX() + (area.getWidth() - width) / 2, area.getY() + (area.getHeight() - height) / 2,
                        width, height);
}
} // namespace wrenfield::gui
