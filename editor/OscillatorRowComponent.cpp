/*
 * Builds the oscillator row: two module panels side by side, each with a waveform display column
 * and a row of controls. The constructor fills the waveform lists and configures each control
 * before creating the parameter attachments. It then reads the lock states and sets the dimming
 * from the values the attachments loaded. `refresh` repeats that reading each tick, and the
 * destructor ends any open slider gestures.
 */
#include "editor/OscillatorRowComponent.h"

#include "editor/controls/ControlHelpers.h"
#include "editor/controls/EditorIds.h"
#include "plugin/WrenfieldAudioProcessor.h"

namespace wrenfield::gui
{
namespace
{
constexpr int oscillator1WidthPercent = 36;
constexpr int gapBetweenPanels = 10;
constexpr int oscillator1DisplayPercent = 48;
constexpr int oscillator2DisplayPercent = 28;
constexpr int displayInset = 4;
constexpr int gapAfterDisplay = 8;
// The zero-based index of "Pulse" in `waveformNames`; its combo-box item id is 5, because ids
// start at 1.
constexpr int pulseItemIndex = 4;
constexpr float dimmedAlpha = 0.45f;

// The list order fixes the item ids 1 to 5 and the indexes 0 to 4 that `updateDimming` checks.
const char* const waveformNames[] = { "Saw", "Triangle", "Square", "Sine", "Pulse" };

// Passes the parameter id together with the focus order `focusOrderOf` gives for it.
void configure (juce::Component& widget, const char* parameterId)
{
    configureParameterComponent (widget, parameterId, focusOrderOf (parameterId));
}

// The display column of a panel's content, inset on every side; the rest holds the controls.
juce::Rectangle<int> takeDisplayColumn (juce::Rectangle<int>& content, int percentOfWidth, juce::Component& display)
{
    // For a content width of 500 at 48%, the column is 240 wide and the display 232 wide (4 inset
    // on each side). After the 8-pixel gap, 252 pixels remain for the controls. `jmax` keeps the
    // display size non-negative when the column is narrower than 8.
    auto column = content.removeFromLeft (content.getWidth() * percentOfWidth / 100);
    display.setBounds (column.getX() + displayInset, column.getY() + displayInset,
                       juce::jmax (0, column.getWidth() - 2 * displayInset),
                       juce::jmax (0, column.getHeight() - 2 * displayInset));
    content.removeFromLeft (juce::jmin (gapAfterDisplay, content.getWidth()));
    return content;
}
} // namespace

OscillatorRowComponent::OscillatorRowComponent (WrenfieldAudioProcessor& processor) :
    valueTreeState (processor.getValueTreeState())
{
    setComponentID ("wrenfield.oscillatorRow");

    addAndMakeVisible (oscillator1Panel);
    addAndMakeVisible (oscillator2Panel);
    oscillator1Panel.configureRandomization (processor, RandomizationModule::oscillator1);
    oscillator2Panel.configureRandomization (processor, RandomizationModule::oscillator2);

    addAllAndMakeVisible (oscillator1Panel, { &oscillator1Display, &oscillator1Waveform, &oscillator1PulseWidth });
    addAllAndMakeVisible (oscillator2Panel,
                          { &oscillator2Display, &oscillator2On, &oscillator2Waveform, &oscillator2PulseWidth,
                            &oscillator2Level, &oscillator2Octave, &oscillator2Semitone, &oscillator2FineTune });

    // Both boxes get the same five items, with ids starting at 1, since id 0 means nothing is
    // selected.
    for (auto* box : { &oscillator1Waveform.comboBox, &oscillator2Waveform.comboBox })
    {
        int itemId = 1;
        for (const auto* name : waveformNames)
            box->addItem (name, itemId++);
    }
    oscillator2On.button.setButtonText ({});

    configure (oscillator1Waveform.comboBox, "osc1Waveform");
    configure (oscillator1PulseWidth.slider, "osc1PulseWidth");
    configure (oscillator2On.button, "osc2Enabled");
    configure (oscillator2Waveform.comboBox, "osc2Waveform");
    configure (oscillator2PulseWidth.slider, "osc2PulseWidth");
    configure (oscillator2Level.slider, "osc2Level");
    configure (oscillator2Octave.slider, "osc2Octave");
    configure (oscillator2Semitone.slider, "osc2Semitone");
    configure (oscillator2FineTune.slider, "osc2FineTune");

    // After the configuration, so that each attachment's text conversion is the one in effect.
    auto& state = valueTreeState;
    oscillator1WaveformAttachment =
        std::make_unique<ComboBoxAttachment> (state, "osc1Waveform", oscillator1Waveform.comboBox);
    oscillator1PulseWidthAttachment =
        std::make_unique<SliderAttachment> (state, "osc1PulseWidth", oscillator1PulseWidth.slider);
    oscillator2OnAttachment = std::make_unique<ButtonAttachment> (state, "osc2Enabled", oscillator2On.button);
    oscillator2WaveformAttachment =
        std::make_unique<ComboBoxAttachment> (state, "osc2Waveform", oscillator2Waveform.comboBox);
    oscillator2PulseWidthAttachment =
        std::make_unique<SliderAttachment> (state, "osc2PulseWidth", oscillator2PulseWidth.slider);
    oscillator2LevelAttachment = std::make_unique<SliderAttachment> (state, "osc2Level", oscillator2Level.slider);
    oscillator2OctaveAttachment = std::make_unique<SliderAttachment> (state, "osc2Octave", oscillator2Octave.slider);
    oscillator2SemitoneAttachment =
        std::make_unique<SliderAttachment> (state, "osc2Semitone", oscillator2Semitone.slider);
    oscillator2FineTuneAttachment =
        std::make_unique<SliderAttachment> (state, "osc2FineTune", oscillator2FineTune.slider);

    // The attachments already hold the parameter values here, so the first lock state and dimming
    // match them.
    oscillator1Panel.refreshLockState();
    oscillator2Panel.refreshLockState();
    updateDimming();
}

// Runs before the members are destroyed, so the sliders and attachments still exist while the
// gestures are ended.
OscillatorRowComponent::~OscillatorRowComponent() { endSliderGestures (*this, valueTreeState); }

void OscillatorRowComponent::refresh()
{
    oscillator1Panel.refreshLockState();
    oscillator2Panel.refreshLockState();
    updateDimming();
    oscillator1Display.repaintIfChanged();
    oscillator2Display.repaintIfChanged();
}

// Controls that have no effect right now are drawn at 0.45 alpha. The On toggle itself is never
// dimmed, so it stays clear enough to switch back on.
void OscillatorRowComponent::updateDimming()
{
    const bool oscillator2IsOn = oscillator2On.button.getToggleState();
    // Pulse Width 2 is set once below, not twice a tick, so that an unchanged row repaints nothing.
    setAlphaForAll ({ &oscillator2Display, &oscillator2Waveform, &oscillator2Level, &oscillator2Octave,
                      &oscillator2Semitone, &oscillator2FineTune },
                    oscillator2IsOn ? 1.0f : dimmedAlpha);

    const bool oscillator1IsPulse = oscillator1Waveform.comboBox.getSelectedItemIndex() == pulseItemIndex;
    const bool oscillator2IsPulse = oscillator2Waveform.comboBox.getSelectedItemIndex() == pulseItemIndex;
    oscillator1PulseWidth.setAlpha (oscillator1IsPulse ? 1.0f : dimmedAlpha);
    // Pulse Width 2 is lit only when oscillator 2 is on and set to Pulse. Pulse Width 1 depends
    // only on its own waveform.
    oscillator2PulseWidth.setAlpha (oscillator2IsOn && oscillator2IsPulse ? 1.0f : dimmedAlpha);
}

void OscillatorRowComponent::resized()
{
    auto area = getLocalBounds();
    // For a width of 1000, oscillator 1 takes 360, the gap 10, and oscillator 2 the remaining 630.
    oscillator1Panel.setBounds (area.removeFromLeft (area.getWidth() * oscillator1WidthPercent / 100));
    area.removeFromLeft (juce::jmin (gapBetweenPanels, area.getWidth()));
    oscillator2Panel.setBounds (area);

    auto content1 = oscillator1Panel.getContentBounds();
    // The controls are children of the panels, so the panel's content bounds are the space they
    // are laid out in.
    layoutRow (takeDisplayColumn (content1, oscillator1DisplayPercent, oscillator1Display),
               { &oscillator1Waveform, &oscillator1PulseWidth });

    auto content2 = oscillator2Panel.getContentBounds();
    layoutRow (takeDisplayColumn (content2, oscillator2DisplayPercent, oscillator2Display),
               { &oscillator2On, &oscillator2Waveform, &oscillator2PulseWidth, &oscillator2Level, &oscillator2Octave,
                 &oscillator2Semitone, &oscillator2FineTune });
}
} // namespace wrenfield::gui
