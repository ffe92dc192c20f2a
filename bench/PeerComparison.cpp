// How many instances a machine carries: renders the same MIDI through the built Wrenfield.vst3 and
// through a peer instrument (Debian's synthv1 LV2 plug-in), both loaded by this one host on the
// framework's own VST3 and LV2 hosting, and prints the CPU each spends in processBlock.

#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <iterator>
#include <memory>
#include <vector>

namespace wrenfield::peer
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 256;
constexpr double blockBudgetMicros = 1.0e6 * blockSize / sampleRate;
constexpr double defaultSeconds = 60.0;
constexpr int warmUpBlocks = 48; // a quarter second of silence, untimed, before each run

constexpr const char* peerName = "synthv1";
constexpr const char* peerUri = "http://synthv1.sourceforge.net/lv2";

//==============================================================================
// The MIDI both instruments play.

// 8-note chords over four octaves at velocity 100: a new one every 250 ms, each held 200 ms, the
// roots walking a short progression so the voice allocators see changing notes.
juce::MidiBuffer makeChordSequence (int numSamples)
{
    constexpr int intervals[] = { -24, -12, -5, 0, 4, 7, 12, 19 };
    constexpr int roots[] = { 60, 57, 53, 55 };
    const int chordStride = juce::roundToInt (sampleRate * 0.25);
    const int chordLength = juce::roundToInt (sampleRate * 0.2);

    juce::MidiBuffer midi;
    for (int chord = 0, start = 0; start + chordLength < numSamples; ++chord, start += chordStride)
    {
        const int root = roots[chord % (int) std::size (roots)];
        for (const int interval : intervals)
        {
            midi.addEvent (juce::MidiMessage::noteOn (1, root + interval, (juce::uint8) 100), start);
            midi.addEvent (juce::MidiMessage::noteOff (1, root + interval), start + chordLength);
        }
    }
    return midi;
}

// 16 notes struck at the start and held to the end.
juce::MidiBuffer makeHeldCluster()
{
    juce::MidiBuffer midi;
    for (int note = 0; note < 16; ++note)
        midi.addEvent (juce::MidiMessage::noteOn (1, 36 + note * 3, (juce::uint8) 100), 0);
    return midi;
}

// Cut up ahead of time so that no MIDI copying falls inside the timed calls.
std::vector<juce::MidiBuffer> splitIntoBlocks (const juce::MidiBuffer& midi, int numBlocks)
{
    std::vector<juce::MidiBuffer> blocks ((size_t) numBlocks);
    for (const auto event : midi)
    {
        const int block = event.samplePosition / blockSize;
        if (block < numBlocks)
            blocks[(size_t) block].addEvent (event.getMessage(), event.samplePosition - block * blockSize);
    }
    return blocks;
}

//==============================================================================
// Loading the two instruments and setting their parameters.

struct Setting
{
    const char* id;        // the instrument's own parameter id
    float normalisedValue; // what the host sends
};

struct Instrument
{
    const char* name;
    std::unique_ptr<juce::AudioPluginInstance> (*load) (juce::String& error);
    juce::String (*hostParameterId) (const char* id);
};

std::unique_ptr<juce::AudioPluginInstance> createFirstType (juce::AudioPluginFormat& format,
                                                            const juce::String& fileOrIdentifier,
                                                            juce::String& error)
{
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile (types, fileOrIdentifier);
    if (types.isEmpty())
    {
        error = format.getName() + " finds no plug-in at " + fileOrIdentifier;
        return {};
    }
    return format.createInstanceFromDescription (*types[0], sampleRate, blockSize, error);
}

std::unique_ptr<juce::AudioPluginInstance> loadWrenfield (juce::String& error)
{
    juce::VST3PluginFormat format;
    return createFirstType (format, WRENFIELD_VST3_BUNDLE, error);
}

std::unique_ptr<juce::AudioPluginInstance> loadPeer (juce::String& error)
{
    juce::LV2PluginFormat format;
    auto plugin = createFirstType (format, peerUri, error);
    if (plugin == nullptr)
        error += " (scripts/install-peer installs it)";
    return plugin;
}

// The VST3 wrapper publishes each of our string ids as its hash.
juce::String wrenfieldParameterId (const char* id)
{
    return juce::String (static_cast<juce::uint32> (juce::String (id).hashCode()) & 0x7fffffffu);
}

// The LV2 host publishes each control port under its symbol.
juce::String peerParameterId (const char* id) { return juce::String ("sym:") + id; }

const Instrument wrenfieldInstrument { "Wrenfield", loadWrenfield, wrenfieldParameterId };
const Instrument peerInstrument { peerName, loadPeer, peerParameterId };

juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance& plugin, const juce::String& hostId)
{
    for (auto* parameter : plugin.getParameters())
        if (auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (parameter))
            if (hosted->getParameterID() == hostId)
                return parameter;
    return nullptr;
}

