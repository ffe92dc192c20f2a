/*
 * Checks the processor as a host drives it: its plugin shape and accepted bus layouts, harmless
 * empty blocks, how host tempo is taken, state blobs that round-trip or leave everything as it
 * was, bypass that silences yet keeps voices and releases, processing without allocation, and the
 * default sound's pitch, decay and output gain ramp. Processors come from test::makeProcessor and
 * are driven block by block with test::renderBlock or processBlock directly. Many tests play two
 * processors side by side, identical but for one step, so any difference in samples comes from
 * that step alone.
 */
#include "plugin/WrenfieldAudioProcessor.h"
#include "engine/ParameterValues.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/ProcessorHarness.h"
#include "tests/support/Spectrum.h"
#include "tests/support/TestPlayHead.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using namespace wrenfield;

juce::MemoryBlock stateOf (WrenfieldAudioProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return block;
}

TEST (WrenfieldAudioProcessorTest, PluginShape)
{
    const auto processor = test::makeProcessor();
    EXPECT_EQ (processor->getName(), "Wrenfield");
    EXPECT_TRUE (processor->acceptsMidi());
    EXPECT_FALSE (processor->producesMidi());
    EXPECT_FALSE (processor->isMidiEffect());
    EXPECT_DOUBLE_EQ (processor->getTailLengthSeconds(), 120.0);
    EXPECT_EQ (processor->getNumPrograms(), 1);
    EXPECT_EQ (processor->getCurrentProgram(), 0);
    EXPECT_TRUE (processor->hasEditor());
    // No input bus and exactly one output bus, so a layout with any input bus is expected to be
    // refused below.
    EXPECT_EQ (processor->getBusCount (true), 0);
    ASSERT_EQ (processor->getBusCount (false), 1);
    EXPECT_EQ (processor->getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (processor->getMainBusNumOutputChannels(), 2);
}

TEST (WrenfieldAudioProcessorTest, BusLayouts)
{
    const auto processor = test::makeProcessor();
    using Set = juce::AudioChannelSet;
    struct LayoutCase { Set input; Set output; bool accepted; };
    const LayoutCase cases[] = {
        { Set::disabled(), Set::stereo(), true },
        { Set::stereo(), Set::stereo(), false },
        { Set::disabled(), Set::mono(), false },
        { Set::disabled(), Set::create5point1(), false },
        { Set::mono(), Set::stereo(), false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.input.getDescription() + " -> " + c.output.getDescription());
        juce::AudioProcessor::BusesLayout layout;
        // A disabled input adds no input bus at all, so the first row is a layout with zero input
        // buses.
        if (! c.input.isDisabled())
            layout.inputBuses.add (c.input);
        layout.outputBuses.add (c.output);
        EXPECT_EQ (processor->checkBusesLayoutSupported (layout), c.accepted);
    }
}

TEST (WrenfieldAudioProcessorTest, BlocksOfZeroSamplesAndZeroChannelsAreHarmless)
{
    const auto processor = test::makeProcessor();
    // Zero samples with zero, one and two channels, then zero channels with 64 samples; the meter
    // must report no peak in each.
    for (const int channels : { 0, 1, 2 })
    {
        juce::AudioBuffer<float> empty (channels, 0);
        juce::MidiBuffer midi;
        processor->processBlock (empty, midi);
        EXPECT_EQ (processor->consumeOutputPeaks(), std::make_pair (0.0f, 0.0f));
    }

    juce::AudioBuffer<float> noChannels (0, 64);
    juce::MidiBuffer midi;
    processor->processBlock (noChannels, midi);
    EXPECT_EQ (processor->consumeOutputPeaks(), std::make_pair (0.0f, 0.0f));
}

TEST (WrenfieldAudioProcessorTest, HostTempoIsTakenOnlyInsideItsRange)
{
    const auto processor = test::makeProcessor();
    test::TestPlayHead playHead;
    processor->setPlayHead (&playHead);

    struct TempoCase { double reported; double expected; };
    // Traced in order: 90 is taken; 19.9 lies below range and leaves 90; 20 is taken; 401 leaves
    // 20; 400 is taken; NaN leaves 400. A rejected tempo keeps the last accepted one rather than
    // falling back.
    const TempoCase cases[] = { { 90.0, 90.0 }, { 19.9, 90.0 }, { 20.0, 20.0 }, { 401.0, 20.0 },
                                { 400.0, 400.0 }, { std::numeric_limits<double>::quiet_NaN(), 400.0 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.reported);
        playHead.setBpm (c.reported);
        test::renderBlock (*processor, 32);
        EXPECT_DOUBLE_EQ (processor->getHostBpm(), c.expected);
    }

    // A play head with no position keeps the last accepted tempo too.
    playHead.position.reset();
    test::renderBlock (*processor, 32);
    EXPECT_DOUBLE_EQ (processor->getHostBpm(), 400.0);

    processor->setPlayHead (nullptr);
    // With no play head, preparing again sets the tempo back to 120.
    processor->prepareToPlay (48000.0, 256);
    EXPECT_DOUBLE_EQ (processor->getHostBpm(), 120.0);
}

TEST (WrenfieldAudioProcessorTest, StateRoundTripsEveryParameter)
{
    const auto source = test::makeProcessor();
    auto& state = source->getValueTreeState();
    auto values = readParameterValues (state);
    values[toIndex (ParameterIndex::filterCutoff)] = 432.1f;
    values[toIndex (ParameterIndex::unisonVoices)] = 4.0f;
    values[toIndex (ParameterIndex::fxOrder)] = 5.0f;
    values[toIndex (ParameterIndex::chorusBypass)] = 0.0f;
    values[toIndex (ParameterIndex::reverbPreDelay)] = 0.1f;
    ASSERT_TRUE (applyParameterValues (state, values));
    // Read back after applying, so the comparison is against what the state holds, not against the
    // values asked for.
    const auto expected = readParameterValues (state);

    const auto blob = stateOf (*source);
    ASSERT_GT (blob.getSize(), 8u);
    // The blob opens with a four-byte little-endian header word; the corrupt-blob test builds its
    // own blobs around the same constant.
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (blob.getData()), 0x21324356u);

    const auto target = test::makeProcessor();
    target->setStateInformation (blob.getData(), (int) blob.getSize());
    EXPECT_EQ (readParameterValues (target->getValueTreeState()), expected);
}

