// The editor's own steps in isolation: building it, its first full paint into an image, and one
// 30 Hz refresh per page (while the processor plays chords, and with nothing changing), each
// followed by a request that the peer paint now. The peer skips that request while the X server
// has not acknowledged its last frame, which only the message loop notices; no loop runs here, so
// the tick figures can leave the painting out altogether. What a host really pays is
// EditorIdleCostBenchmark's figure. Needs an X display (xvfb-run).

#include "bench/BenchmarkDisplay.h"
#include "editor/WrenfieldAudioProcessorEditor.h"
#include "plugin/WrenfieldAudioProcessor.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>


namespace
{
using bench::initialiseGui;
using bench::skippedWithoutDisplay;

struct PlayingEditor
{
    PlayingEditor()
    {
        initialiseGui();
        home = juce::File::createTempFile ("wrenfield-bench");
        home.createDirectory();
        auto preferencesFile = home.getChildFile ("GUI.properties");
        preferencesFile.replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<WrenfieldGuiPreferences "
                                         "format=\"1\" hoverHelp=\"1\" welcomeEnabled=\"1\" welcomeSeen=\"1\"/>\r\n");
        processor = std::make_unique<WrenfieldAudioProcessor> (home.getChildFile ("Presets"), false);
        processor->prepareToPlay (48000.0, 256);
        editor = std::make_unique<WrenfieldAudioProcessorEditor> (
            *processor, std::make_shared<wrenfield::gui::WrenfieldGuiPreferences> (preferencesFile));
        editor->addToDesktop (0);
        editor->setVisible (true);
        paintPending();
    }

    ~PlayingEditor()
    {
        editor.reset();
        processor.reset();
        home.deleteRecursively();
    }

    void paintPending()
    {
        if (auto* peer = editor->getPeer())
            peer->performAnyPendingRepaintsNow();
    }

    // One tick's worth of audio (1600 samples at 48 kHz): the peer comparison's chords, a new one
    // every 250 ms, so the meters always move.
    void playTick()
    {
        static constexpr int chord[] = { 36, 48, 55, 60, 64, 67, 72, 79 };
        juce::AudioBuffer<float> buffer (2, 256);
        for (int block = 0; block < 1600 / 256 + 1; ++block)
        {
            juce::MidiBuffer midi;
            if (samplesPlayed % 12000 < 256)
                for (int note : chord)
                    midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), 0);
            if (samplesPlayed % 12000 >= 9600 && samplesPlayed % 12000 < 9856)
                for (int note : chord)
                    midi.addEvent (juce::MidiMessage::noteOff (1, note), 0);
            processor->processBlock (buffer, midi);
            samplesPlayed += 256;
        }
    }

    juce::File home;
    std::unique_ptr<WrenfieldAudioProcessor> processor;
    std::unique_ptr<WrenfieldAudioProcessorEditor> editor;
    int samplesPlayed = 0;
};

void editorTickWhilePlaying (benchmark::State& state)
{
    if (skippedWithoutDisplay (state))
        return;
    PlayingEditor rig;
    rig.editor->setPage (static_cast<wrenfield::gui::Page> (state.range (0)));
    rig.paintPending();
    for (auto _ : state)
    {
        state.PauseTiming();
        rig.playTick();
        state.ResumeTiming();
        rig.editor->timerCallback();
        rig.paintPending();
    }
}
BENCHMARK (editorTickWhilePlaying)->ArgName ("page")->DenseRange (0, 3)->Unit (benchmark::kMillisecond)
    ->Repetitions (3)->ComputeStatistics ("p99", [] (const std::vector<double>& v)
                                                 {
                                                     auto sorted = v;
                                                     std::sort (sorted.begin(), sorted.end());
                                                     return sorted[(size_t) ((double) (sorted.size() - 1) * 0.99)];
                                                 });

void editorTickIdle (benchmark::State& state)
{
    if (skippedWithoutDisplay (state))
        return;
    PlayingEditor rig;
    for (int i = 0; i < 5; ++i)
    {
        rig.editor->timerCallback();
        rig.paintPending();
    }
    for (auto _ : state)
    {
        rig.editor->timerCallback();
        rig.paintPending();
    }
}
BENCHMARK (editorTickIdle)->Unit (benchmark::kMillisecond);

void editorFirstPaint (benchmark::State& state)
{
    if (skippedWithoutDisplay (state))
        return;
    PlayingEditor rig;
    juce::Image image (juce::Image::ARGB, rig.editor->getWidth(), rig.editor->getHeight(), true);
    for (auto _ : state)
    {
        juce::Graphics g (image);
        rig.editor->paintEntireComponent (g, false);
        benchmark::DoNotOptimize (image.getPixelAt (0, 0));
    }
}
BENCHMARK (editorFirstPaint)->Unit (benchmark::kMillisecond);

void editorConstruction (benchmark::State& state)
{
    if (skippedWithoutDisplay (state))
        return;
    PlayingEditor rig;
    for (auto _ : state)
    {
        WrenfieldAudioProcessorEditor editor (*rig.processor, std::make_shared<wrenfield::gui::WrenfieldGuiPreferences> (
                                                                  rig.home.getChildFile ("GUI.properties")));
        benchmark::DoNotOptimize (editor.getWidth());
    }
}
BENCHMARK (editorConstruction)->Unit (benchmark::kMillisecond);
} // namespace