// Returns false (and says why) when a parameter is missing or does not take the value; otherwise
// lists the settings as the instrument itself shows them.
bool applySettings (const Instrument& instrument, juce::AudioPluginInstance& plugin,
                    const std::vector<Setting>& settings, juce::StringArray& shown, juce::String& error)
{
    for (const auto& setting : settings)
    {
        auto* parameter = findParameter (plugin, instrument.hostParameterId (setting.id));
        if (parameter == nullptr)
        {
            error = juce::String (instrument.name) + " has no parameter " + setting.id;
            return false;
        }
        parameter->setValue (setting.normalisedValue);
        if (std::abs (parameter->getValue() - setting.normalisedValue) > 1.0e-4f)
        {
            error = juce::String (instrument.name) + " did not take " + setting.id + " = "
                    + juce::String (setting.normalisedValue);
            return false;
        }
        shown.add (parameter->getName (64) + " " + parameter->getCurrentValueAsText());
    }
    return true;
}

//==============================================================================
// Rendering and timing.

struct RunResult
{
    std::vector<double> blockMicros; // steady clock per processBlock call
    double cpuSeconds = 0.0;         // this thread's CPU time inside the processBlock calls
    double audioSeconds = 0.0;
    juce::int64 nonFiniteSamples = 0;
    double rms = 0.0;                // both channels, the whole run
    juce::StringArray settings;      // as the instrument showed them once applied

    double cpuMillisPerAudioSecond() const { return 1000.0 * cpuSeconds / audioSeconds; }
};