TEST (WrenfieldAudioProcessorTest, CorruptStateBlobsChangeNothing)
{
    const auto processor = test::makeProcessor();
    test::setPlain (*processor, "filterCutoff", 777.0f);
    const auto before = readParameterValues (processor->getValueTreeState());
    const auto good = stateOf (*processor);

    // Writes the header word, a length field, the XML text and a terminating zero byte; the length
    // field is free, so a case can state any length.
    auto withMagic = [] (juce::uint32 magic, juce::uint32 length, const juce::String& xml)
    {
        juce::MemoryOutputStream out;
        out.writeInt ((int) magic);
        out.writeInt ((int) length);
        out << xml;
        out.writeByte (0);
        return out.getMemoryBlock();
    };

    // Right header, but a root element other than the processor's own.
    const auto otherRoot = withMagic (0x21324356, 60, R"(<OtherState><PARAM id="filterCutoff" value="100"/></OtherState>)");
    const auto notXml = withMagic (0x21324356, 12, "this is not");
    auto badMagic = good;
    // Flipping bits in the first byte breaks only the header word; the rest of the good blob stays
    // intact.
    static_cast<char*> (badMagic.getData())[0] ^= 0x55;
    const juce::MemoryBlock truncated (good.getData(), 20);
    // A length field far larger than the bytes that follow.
    const auto hugeLength = withMagic (0x21324356, 0xfffffff0, R"(<WrenfieldState><PARAM id="filterCutoff" value="100"/>)");

    struct BlobCase { const char* name; const void* data; int size; };
    const BlobCase cases[] = {
        { "null", nullptr, 100 },
        { "length 0", good.getData(), 0 },
        { "bad magic", badMagic.getData(), (int) badMagic.getSize() },
        { "truncated", truncated.getData(), (int) truncated.getSize() },
        { "not xml", notXml.getData(), (int) notXml.getSize() },
        { "wrong root", otherRoot.getData(), (int) otherRoot.getSize() },
        { "huge length field", hugeLength.getData(), (int) hugeLength.getSize() },
        { "eight bytes", good.getData(), 8 },
    };
    // Every row, from a null pointer to a header-only blob of eight bytes, must leave filterCutoff
    // at 777 and all other values as they were.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        processor->setStateInformation (c.data, c.size);
        EXPECT_EQ (readParameterValues (processor->getValueTreeState()), before);
    }
}

