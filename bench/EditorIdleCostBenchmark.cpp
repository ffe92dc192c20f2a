// What an open editor costs the host process: the editor in a window on the desktop, held as the
// VST3 wrapper holds it, the framework's message loop really running for some seconds, and the
// process's CPU time (user + system) per second of wall time, in percent of one core. Beside it
// the frames the window's peer really painted, so a run that paints nothing cannot pass unseen.
// Three cases on each page: nothing playing; chords played by a real-time audio thread; the 30 s
// after the last note, while the meters fall to rest. Needs an X display (xvfb-run).

#include "bench/BenchmarkDisplay.h"
#include "editor/WrenfieldAudioProcessorEditor.h"
#include "plugin/WrenfieldAudioProcessor.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <pthread.h>
#include <sys/resource.h>

#include <atomic>
#include <cmath>
#include <chrono>
#include <thread>

namespace juce
{
// The Linux message loop's own step; the framework keeps it internal.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace
{
using bench::initialiseGui;
using bench::skippedWithoutDisplay;

double processCpuSeconds()
{
    rusage usage {};
    getrusage (RUSAGE_SELF, &usage);
    const auto seconds = [] (const timeval& t) { return (double) t.tv_sec + (double) t.tv_usec * 1.0e-6; };
    return seconds (usage.ru_utime) + seconds (usage.ru_stime);
}

double threadCpuSeconds (pthread_t thread)
{
    clockid_t clock {};
    timespec now {};
    if (pthread_getcpuclockid (thread, &clock) != 0 || clock_gettime (clock, &now) != 0)
        return 0.0;
    return (double) now.tv_sec + (double) now.tv_nsec * 1.0e-9;
}

// The host's side of the window, as the VST3 wrapper builds it: an opaque black holder with the
// editor at its top left. Every frame the peer paints passes through its paintOverChildren once.
struct HostWindow : juce::Component
{
    explicit HostWindow (juce::Component& editor)
    {
        setOpaque (true);
        addAndMakeVisible (editor);
        editor.setTopLeftPosition (0, 0);
        setSize (editor.getWidth(), editor.getHeight());
    }

    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::black); }
    void paintOverChildren (juce::Graphics&) override { ++framesPainted; }

    int framesPainted = 0;
};

// A host's audio thread: 256-sample blocks at 48 kHz, each at its real time. While playing it
// plays the processor benchmark's chords (eight notes over four roots, a new chord every 250 ms,
// held 200 ms); asked to stop, it starts no new chord, releases the one held and goes on with
// empty blocks, as a host does.
class RealTimeChords
{
public:
    explicit RealTimeChords (WrenfieldAudioProcessor& processorToPlay) : processor (processorToPlay)
    {
        thread = std::thread ([this] { run(); });
    }

    ~RealTimeChords()
    {
        quit = true;
        thread.join();
    }

    void stopPlaying() { playing = false; }
    bool lastNoteReleased() const { return released; }
    double cpuSeconds() { return threadCpuSeconds (thread.native_handle()); }

private:
    static constexpr double sampleRate = 48000.0;
    static constexpr int blockSize = 256;
    static constexpr int chordPeriod = 12000;
    static constexpr int chordLength = 9600;

    void run()
    {
        static constexpr int intervals[] = { -24, -12, -5, 0, 4, 7, 12, 19 };
        static constexpr int roots[] = { 60, 57, 53, 55 };
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        const auto blockDuration = std::chrono::duration<double> (blockSize / sampleRate);
        const auto start = std::chrono::steady_clock::now();
        bool chordHeld = false;
        int heldRoot = 0;
        juce::int64 heldUntil = 0;

        for (juce::int64 block = 0; ! quit; ++block)
        {
            midi.clear();
            const auto first = block * blockSize;
            const auto chordStart = (first + chordPeriod - 1) / chordPeriod * chordPeriod;
            if (playing && chordStart < first + blockSize)
            {
                heldRoot = roots[(chordStart / chordPeriod) % 4];
                heldUntil = chordStart + chordLength;
                chordHeld = true;
                for (const int interval : intervals)
                    midi.addEvent (juce::MidiMessage::noteOn (1, heldRoot + interval, (juce::uint8) 100),
                                   (int) (chordStart - first));
            }
            if (chordHeld && heldUntil < first + blockSize)
            {
                for (const int interval : intervals)
                    midi.addEvent (juce::MidiMessage::noteOff (1, heldRoot + interval), (int) (heldUntil - first));
                chordHeld = false;
            }
            if (! playing && ! chordHeld)
                released = true;

            buffer.clear();
            processor.processBlock (buffer, midi);
            std::this_thread::sleep_until (
                start + std::chrono::duration_cast<std::chrono::steady_clock::duration> (blockDuration * (double) (block + 1)));
        }
    }