double threadCpuSeconds()
{
    timespec now {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
    return (double) now.tv_sec + 1.0e-9 * (double) now.tv_nsec;
}

// What the clock reads around one processBlock call cost by themselves, in seconds of CPU time.
double measureClockOverhead()
{
    constexpr int calls = 10000;
    double total = 0.0;
    for (int i = 0; i < calls; ++i)
    {
        const double cpuStart = threadCpuSeconds();
        const auto start = std::chrono::steady_clock::now();
        const auto end = std::chrono::steady_clock::now();
        total += threadCpuSeconds() - cpuStart;
        juce::ignoreUnused (start, end);
    }
    return total / calls;
}

RunResult render (juce::AudioPluginInstance& plugin, std::vector<juce::MidiBuffer> midiBlocks)
{
    const int numChannels = std::max ({ 2, plugin.getTotalNumInputChannels(), plugin.getTotalNumOutputChannels() });
    juce::AudioBuffer<float> buffer (numChannels, blockSize);

    RunResult result;
    result.blockMicros.reserve (midiBlocks.size());
    double sumOfSquares = 0.0;

    // A DAW's audio thread flushes denormals for every plug-in it hosts.
    const juce::ScopedNoDenormals noDenormals;

    for (int block = 0; block < warmUpBlocks; ++block)
    {
        juce::MidiBuffer noMidi;
        buffer.clear();
        plugin.processBlock (buffer, noMidi);
    }

    for (auto& midi : midiBlocks)
    {
        buffer.clear(); // the peer has an audio input, which gets silence

        const double cpuStart = threadCpuSeconds();
        const auto start = std::chrono::steady_clock::now();
        plugin.processBlock (buffer, midi);
        const auto end = std::chrono::steady_clock::now();
        result.cpuSeconds += threadCpuSeconds() - cpuStart;
        result.blockMicros.push_back (std::chrono::duration<double, std::micro> (end - start).count());

        for (int channel = 0; channel < 2; ++channel)
        {
            const float* samples = buffer.getReadPointer (channel);
            for (int i = 0; i < blockSize; ++i)
            {
                if (std::isfinite (samples[i]))
                    sumOfSquares += (double) samples[i] * (double) samples[i];
                else
                    ++result.nonFiniteSamples;
            }
        }
    }

    const double numSamples = (double) midiBlocks.size() * blockSize;
    result.audioSeconds = numSamples / sampleRate;
    result.rms = std::sqrt (sumOfSquares / (2.0 * numSamples));
    return result;
}

// A fresh instance per run: no tails, voices or parameter ramps carried over.
bool runOnce (const Instrument& instrument, const std::vector<Setting>& settings, const juce::MidiBuffer& midi,
              int numBlocks, RunResult& result, juce::String& error)
{
    auto plugin = instrument.load (error);
    if (plugin == nullptr)
    {
        error = juce::String (instrument.name) + " did not load: " + error;
        return false;
    }

    plugin->enableAllBuses();
    plugin->setNonRealtime (true);
    plugin->prepareToPlay (sampleRate, blockSize);
    // The LV2 host rebuilds its instance in prepareToPlay and restores the port values it held
    // before, so the flag and every setting go in afterwards.
    plugin->setNonRealtime (true);
    juce::StringArray shown;
    if (! applySettings (instrument, *plugin, settings, shown, error))
        return false;

    result = render (*plugin, splitIntoBlocks (midi, numBlocks));
    result.settings = std::move (shown);
    plugin->releaseResources();
    return true;
}

//==============================================================================
// Reporting.

struct BlockStats
{
    double medianMicros, p99Micros, maxMicros;
};

BlockStats getBlockStats (std::vector<double> micros)
{
    std::sort (micros.begin(), micros.end());
    const auto at = [&micros] (double quantile)
    {
        const auto index = (size_t) std::ceil (quantile * (double) micros.size());
        return micros[std::min (micros.size() - 1, index > 0 ? index - 1 : 0)];
    };
    return { at (0.5), at (0.99), micros.back() };
}

juce::String withBudget (double micros)
{
    return juce::String (micros, 1) + " (" + juce::String (100.0 * micros / blockBudgetMicros, 2) + "%)";
}

juce::String toDecibels (double rms)
{
    return rms > 0.0 ? juce::String (20.0 * std::log10 (rms), 1) : juce::String ("-inf");
}

void printRow (const char* workload, const char* instrument, const RunResult& result)
{
    const auto stats = getBlockStats (result.blockMicros);
    std::printf ("%-22s %-10s %18s %18s %18s %10.3f %10lld %9s\n", workload, instrument,
                 withBudget (stats.medianMicros).toRawUTF8(), withBudget (stats.p99Micros).toRawUTF8(),
                 withBudget (stats.maxMicros).toRawUTF8(), result.cpuMillisPerAudioSecond(),
                 (long long) result.nonFiniteSamples, toDecibels (result.rms).toRawUTF8());
}

// Below this the instrument played nothing audible: figures measured on it say little.
bool isSilent (const RunResult& result) { return result.rms < 1.0e-6; }

//==============================================================================

struct Workload
{
    const char* name;
    std::vector<Setting> wrenfieldSettings;
    std::vector<Setting> peerSettings;
};

struct Options
{
    double seconds = defaultSeconds;
    int runs = 1;
};

bool parseOptions (const juce::StringArray& args, Options& options)
{
    for (int i = 0; i < args.size(); ++i)
    {
        const bool hasValue = i + 1 < args.size();
        if (args[i] == "--seconds" && hasValue)
            options.seconds = args[++i].getDoubleValue();
        else if (args[i] == "--runs" && hasValue)
            options.runs = args[++i].getIntValue();
        else
            return false;
    }
    return options.seconds > 0.0 && options.seconds <= 3600.0 && options.runs >= 1 && options.runs <= 100;
}

// Each instrument's figures come from its run with the least CPU time: on a shared machine the
// other runs measure the neighbours as well.
bool measure (const Instrument& instrument, const std::vector<Setting>& settings, const juce::MidiBuffer& midi,
              int numBlocks, int runs, RunResult& best, juce::String& error)
{
    for (int run = 0; run < runs; ++run)
    {
        RunResult result;
        if (! runOnce (instrument, settings, midi, numBlocks, result, error))
            return false;
        if (run == 0 || result.cpuSeconds < best.cpuSeconds)
            best = std::move (result);
    }
    return true;
}

int run (const Options& options)
{
    const int numBlocks = juce::roundToInt (options.seconds * sampleRate / blockSize);

    // Wrenfield's units are bypassed by switches and mix at their defaults when on; the peer's
    // are on whenever their wet level is above 0 (flanger and phaser stay off: Wrenfield has none).
    const std::vector<Workload> workloads {
        { "effects off",
          { { "chorusBypass", 1.0f }, { "delayBypass", 1.0f }, { "reverbBypass", 1.0f } },
          { { "CHO1_WET", 0.0f }, { "FLA1_WET", 0.0f }, { "PHA1_WET", 0.0f }, { "DEL1_WET", 0.0f },
            { "REV1_WET", 0.0f } } },
        { "chorus+delay+reverb",
          { { "chorusBypass", 0.0f }, { "delayBypass", 0.0f }, { "reverbBypass", 0.0f } },
          { { "CHO1_WET", 0.5f }, { "FLA1_WET", 0.0f }, { "PHA1_WET", 0.0f }, { "DEL1_WET", 0.5f },
            { "REV1_WET", 0.5f } } },
    };

    // unisonVoices 4 and ampSustain 1 are the tops of their ranges.
    const std::vector<Setting> heavySettings { { "unisonVoices", 1.0f }, { "ampSustain", 1.0f },
                                               { "chorusBypass", 0.0f }, { "delayBypass", 0.0f },
                                               { "reverbBypass", 0.0f } };

    std::printf ("Wrenfield beside %s: %.0f s of audio at %.0f Hz in %d-sample blocks (budget %.1f us a block), "
                 "offline, best of %d run(s)\n",
                 peerName, options.seconds, sampleRate, blockSize, blockBudgetMicros, options.runs);
    std::printf ("Wrenfield: %s\n%s: %s\n\n", WRENFIELD_VST3_BUNDLE, peerName, peerUri);

    const auto chords = makeChordSequence (numBlocks * blockSize);
    juce::String error;
    std::vector<std::pair<RunResult, RunResult>> results;
    bool anySilent = false;

    std::printf ("%-22s %-10s %18s %18s %18s %10s %10s %9s\n", "workload", "instrument", "median us (budget)",
                 "p99 us (budget)", "max us (budget)", "CPU ms/s", "non-finite", "RMS dBFS");
    for (const auto& workload : workloads)
    {
        RunResult ours, theirs;
        if (! measure (wrenfieldInstrument, workload.wrenfieldSettings, chords, numBlocks, options.runs, ours, error)
            || ! measure (peerInstrument, workload.peerSettings, chords, numBlocks, options.runs, theirs, error))
        {
            std::fprintf (stderr, "%s\n", error.toRawUTF8());
            return 1;
        }
        printRow (workload.name, wrenfieldInstrument.name, ours);
        printRow ("", peerInstrument.name, theirs);
        anySilent = anySilent || isSilent (ours) || isSilent (theirs);
        results.emplace_back (std::move (ours), std::move (theirs));
    }

    std::printf ("(The clock reads around each call add about %.3f CPU ms/s to every figure above.)\n",
                 1000.0 * measureClockOverhead() * sampleRate / blockSize);

    std::printf ("\nCPU ratio Wrenfield/%s (at most 1.0 is the goal with effects on):\n", peerName);
    for (size_t i = 0; i < workloads.size(); ++i)
        std::printf ("  %-22s %.3f\n", workloads[i].name,
                     results[i].first.cpuSeconds / results[i].second.cpuSeconds);

    RunResult heavy;
    if (! measure (wrenfieldInstrument, heavySettings, makeHeldCluster(), numBlocks, options.runs, heavy, error))
    {
        std::fprintf (stderr, "%s\n", error.toRawUTF8());
        return 1;
    }
    const auto heavyStats = getBlockStats (heavy.blockMicros);
    std::printf ("\nWrenfield heavy case: 16 held voices x 4 unison copies, chorus+delay+reverb "
                 "(at least 25x real time is the goal)\n");
    std::printf ("%-18s %-18s %-18s %10s %14s %14s %10s %9s\n", "median us", "p99 us", "max us", "CPU ms/s",
                 "x real time", "x at p99 block", "non-finite", "RMS dBFS");
    std::printf ("%-18s %-18s %-18s %10.3f %14.1f %14.1f %10lld %9s\n",
                 withBudget (heavyStats.medianMicros).toRawUTF8(), withBudget (heavyStats.p99Micros).toRawUTF8(),
                 withBudget (heavyStats.maxMicros).toRawUTF8(), heavy.cpuMillisPerAudioSecond(),
                 heavy.audioSeconds / heavy.cpuSeconds, blockBudgetMicros / heavyStats.p99Micros,
                 (long long) heavy.nonFiniteSamples, toDecibels (heavy.rms).toRawUTF8());
    anySilent = anySilent || isSilent (heavy);

    std::printf ("\nSettings, as each instrument showed them once applied (the rest at its defaults):\n");
    for (size_t i = 0; i < workloads.size(); ++i)
    {
        std::printf ("  %-22s %-10s %s\n", workloads[i].name, wrenfieldInstrument.name,
                     results[i].first.settings.joinIntoString (", ").toRawUTF8());
        std::printf ("  %-22s %-10s %s\n", "", peerInstrument.name,
                     results[i].second.settings.joinIntoString (", ").toRawUTF8());
    }
    std::printf ("  %-22s %-10s %s\n", "heavy case", wrenfieldInstrument.name,
                 heavy.settings.joinIntoString (", ").toRawUTF8());

    if (anySilent)
        std::printf ("\nNOTE: at least one run above produced silence (RMS below -120 dBFS); its timings "
                     "do not describe a sounding instrument.\n");
    return 0;
}
} // namespace wrenfield::peer

int main (int argc, char** argv)
{
    wrenfield::peer::Options options;
    if (! wrenfield::peer::parseOptions (juce::StringArray (argv + 1, argc - 1), options))
    {
        std::fprintf (stderr, "usage: PeerComparison [--seconds S (default 60)] [--runs N (default 1)]\n");
        return 2;
    }

    // The peer links Qt, which wants a display unless told otherwise; it never shows a window here.
    setenv ("QT_QPA_PLATFORM", "offscreen", 0);

    const juce::ScopedJuceInitialiser_GUI juceInitialiser;
    return wrenfield::peer::run (options);
}