TEST (WrenfieldAudioProcessorTest, BypassedBlockIsSilentAndResetsTheMeter)
{
    const auto processor = test::makeProcessor();
    juce::AudioBuffer<float> buffer (2, 128);
    for (int channel = 0; channel < 2; ++channel)
        juce::FloatVectorOperations::fill (buffer.getWritePointer (channel), 0.5f, 128);
    juce::MidiBuffer midi;
    processor->processBlockBypassed (buffer, midi);
    EXPECT_EQ (buffer.getMagnitude (0, 128), 0.0f);
    EXPECT_EQ (processor->consumeOutputPeaks(), std::make_pair (0.0f, 0.0f));
}

TEST (WrenfieldAudioProcessorTest, ProcessBlockAllocatesNothing)
{
    const auto processor = test::makeProcessor (48000.0, 512);
    test::TestPlayHead playHead;
    playHead.setBpm (133.0);
    processor->setPlayHead (&playHead);

    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    midi.ensureSize (1024);
    processor->processBlock (buffer, midi);   // first block may settle lazily built state

    for (int i = 0; i < 8; ++i)
    {
        midi.clear();
        midi.addEvent (juce::MidiMessage::noteOn (1, 48 + i, (juce::uint8) 100), i * 10);
        midi.addEvent (juce::MidiMessage::noteOff (1, 40 + i), 300);
        // A new gain each block, so counted blocks also handle a gain change.
        test::setPlain (*processor, "outputGain", -10.0f + (float) i);

        // Counts only the processBlock call; the events were added outside it.
        const test::ScopedAllocationCounter counter;
        processor->processBlock (buffer, midi);
        EXPECT_EQ (counter.getCount(), 0u) << "block " << i;
    }
    processor->setPlayHead (nullptr);

    // Stealing, all-notes-off, all-sound-off and releases while bypassed allocate nothing either.
    midi.clear();
    // 24 note-ons over channels 1 to 3, three samples apart, then channel-wide offs and a single
    // release later in the same block.
    for (int i = 0; i < 24; ++i)
        midi.addEvent (juce::MidiMessage::noteOn (1 + i % 3, 40 + i, (juce::uint8) 90), i * 3);
    midi.addEvent (juce::MidiMessage::allNotesOff (2), 200);
    midi.addEvent (juce::MidiMessage::allSoundOff (3), 300);
    midi.addEvent (juce::MidiMessage::noteOff (1, 40), 400);
    {
        const test::ScopedAllocationCounter counter;
        processor->processBlock (buffer, midi);
        processor->processBlockBypassed (buffer, midi);
        EXPECT_EQ (counter.getCount(), 0u);
    }
}

juce::MidiBuffer cMajorChord()
{
    juce::MidiBuffer midi;
    for (const int note : { 60, 64, 67 })
        midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), 0);
    return midi;
}

double rmsOf (const juce::AudioBuffer<float>& buffer, int begin, int end)
{
    double sum = 0.0;
    for (int channel = 0; channel < 2; ++channel)
        for (int i = begin; i < end; ++i)
            sum += (double) buffer.getSample (channel, i) * buffer.getSample (channel, i);
    // Averages over both channels, 2 × (end − begin) samples; begin must be below end.
    return std::sqrt (sum / (2.0 * (end - begin)));
}

