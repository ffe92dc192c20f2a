// What one editor tick costs to draw: a waveform display and an envelope display at the sizes the
// oscillator row and the main page give them, one output meter bar and one knob, each painted
// whole into an image as the window's repaint would.

#include "editor/WrenfieldLookAndFeel.h"
#include "editor/controls/SliderControl.h"
#include "editor/displays/EnvelopeDisplayComponent.h"
#include "editor/displays/MeterBarComponent.h"
#include "editor/displays/WaveformDisplayComponent.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
// Fonts, the desktop and the default look need the framework's GUI side, once per process.
void initialiseGui() { static const juce::ScopedJuceInitialiser_GUI gui; }

void paintRepeatedly (benchmark::State& state, juce::Component& component)
{
    juce::Image image (juce::Image::ARGB, component.getWidth(), component.getHeight(), true);
    for (auto _ : state)
    {
        juce::Graphics g (image);
        component.paintEntireComponent (g, false);
        benchmark::DoNotOptimize (image.getPixelAt (0, 0));
    }
}

void waveformDisplayPaint (benchmark::State& state)
{
    initialiseGui();
    juce::ComboBox box;
    for (int id = 1; id <= 5; ++id)
        box.addItem ("shape " + juce::String (id), id);
    box.setSelectedItemIndex (4, juce::dontSendNotification);
    juce::Slider width;
    width.setRange (0.05, 0.95);
    width.setValue (0.3, juce::dontSendNotification);

    wrenfield::gui::WaveformDisplayComponent display (box, width);
    display.setBounds (0, 0, 243, 150); // oscillator 1's display in the row
    paintRepeatedly (state, display);
}
BENCHMARK (waveformDisplayPaint)->Unit (benchmark::kMicrosecond);

void envelopeDisplayPaint (benchmark::State& state)
{
    initialiseGui();
    juce::Slider attack, decay, sustain, release;
    for (auto* slider : { &attack, &decay, &sustain, &release })
        slider->setRange (0.0, 10.0);
    attack.setValue (0.02);
    decay.setValue (0.4);
    sustain.setValue (0.6);
    release.setValue (1.2);

    wrenfield::gui::EnvelopeDisplayComponent display (attack, decay, sustain, release);
    display.setBounds (0, 0, 466, 117); // an envelope panel's display on the main page
    paintRepeatedly (state, display);
}
BENCHMARK (envelopeDisplayPaint)->Unit (benchmark::kMicrosecond);

void meterBarPaint (benchmark::State& state)
{
    initialiseGui();
    wrenfield::gui::MeterBarComponent bar ("L");
    bar.setBounds (0, 0, 31, 100); // one bar of the header's meter
    bar.setLevel (0.5f);
    paintRepeatedly (state, bar);
}
BENCHMARK (meterBarPaint)->Unit (benchmark::kMicrosecond);

void knobPaint (benchmark::State& state)
{
    initialiseGui();
    wrenfield::gui::WrenfieldLookAndFeel lookAndFeel;
    wrenfield::gui::SliderControl control ("Fine Tune", " ct", false, false);
    control.setLookAndFeel (&lookAndFeel);
    control.slider.setRange (-50.0, 50.0, 0.1);
    control.slider.setValue (-7.0, juce::dontSendNotification);
    control.setBounds (0, 0, 88, 158); // a control of oscillator 2's row
    paintRepeatedly (state, control);
    control.setLookAndFeel (nullptr);
}
BENCHMARK (knobPaint)->Unit (benchmark::kMicrosecond);
} // namespace
