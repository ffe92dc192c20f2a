// A long, hostile performance through the loaded plug-in, driven as a DAW drives it: notes far past
// the voice count, the panic controllers, automation of every parameter with values no host should
// send, block sizes from 1 to 4096 that change every block, and sample-rate changes between
// prepares. No block may allocate, and the output must stay finite and bounded.

#include "tests/host/HostAllocationCounter.h"
#include "tests/host/PluginHostFixture.h"
#include "tests/support/TestPlayHead.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace
{
constexpr std::uint32_t performanceSeed = 0x57e2f1e1u;

// What "bounded" means here. One voice gives at most 0.08 (full velocity) x 3 (the filter's gain at
// full resonance) x (5.3 + 3.8) (both oscillators as four unison copies panned to one side, click and
// noise at 0 dB, and the filter's tanh-limited feedback) = 2.2, twice that while a stolen voice
// fades out, so sixteen voices in perfect alignment could reach 70; the rack's units are filters
// and delays with feedback below one, and the output gain adds at most 6 dB. Real performances stay
// near 0 dBFS (this one peaks around +2 dBFS; the test records the peak). 64 (+36 dBFS) is thus far
// above anything that can be played and far below where an unstable filter, feedback path or ramp
// ends up within a few blocks; non-finite samples are caught on their own.
constexpr float outputBound = 64.0f;

struct Session
{
    double sampleRate;
    int maxBlockSize;
    double seconds;
};

// Rates and block limits a DAW may switch between; each session is a release and a new prepare.
const Session sessions[] = {
    { 44100.0, 512, 8.0 },
    { 22050.0, 4096, 8.0 },
    { 192000.0, 4096, 4.0 },
    { 48000.0, 1, 0.25 },
    { 96000.0, 1024, 6.0 },
    { 44100.0, 4096, 8.0 },
    { 48000.0, 64, 6.0 },
};

constexpr float infinity = std::numeric_limits<float>::infinity();

// Raw normalised values a broken host or a damaged automation lane can deliver.
const float hostileValues[] = {
    std::numeric_limits<float>::quiet_NaN(), infinity, -infinity, -1.0f, 2.0f, 1.0e30f, -1.0e30f, 1.0e-40f, -0.0f,
};

// Plays notes, clusters past the voice count, the panic controllers and events the instrument
// ignores, and moves the tempo, all from one seeded generator.
class Performer
{
public:
    // The framework's plug-in side keeps room for about 220 events a block; hosts send far fewer.
    static constexpr int maxEventsPerBlock = 64;

    explicit Performer (std::uint32_t seed) : random (seed) {}

    // As many events as any block may carry: a chord of every voice and more, then a panic.
    void fillWarmUpBlock (juce::MidiBuffer& midi, int numSamples)
    {
        midi.clear();
        for (int i = 0; i < maxEventsPerBlock - 1; ++i)
            noteOn (midi, uniform (0, numSamples - 1), 24 + i);
        midi.addEvent (juce::MidiMessage::allSoundOff (1), numSamples - 1);
        held.clear();
    }

    void fillBlock (juce::MidiBuffer& midi, int numSamples)
    {
        midi.clear();
        const auto at = [&] { return uniform (0, numSamples - 1); };

        if (chance (0.15))
            for (int i = uniform (1, 4); i > 0; --i)
                noteOn (midi, at(), uniform (0, 127));

        if (chance (0.03))
        {
            // A cluster far past sixteen voices, all at one instant.
            const int position = at();
            for (int i = uniform (17, 40); i > 0; --i)
                noteOn (midi, position, uniform (24, 108));
        }

        if (! held.empty() && chance (0.2))
            for (int i = uniform (1, 6); i > 0 && ! held.empty(); --i)
            {
                const auto index = (std::size_t) uniform (0, (int) held.size() - 1);
                midi.addEvent (juce::MidiMessage::noteOff (held[index].channel, held[index].note), at());
                held.erase (held.begin() + (std::ptrdiff_t) index);
            }

        if (chance (0.01))
        {
            midi.addEvent (juce::MidiMessage::allSoundOff (uniform (1, 16)), at());
            held.clear();
        }
        if (chance (0.01))
        {
            midi.addEvent (juce::MidiMessage::allNotesOff (uniform (1, 16)), at());
            held.clear();
        }

        if (chance (0.05))
        {
            const int channel = uniform (1, 16);
            switch (uniform (0, 5))
            {
                case 0: midi.addEvent (juce::MidiMessage::pitchWheel (channel, uniform (0, 16383)), at()); break;
                case 1: midi.addEvent (juce::MidiMessage::controllerEvent (channel, 64, uniform (0, 127)), at()); break;
                case 2: midi.addEvent (juce::MidiMessage::channelPressureChange (channel, uniform (0, 127)), at()); break;
                case 3: midi.addEvent (juce::MidiMessage::aftertouchChange (channel, uniform (0, 127), uniform (0, 127)), at()); break;
                case 4: midi.addEvent (juce::MidiMessage::programChange (channel, uniform (0, 127)), at()); break;
                default: midi.addEvent (juce::MidiMessage::noteOn (channel, uniform (0, 127), (juce::uint8) 0), at()); break;
            }
        }
    }

    // A tempo now and then, sometimes one no transport should report.
    void moveTempo (test::TestPlayHead& playHead)
    {
        if (! chance (0.02))
            return;
        const double tempos[] = { std::numeric_limits<double>::quiet_NaN(), 0.0, -120.0, 1.0e9, 400.0, 20.0 };
        playHead.setBpm (chance (0.5) ? tempos[uniform (0, 5)] : (double) uniform (40, 240));
    }

    int uniform (int low, int high) { return std::uniform_int_distribution<int> (low, high) (random); }
    float unit() { return std::uniform_real_distribution<float> (0.0f, 1.0f) (random); }
    bool chance (double probability) { return std::bernoulli_distribution (probability) (random); }

private:
    struct Held
    {
        int channel;
        int note;
    };

    void noteOn (juce::MidiBuffer& midi, int position, int note)
    {
        const int channel = uniform (1, 16);
        midi.addEvent (juce::MidiMessage::noteOn (channel, note, (juce::uint8) uniform (1, 127)), position);
        held.push_back ({ channel, note });
    }

    std::mt19937 random;
    std::vector<Held> held;
};

struct Findings
{
    int blocks = 0;
    long long samples = 0;
    int pluginAllocatingBlocks = 0;
    int hostAllocatingBlocks = 0;
    std::size_t warmUpHostAllocations = 0;
    std::string firstAllocation;
    int nonFiniteBlocks = 0;
    float peak = 0.0f;
    int hostileValuesSent = 0;
};

class RealTimeSafetyHostTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        plugin = host::loadWrenfield();
        ASSERT_NE (plugin, nullptr);
        if (host::canCountAllocations())
        {
            ASSERT_TRUE (host::attributeAllocationsTo (pluginModule));
        }
    }

    static constexpr const char* pluginModule = "Wrenfield.so";
    std::unique_ptr<juce::AudioPluginInstance> plugin;
};