// The default sound, played the way a host plays it: an A4 that plucks and dies away.
TEST (WrenfieldAudioProcessorTest, DefaultSoundPlucksAtConcertPitch)
{
    const auto processor = test::makeProcessor (44100.0, 512);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 69, (juce::uint8) 100), 0);
    juce::AudioBuffer<float> output (2, 32768);
    for (int start = 0; start < 32768; start += 512)
    {
        auto block = test::renderBlock (*processor, 512, start == 0 ? midi : juce::MidiBuffer());
        for (int channel = 0; channel < 2; ++channel)
            output.copyFrom (channel, start, block, channel, 0, 512);
    }

    // The strongest line near the note, read between bins.
    const auto magnitudes = test::windowedMagnitudes (std::vector<float> (output.getReadPointer (0),
                                                                          output.getReadPointer (0) + 32768));
    // About 1.346 Hz per bin: the search runs from bin 222 (300 Hz) up to bin 445 (600 Hz), and
    // 440 Hz falls near bin 326.9.
    const double binHz = 44100.0 / 32768.0;
    std::size_t peak = (std::size_t) (300.0 / binHz);
    for (auto bin = peak; bin < (std::size_t) (600.0 / binHz); ++bin)
        peak = magnitudes[bin] > magnitudes[peak] ? bin : peak;
    const double a = magnitudes[peak - 1], b = magnitudes[peak], c = magnitudes[peak + 1];
    // Fits a parabola through the peak and its neighbours: the offset 0.5(a − c)/(a − 2b + c) is
    // zero when a equals c and moves towards the larger neighbour otherwise.
    const double fundamentalHz = ((double) peak + 0.5 * (a - c) / (a - 2.0 * b + c)) * binHz;
    EXPECT_NEAR (fundamentalHz, 440.0, 1.0);

    // Loudest at the start, falling window by window, silent once the decay has landed on the
    // zero sustain (320 ms after the 3 ms attack).
    const int window = 882;
    // Windows of 882 samples (20 ms); begin runs 0 to 10584 in 13 steps, the last comparing the
    // windows that end at 12348 (280 ms).
    for (int begin = 0; begin + 2 * window <= 12348; begin += window)
        EXPECT_GT (rmsOf (output, begin, begin + window), rmsOf (output, begin + window, begin + 2 * window)) << begin;
    // From sample 14500 (about 329 ms) to the end of the 32768 samples, output must be exactly
    // zero.
    EXPECT_EQ (output.getMagnitude (14500, 32768 - 14500), 0.0f);

    // Silence would read as −200 dB instead of minus infinity.
    const double peakDb = juce::Decibels::gainToDecibels ((double) output.getMagnitude (0, 32768), -200.0);
    RecordProperty ("fundamentalHz", juce::String (fundamentalHz, 3).toStdString());
    RecordProperty ("peakDbfs", juce::String (peakDb, 2).toStdString());
    EXPECT_GT (peakDb, -40.0);
    EXPECT_LT (peakDb, -6.0);
}

TEST (WrenfieldAudioProcessorTest, OutputGainChangeRampsLinearlyOver20Ms)
{
    // Two processors play the same chord; one of them is turned up from -3 dB to +3 dB.
    const auto play = [] (bool turnUp)
    {
        const auto processor = test::makeProcessor (44100.0, 2048);
        // Full sustain holds the chord steady, so the steady render is a fair reference for the
        // ratio below.
        test::setPlain (*processor, "ampSustain", 1.0f);
        test::renderBlock (*processor, 1024, cMajorChord());
        if (turnUp)
            test::setPlain (*processor, "outputGain", 3.0f);
        return test::renderBlock (*processor, 2048);
    };
    const auto steady = play (false);
    const auto turnedUp = play (true);

    // −3 dB and +3 dB as linear gains, 10^(−3/20) and 10^(3/20).
    const double from = std::pow (10.0, -0.15);
    const double to = std::pow (10.0, 0.15);
    constexpr int rampLength = 882; // floor (0.02 x 44100)
    const double step = (to - from) / rampLength;
    int compared = 0;
    for (int i = 0; i < 2048; ++i)
    {
        for (int channel = 0; channel < 2; ++channel)
        {
            const double reference = steady.getSample (channel, i);
            // Skips near-zero reference samples, where the ratio would be noisy.
            if (std::abs (reference) < 1.0e-3)
                continue;
            ++compared;
            // The ratio to the steady render is relative to its −3 dB gain; multiplying by from
            // gives the absolute gain.
            const double gain = turnedUp.getSample (channel, i) / reference * from;
            // Sample i is expected at from + step × (i + 1), reaching to at i = 881, and staying
            // there.
            if (i >= rampLength - 1)
                ASSERT_NEAR (gain, to, 1.0e-5) << i;
            else
                ASSERT_NEAR (gain, from + step * (i + 1), 1.0e-4) << i;
        }
    }
    // Guards against a render so quiet that almost nothing was compared.
    EXPECT_GT (compared, 3000);
}