    WrenfieldAudioProcessor& processor;
    std::atomic<bool> quit { false }, playing { true }, released { false };
    std::thread thread;
};

struct OpenEditor
{
    explicit OpenEditor (wrenfield::gui::Page page)
    {
        initialiseGui();
        home = juce::File::createTempFile ("wrenfield-bench");
        home.createDirectory();
        auto preferencesFile = home.getChildFile ("GUI.properties");
        preferencesFile.replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<WrenfieldGuiPreferences "
                                         "format=\"1\" hoverHelp=\"1\" welcomeEnabled=\"1\" welcomeSeen=\"1\"/>\r\n");
        processor = std::make_unique<WrenfieldAudioProcessor> (home.getChildFile ("Presets"), false);
        processor->setRateAndBufferSizeDetails (48000.0, 256);
        processor->prepareToPlay (48000.0, 256);
        editor = std::make_unique<WrenfieldAudioProcessorEditor> (
            *processor, std::make_shared<wrenfield::gui::WrenfieldGuiPreferences> (preferencesFile));
        editor->setPage (page);
        window = std::make_unique<HostWindow> (*editor);
        window->addToDesktop (0);
        window->setVisible (true);
    }

    ~OpenEditor()
    {
        window.reset();
        editor.reset();
        processor.reset();
        runFor (0.1);
        home.deleteRecursively();
    }

    // The message loop as the framework's own dispatch loop runs it, for `seconds` of wall time. A
    // step blocks until something happens: a timer makes sure something does by the end.
    static void runFor (double seconds)
    {
        struct WakeUp : juce::Timer
        {
            explicit WakeUp (double endTime) : end (endTime) { timerCallback(); }
            void timerCallback() override
            {
                const auto left = end - juce::Time::getMillisecondCounterHiRes();
                if (left > 0.0)
                    startTimer (juce::jmax (1, (int) std::ceil (left)));
                else
                    stopTimer();
            }
            const double end;
        };

        const WakeUp wakeUp (juce::Time::getMillisecondCounterHiRes() + seconds * 1000.0);
        while (juce::Time::getMillisecondCounterHiRes() < wakeUp.end)
            if (! juce::dispatchNextMessageOnSystemQueue (false))
                juce::Thread::sleep (1);
    }

    juce::File home;
    std::unique_ptr<WrenfieldAudioProcessor> processor;
    std::unique_ptr<WrenfieldAudioProcessorEditor> editor;
    std::unique_ptr<HostWindow> window;
};

struct Measurement
{
    explicit Measurement (OpenEditor& openEditor, RealTimeChords* audioThread = nullptr) :
        editor (openEditor), audio (audioThread)
    {
        startFrames = editor.window->framesPainted;
        startCpu = processCpuSeconds();
        startAudioCpu = audio != nullptr ? audio->cpuSeconds() : 0.0;
        startWall = juce::Time::getMillisecondCounterHiRes();
    }

    void report (benchmark::State& state)
    {
        const double wall = (juce::Time::getMillisecondCounterHiRes() - startWall) * 0.001;
        const double cpu = processCpuSeconds() - startCpu;
        const double audioCpu = audio != nullptr ? audio->cpuSeconds() - startAudioCpu : 0.0;
        const int frames = editor.window->framesPainted - startFrames;
        state.counters["cpu_pct"] = 100.0 * cpu / wall;
        state.counters["audio_pct"] = 100.0 * audioCpu / wall;
        state.counters["gui_pct"] = 100.0 * (cpu - audioCpu) / wall;
        state.counters["frames"] = frames;
        state.counters["fps"] = frames / wall;
    }

    OpenEditor& editor;
    RealTimeChords* audio;
    int startFrames = 0;
    double startCpu = 0.0, startAudioCpu = 0.0, startWall = 0.0;
};