// The counting must reach into the loaded module, or every other check here would pass blind.
TEST_F (RealTimeSafetyHostTest, TheWatchSeesThePlugInsOwnAllocations)
{
    if (! host::canCountAllocations())
        GTEST_SKIP() << "a sanitizer owns the allocation functions";

    juce::MemoryBlock state;
    state.ensureSize (1 << 20);
    host::AllocationWatch watch;
    plugin->getStateInformation (state);
    watch.stop();

    EXPECT_GT (watch.getCount(), 0u);
    EXPECT_GT (watch.getCountFromAttributedModule(), 0u) << watch.describe();
}

TEST_F (RealTimeSafetyHostTest, AHostilePerformanceNeverAllocatesAndStaysFiniteAndBounded)
{
    SCOPED_TRACE ("performance seed " + std::to_string (performanceSeed));

    std::vector<juce::AudioProcessorParameter*> automatable;
    for (auto* parameter : plugin->getParameters())
        if (parameter->isAutomatable())
            automatable.push_back (parameter);
    ASSERT_EQ (automatable.size(), 63u);   // ours and the wrapper's Bypass
    auto* bypass = host::findBypass (*plugin);
    ASSERT_NE (bypass, nullptr);

    test::TestPlayHead playHead;
    playHead.setBpm (120.0);
    plugin->setPlayHead (&playHead);

    Performer performer (performanceSeed);
    Findings findings;
    juce::AudioBuffer<float> storage (2, 4096);
    juce::MidiBuffer midi;
    midi.ensureSize (8192);
    int bypassRestoreBlock = -1;
    const auto started = juce::Time::getMillisecondCounterHiRes();

    const auto process = [&] (int numSamples, bool warmUp, double sampleRate)
    {
        juce::AudioBuffer<float> buffer (storage.getArrayOfWritePointers(), 2, numSamples);

        host::AllocationWatch watch;
        plugin->processBlock (buffer, midi);
        watch.stop();

        const auto fromPlugin = watch.getCountFromAttributedModule();
        const auto fromHost = watch.getCount() - fromPlugin;
        findings.pluginAllocatingBlocks += fromPlugin > 0 ? 1 : 0;
        findings.hostAllocatingBlocks += fromHost > 0 && ! warmUp ? 1 : 0;
        findings.warmUpHostAllocations += warmUp ? fromHost : 0;
        if ((fromPlugin > 0 || (fromHost > 0 && ! warmUp)) && findings.firstAllocation.empty())
            findings.firstAllocation = "block " + std::to_string (findings.blocks) + " at "
                                       + std::to_string ((int) sampleRate) + " Hz, " + std::to_string (numSamples)
                                       + " samples:\n" + watch.describe();

        bool finite = true;
        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < numSamples; ++i)
            {
                const float sample = buffer.getSample (channel, i);
                finite = finite && std::isfinite (sample);
                findings.peak = std::max (findings.peak, std::abs (sample));
            }
        findings.nonFiniteBlocks += finite ? 0 : 1;
        ++findings.blocks;
        findings.samples += numSamples;
    };

    for (const auto& session : sessions)
    {
        plugin->releaseResources();
        plugin->prepareToPlay (session.sampleRate, session.maxBlockSize);

        // The host's own VST3 glue sizes its containers on first use: the channel pointers on the
        // first block, the event list and the parameter queues when a block carries more than any
        // before. One block with the most events and changes the performance ever sends lets it do
        // that; the plug-in itself must not allocate even here.
        for (auto* parameter : automatable)
            if (parameter != bypass)
                parameter->setValue (performer.unit());
        bypass->setValue (0.0f);
        performer.fillWarmUpBlock (midi, session.maxBlockSize);
        process (session.maxBlockSize, true, session.sampleRate);

        const auto sessionSamples = (long long) (session.sampleRate * session.seconds);
        for (long long done = 0; done < sessionSamples;)
        {
            const int numSamples = performer.chance (0.2) ? session.maxBlockSize
                                   : performer.chance (0.1) ? 1
                                                            : performer.uniform (1, session.maxBlockSize);

            // Every parameter in turn meets every hostile value; a few others move as automation does.
            const int block = findings.blocks;
            const auto swept = (std::size_t) block % automatable.size();
            const auto hostile = hostileValues[((std::size_t) block / automatable.size()) % std::size (hostileValues)];
            automatable[swept]->setValue (hostile);
            ++findings.hostileValuesSent;
            for (int i = performer.uniform (0, 3); i > 0; --i)
                automatable[(std::size_t) performer.uniform (0, (int) automatable.size() - 1)]->setValue (performer.unit());

            // Bypass is a parameter too, but a performance spent bypassed would test little.
            if (automatable[swept] == bypass)
                bypassRestoreBlock = block + 4;
            if (block == bypassRestoreBlock)
                bypass->setValue (0.0f);

            performer.moveTempo (playHead);
            performer.fillBlock (midi, numSamples);
            ASSERT_LE (midi.getNumEvents(), Performer::maxEventsPerBlock);
            process (numSamples, false, session.sampleRate);
            done += numSamples;
        }
    }
    plugin->releaseResources();
    plugin->setPlayHead (nullptr);

    const auto seconds = (juce::Time::getMillisecondCounterHiRes() - started) / 1000.0;
    RecordProperty ("blocks", findings.blocks);
    RecordProperty ("samples", std::to_string (findings.samples));
    RecordProperty ("warmUpHostAllocations", std::to_string (findings.warmUpHostAllocations));
    RecordProperty ("peak", std::to_string (findings.peak));
    RecordProperty ("peakDbfs", std::to_string (juce::Decibels::gainToDecibels ((double) findings.peak, -200.0)));
    RecordProperty ("hostileValues", findings.hostileValuesSent);
    RecordProperty ("seconds", std::to_string (seconds));

    if (host::canCountAllocations())
    {
        EXPECT_EQ (findings.pluginAllocatingBlocks, 0) << findings.firstAllocation;
        EXPECT_EQ (findings.hostAllocatingBlocks, 0) << findings.firstAllocation;
    }
    EXPECT_EQ (findings.nonFiniteBlocks, 0);
    EXPECT_LT (findings.peak, outputBound);
    EXPECT_GT (findings.peak, 0.01f) << "the performance should have been audible";
    EXPECT_GE (findings.hostileValuesSent, (int) (automatable.size() * std::size (hostileValues)))
        << "every parameter should have met every hostile value";
}
} // namespace