TEST (WrenfieldAudioProcessorTest, BypassKeepsTheVoicesWhereTheyWere)
{
    const auto play = [] (bool bypassInBetween)
    {
        const auto processor = test::makeProcessor (48000.0, 512);
        // A moving pitch makes the output depend on where in time the voices stand, so a bypassed
        // block that advanced or reset them would show.
        test::setPlain (*processor, "lfoPitchAmount", 20.0f);
        test::renderBlock (*processor, 512, cMajorChord());
        if (bypassInBetween)
        {
            juce::AudioBuffer<float> bypassed (2, 512);
            juce::MidiBuffer none;
            processor->processBlockBypassed (bypassed, none);
        }
        return test::renderBlock (*processor, 512);
    };
    const auto continued = play (true);
    const auto straight = play (false);
    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < 512; ++i)
            ASSERT_EQ (continued.getSample (channel, i), straight.getSample (channel, i)) << i;
}

TEST (WrenfieldAudioProcessorTest, ReleasesSentWhileBypassedStillReachTheVoices)
{
    struct BypassCase { const char* name; juce::MidiMessage message; bool stillSounding; };
    const BypassCase cases[] = {
        { "nothing", juce::MidiMessage::controllerEvent (1, 1, 64), true },
        { "note-off", juce::MidiMessage::noteOff (1, 60), false },
        { "note-on at velocity 0", juce::MidiMessage::noteOn (1, 60, (juce::uint8) 0), false },
        { "all notes off", juce::MidiMessage::allNotesOff (1), false },
        { "all sound off", juce::MidiMessage::allSoundOff (1), false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto processor = test::makeProcessor (44100.0, 4096);
        test::setPlain (*processor, "ampSustain", 1.0f);
        // A short release lets a released note die out before the later block, while full sustain
        // keeps an unreleased one sounding.
        test::setPlain (*processor, "ampRelease", 0.05f);
        juce::MidiBuffer noteOn;
        noteOn.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
        test::renderBlock (*processor, 4096, noteOn);

        juce::AudioBuffer<float> bypassed (2, 512);
        juce::MidiBuffer midi;
        midi.addEvent (c.message, 100);
        processor->processBlockBypassed (bypassed, midi);
        // The bypassed block itself stays silent whatever the message.
        EXPECT_EQ (bypassed.getMagnitude (0, 512), 0.0f);

        test::renderBlock (*processor, 4096);
        const auto later = test::renderBlock (*processor, 1024);
        EXPECT_EQ (later.getMagnitude (0, 1024) > 0.0f, c.stillSounding);
    }
}

TEST (WrenfieldAudioProcessorTest, NoteOnsSentWhileBypassedAreDropped)
{
    const auto processor = test::makeProcessor();
    juce::AudioBuffer<float> bypassed (2, 512);
    auto midi = cMajorChord();
    processor->processBlockBypassed (bypassed, midi);
    // Note-ons in a bypassed block start no voice, so the next 2048 samples are silent.
    EXPECT_EQ (test::renderBlock (*processor, 2048).getMagnitude (0, 2048), 0.0f);
}
} // namespace