// Builds the editor on the page and lets the window map and paint its first frames.
bool settle (OpenEditor& openEditor, benchmark::State& state)
{
    OpenEditor::runFor (2.0);
    if (openEditor.window->framesPainted == 0)
    {
        state.SkipWithError ("the window never painted: no working X display?");
        return false;
    }
    return true;
}

constexpr double measuredSeconds = 5.0;
constexpr double afterNotesSeconds = 30.0;
constexpr double lastSeconds = 5.0;

void editorCostIdle (benchmark::State& state)
{
    if (skippedWithoutDisplay (state))
        return;
    for (auto _ : state)
    {
        OpenEditor openEditor (static_cast<wrenfield::gui::Page> (state.range (0)));
        if (! settle (openEditor, state))
            return;
        Measurement measurement (openEditor);
        OpenEditor::runFor (measuredSeconds);
        measurement.report (state);
    }
}

void editorCostPlaying (benchmark::State& state)
{
    if (skippedWithoutDisplay (state))
        return;
    for (auto _ : state)
    {
        OpenEditor openEditor (static_cast<wrenfield::gui::Page> (state.range (0)));
        if (! settle (openEditor, state))
            return;
        RealTimeChords chords (*openEditor.processor);
        OpenEditor::runFor (1.0);
        Measurement measurement (openEditor, &chords);
        OpenEditor::runFor (measuredSeconds);
        measurement.report (state);
    }
}

// From the last note-off on: the release, the effects' tails and the meters' fall, with the audio
// thread still running as a host's does. frames_last5s are the frames of the last five seconds.
void editorCostAfterNotes (benchmark::State& state)
{
    if (skippedWithoutDisplay (state))
        return;
    for (auto _ : state)
    {
        OpenEditor openEditor (static_cast<wrenfield::gui::Page> (state.range (0)));
        if (! settle (openEditor, state))
            return;
        RealTimeChords chords (*openEditor.processor);
        OpenEditor::runFor (2.0);
        chords.stopPlaying();
        while (! chords.lastNoteReleased())
            OpenEditor::runFor (0.01);

        Measurement measurement (openEditor, &chords);
        OpenEditor::runFor (afterNotesSeconds - lastSeconds);
        const int framesBeforeLast = openEditor.window->framesPainted;
        OpenEditor::runFor (lastSeconds);
        measurement.report (state);
        state.counters["frames_last5s"] = openEditor.window->framesPainted - framesBeforeLast;
    }
}

// The floor beneath every case: an empty component of the editor's size in the same window, with
// the same message loop. What the framework's own timers and window cost this machine.
void emptyWindowCostIdle (benchmark::State& state)
{
    if (skippedWithoutDisplay (state))
        return;
    for (auto _ : state)
    {
        initialiseGui();
        juce::Component empty;
        empty.setSize (1536, 900);
        HostWindow window (empty);
        window.addToDesktop (0);
        window.setVisible (true);
        OpenEditor::runFor (2.0);

        const auto startFrames = window.framesPainted;
        const auto startCpu = processCpuSeconds();
        const auto startWall = juce::Time::getMillisecondCounterHiRes();
        OpenEditor::runFor (measuredSeconds);
        const double wall = (juce::Time::getMillisecondCounterHiRes() - startWall) * 0.001;
        state.counters["cpu_pct"] = 100.0 * (processCpuSeconds() - startCpu) / wall;
        state.counters["frames"] = window.framesPainted - startFrames;
    }
}
BENCHMARK (emptyWindowCostIdle)->Iterations (1)->Repetitions (3)->Unit (benchmark::kSecond);

// Page 0 MAIN, 1 MODULATION, 2 FX, 3 SETTINGS. One iteration is one whole measurement; read the
// medians of the three repetitions.
void pageCases (benchmark::internal::Benchmark* b)
{
    b->ArgName ("page")->DenseRange (0, 3)->Iterations (1)->Repetitions (3)->Unit (benchmark::kSecond);
}

BENCHMARK (editorCostIdle)->Apply (pageCases);
BENCHMARK (editorCostPlaying)->Apply (pageCases);
BENCHMARK (editorCostAfterNotes)->Apply (pageCases);
} // namespace
