/*
 * Tests WrenfieldSynthesiser through test::SynthesiserRig, which holds the synth and the
 * ParameterSnapshot it reads. The tests pin down sample-exact note on and off, rendering in chunks
 * of at most 64 samples split at MIDI events, and the global LFO advancing per sample and
 * restarting on the first note of a phrase. They also fix which MIDI messages are handled or
 * ignored, stealing by quietness and then age, the 2 ms linear fade of a stolen voice, and that
 * rendering voices in pairs matches the framework's one-at-a-time order bit for bit. Most tests
 * compare two renders that differ in one event and use firstDifference to find where they part.
 */
#include "engine/WrenfieldSynthesiser.h"
#include "tests/support/SynthesiserRig.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <set>

namespace
{
using namespace wrenfield;
using juce::MidiMessage;

// The note alone: no click or noise burst, so silence before it is exact and the attack is quick.
void makeQuickAttack (ParameterSnapshot& s)
{
    s.ampAttack = 0.001f;
    s.transientEnabled = 0.0f;
    s.noiseEnabled = 0.0f;
}

int firstDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    // Returns the first sample index where channel 0 or 1 differs, or -1 when the buffers match
    // over a's length; both buffers need at least two channels.
    for (int i = 0; i < a.getNumSamples(); ++i)
        for (int channel = 0; channel < 2; ++channel)
            if (a.getSample (channel, i) != b.getSample (channel, i))
                return i;
    return -1;
}

// Exact zero, not a threshold, so a faint fade tail counts as sound.
bool isSilentFrom (const juce::AudioBuffer<float>& buffer, int begin)
{
    for (int channel = 0; channel < 2; ++channel)
        for (int i = begin; i < buffer.getNumSamples(); ++i)
            if (buffer.getSample (channel, i) != 0.0f)
                return false;
    return true;
}

// The positions straddle the 64-sample chunk boundary (63, 64, 65) and reach the block's last
// sample. Everything before k must be exactly zero, and sample k must already sound on both
// channels.
TEST (WrenfieldSynthesiserTest, NoteOnSoundsFromItsOwnSample)
{
    for (const int k : { 0, 1, 37, 63, 64, 65, 199 })
    {
        SCOPED_TRACE (k);
        test::SynthesiserRig rig;
        makeQuickAttack (rig.snapshot);
        const auto noteOn = test::midiOf ({ { MidiMessage::noteOn (1, 60, (juce::uint8) 100), k } });
        const auto out = rig.render (200, noteOn, 200);
        for (int i = 0; i < k; ++i)
            ASSERT_EQ (out.getSample (0, i), 0.0f) << i;
        EXPECT_NE (out.getSample (0, k), 0.0f);
        EXPECT_NE (out.getSample (1, k), 0.0f);
    }
}

// With sustain at full level nothing changes before the note-off, so the renders with and without
// it must part exactly at 512 + k.
TEST (WrenfieldSynthesiserTest, NoteOffStartsTheReleaseAtItsOwnSample)
{
    for (const int k : { 0, 1, 40, 64, 255 })
    {
        SCOPED_TRACE (k);
        const auto renderWith = [k] (bool withNoteOff)
        {
            test::SynthesiserRig rig;
            makeQuickAttack (rig.snapshot);
            rig.snapshot.ampSustain = 1.0f;
            auto midi = test::midiOf ({ { MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0 } });
            if (withNoteOff)
                midi.addEvent (MidiMessage::noteOff (1, 60), 512 + k);
            return rig.render (1024, midi, 256);
        };
        EXPECT_EQ (firstDifference (renderWith (true), renderWith (false)), 512 + k);
    }
}

// Records the stretches the synthesiser asks each voice to render.
class RecordingVoice : public WrenfieldVoice
{
public:
    using WrenfieldVoice::WrenfieldVoice;
    using WrenfieldVoice::renderNextBlock;

    void renderNextBlock (juce::AudioBuffer<float>& buffer, int startSample, int numSamples) override
    {
        calls.emplace_back (startSample, numSamples);
        WrenfieldVoice::renderNextBlock (buffer, startSample, numSamples);
    }

    // One (startSample, numSamples) pair per call, in call order.
    std::vector<std::pair<int, int>> calls;
};

// A chunk ends at 64 samples or at the next event, whichever is first, and the count restarts from
// the event. For an event at 150: 0–64, 64–128, then 22 samples up to 150, then the 50 left.
// Duplicate events split once, an event at 0 splits nothing, and events at or past 200 are
// ignored.
TEST (WrenfieldSynthesiserTest, RendersInChunksOfAtMost64BetweenEvents)
{
    using Calls = std::vector<std::pair<int, int>>;
    struct ChunkCase { std::vector<int> eventPositions; Calls expected; };
    const ChunkCase cases[] = {
        { {}, { { 0, 64 }, { 64, 64 }, { 128, 64 }, { 192, 8 } } },
        { { 0 }, { { 0, 64 }, { 64, 64 }, { 128, 64 }, { 192, 8 } } },
        { { 150 }, { { 0, 64 }, { 64, 64 }, { 128, 22 }, { 150, 50 } } },
        { { 100, 100 }, { { 0, 64 }, { 64, 36 }, { 100, 64 }, { 164, 36 } } },
        { { 199, 200, 500 }, { { 0, 64 }, { 64, 64 }, { 128, 64 }, { 192, 7 }, { 199, 1 } } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (::testing::PrintToString (c.eventPositions));
        test::SynthesiserRig rig;
        // Leaves the recording voice as the only one; addVoice takes ownership of the raw pointer.
        rig.synth.clearVoices();
        auto* voice = new RecordingVoice (&rig.snapshot, 0);
        rig.synth.addVoice (voice);

        juce::MidiBuffer midi;
        for (const int position : c.eventPositions)
            midi.addEvent (MidiMessage::controllerEvent (1, 1, 10), position);
        juce::AudioBuffer<float> buffer (2, 200);
        buffer.clear();
        // The voice is asked to render every chunk although no note plays.
        rig.synth.renderNextBlock (buffer, midi, 0, 200);
        EXPECT_EQ (voice->calls, c.expected);
    }
}

// The LFO must step once per sample even when the buffer has one channel or none. After blocks of
// 200 and 37 its phase must equal exactly that of a reference stepped 237 times.
TEST (WrenfieldSynthesiserTest, LfoAdvancesEverySampleWithOrWithoutChannels)
{
    for (const int channels : { 2, 1, 0 })
    {
        SCOPED_TRACE (channels);
        test::SynthesiserRig rig (48000.0);
        rig.snapshot.lfoRate = 7.0f;

        GlobalLfo reference;
        reference.prepare (48000.0);
        LfoParameters parameters;
        parameters.rate = 7.0f;
        reference.setParameters (parameters);
        for (int i = 0; i < 200 + 37; ++i)
            reference.getNextSample();

        juce::AudioBuffer<float> buffer (channels, 200);
        buffer.clear();
        rig.synth.renderNextBlock (buffer, {}, 0, 200);
        juce::AudioBuffer<float> shortBlock (channels, 37);
        shortBlock.clear();
        rig.synth.renderNextBlock (shortBlock, {}, 0, 37);
        EXPECT_EQ (rig.synth.getLfo().getPhase(), reference.getPhase());
    }
}

TEST (WrenfieldSynthesiserTest, EventsAtOrAfterTheEndOfTheRangeAreNotHandled)
{
    test::SynthesiserRig rig;
    juce::AudioBuffer<float> buffer (2, 200);
    buffer.clear();
    const auto midi = test::midiOf ({ { MidiMessage::noteOn (1, 60, (juce::uint8) 100), 100 },
                                      { MidiMessage::noteOn (1, 62, (juce::uint8) 100), 150 } });
    // The range is 0 to 100, so the event at 100 lies just outside it.
    rig.synth.renderNextBlock (buffer, midi, 0, 100);
    EXPECT_EQ (rig.countActiveVoices(), 0);
    // Only the event at 150 falls in 120 to 200; the one at 100 lies before the range and is not
    // handled either.
    rig.synth.renderNextBlock (buffer, midi, 120, 80);
    EXPECT_EQ (rig.countActiveVoices(), 1);
    EXPECT_NE (rig.findVoicePlaying (62), nullptr);
}

// A velocity-zero note-on releases the note: the voice stays active but is found as releasing.
TEST (WrenfieldSynthesiserTest, VelocityZeroNoteOnReleasesTheNote)
{
    test::SynthesiserRig rig;
    rig.render (256, test::midiOf ({ { MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0 },
                                     { MidiMessage::noteOn (1, 60, (juce::uint8) 0), 200 } }));
    ASSERT_EQ (rig.countActiveVoices(), 1);
    EXPECT_NE (rig.findVoicePlaying (60, true), nullptr);
}

// With restart mode 1 a valid note resets the LFO phase to 0, so an unchanged phase shows that
// nothing was handled. Channel 16 and note 127 are the highest accepted values.
TEST (WrenfieldSynthesiserTest, NotesAndChannelsOutOfRangeDoNothing)
{
    test::SynthesiserRig rig;
    rig.snapshot.lfoRestartMode = 1.0f;
    rig.render (1000);
    const double phase = rig.synth.getLfo().getPhase();
    ASSERT_GT (phase, 0.0);

    struct NoteCase { int channel; int note; };
    for (const auto& c : { NoteCase { 1, 128 }, NoteCase { 1, -1 }, NoteCase { 0, 60 }, NoteCase { 17, 60 } })
    {
        SCOPED_TRACE (juce::String (c.channel) + " / " + juce::String (c.note));
        rig.synth.noteOn (c.channel, c.note, 1.0f);
        EXPECT_EQ (rig.countActiveVoices(), 0);
        EXPECT_EQ (rig.synth.getLfo().getPhase(), phase); // no retrigger either
    }

    rig.synth.noteOn (16, 127, 1.0f);
    EXPECT_EQ (rig.countActiveVoices(), 1);
    EXPECT_EQ (rig.synth.getLfo().getPhase(), 0.0);
}

// Sample 699 still sounds and everything from 700 is exactly zero with no voice active, so the
// sound stops with no release.
TEST (WrenfieldSynthesiserTest, AllSoundOffSilencesAtOnceAndLeavesNoFade)
{
    test::SynthesiserRig rig;
    makeQuickAttack (rig.snapshot);
    const auto out = rig.render (1024, test::midiOf ({ { MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0 },
                                                       { MidiMessage::noteOn (1, 64, (juce::uint8) 100), 10 },
                                                       { MidiMessage::noteOn (1, 67, (juce::uint8) 100), 20 },
                                                       { MidiMessage::allSoundOff (1), 700 } }));
    EXPECT_NE (out.getSample (0, 699), 0.0f);
    EXPECT_TRUE (isSilentFrom (out, 700));
    EXPECT_EQ (rig.countActiveVoices(), 0);

    // The next note on the silenced voice starts exactly as on a fresh one: no crossfade is left.
    const auto noteAgain = test::midiOf ({ { MidiMessage::noteOn (1, 72, (juce::uint8) 90), 0 } });
    test::SynthesiserRig fresh;
    makeQuickAttack (fresh.snapshot);
    // A new note after all sound off must render bit for bit like one in a fresh rig.
    EXPECT_EQ (firstDifference (rig.render (512, noteAgain), fresh.render (512, noteAgain)), -1);
}

// All notes off on channel 1 moves its notes into release; with a release of 0.2 s the output 500
// samples later still sounds, and channel 2's note stays held.
TEST (WrenfieldSynthesiserTest, AllNotesOffReleasesTheChannelWithTails)
{
    test::SynthesiserRig rig;
    makeQuickAttack (rig.snapshot);
    rig.snapshot.ampSustain = 1.0f;
    rig.snapshot.ampRelease = 0.2f;
    const auto out = rig.render (4096, test::midiOf ({ { MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0 },
                                                       { MidiMessage::noteOn (1, 64, (juce::uint8) 100), 0 },
                                                       { MidiMessage::noteOn (2, 67, (juce::uint8) 100), 0 },
                                                       { MidiMessage::allNotesOff (1), 1000 } }));
    EXPECT_NE (rig.findVoicePlaying (60, true), nullptr);
    EXPECT_NE (rig.findVoicePlaying (64, true), nullptr);
    EXPECT_EQ (rig.findVoicePlaying (67, true), nullptr); // other channel: still held
    EXPECT_GT (std::abs (out.getSample (0, 1500)) + std::abs (out.getSample (1, 1500)), 0.0f);
}

// Each message at sample 100 must leave the 12000-sample render, which covers the release after
// 3000, identical to the plain one.
TEST (WrenfieldSynthesiserTest, PedalsWheelPressureAndProgramChangesChangeNothing)
{
    const MidiMessage messages[] = {
        MidiMessage::controllerEvent (1, 64, 127),      // sustain pedal
        MidiMessage::controllerEvent (1, 66, 127),      // sostenuto
        MidiMessage::controllerEvent (1, 67, 127),      // soft pedal
        MidiMessage::controllerEvent (1, 1, 90),        // mod wheel
        MidiMessage::pitchWheel (1, 16383),
        MidiMessage::pitchWheel (1, 0),
        MidiMessage::aftertouchChange (1, 60, 100),
        MidiMessage::channelPressureChange (1, 100),
        MidiMessage::programChange (1, 5),
    };
    const auto renderWith = [] (const MidiMessage* extra)
    {
        test::SynthesiserRig rig;
        rig.snapshot.ampSustain = 0.8f;
        auto midi = test::midiOf ({ { MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0 },
                                    { MidiMessage::noteOff (1, 60), 3000 } });
        if (extra != nullptr)
            midi.addEvent (*extra, 100);
        return rig.render (12000, midi);
    };

    const auto plain = renderWith (nullptr);
    for (const auto& message : messages)
    {
        SCOPED_TRACE (message.getDescription());
        EXPECT_EQ (firstDifference (renderWith (&message), plain), -1);
    }
}

// Striking a held key again puts the old voice into release and starts a second voice for the same
// note.
TEST (WrenfieldSynthesiserTest, RestruckKeyReleasesTheOldVoiceAndStartsAnother)
{
    test::SynthesiserRig rig;
    rig.snapshot.ampSustain = 1.0f;
    rig.render (1024, test::midiOf ({ { MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0 },
                                      { MidiMessage::noteOn (1, 60, (juce::uint8) 100), 500 } }));
    EXPECT_EQ (rig.countActiveVoices(), 2);
    EXPECT_NE (rig.findVoicePlaying (60, false), nullptr);
    EXPECT_NE (rig.findVoicePlaying (60, true), nullptr);
}

// Mode 1 resets the phase on a note after silence and mode 0 never does. The one-second release
// keeps the first note sounding when the second arrives, so even mode 1 must not reset it then.
TEST (WrenfieldSynthesiserTest, LfoRestartsOnlyOnTheFirstNoteOfAPhrase)
{
    for (const float restartMode : { 0.0f, 1.0f })
    {
        SCOPED_TRACE (restartMode);
        test::SynthesiserRig rig;
        rig.snapshot.lfoRestartMode = restartMode;
        rig.snapshot.ampRelease = 1.0f;
        rig.render (1000);

        rig.synth.noteOn (1, 60, 1.0f);
        EXPECT_EQ (rig.synth.getLfo().getPhase() == 0.0, restartMode == 1.0f);

        // A note still releasing counts as sounding: no restart.
        rig.render (1000);
        rig.synth.noteOff (1, 60, 1.0f, true);
        rig.render (100);
        ASSERT_EQ (rig.countActiveVoices(), 1);
        rig.synth.noteOn (1, 62, 1.0f);
        EXPECT_GT (rig.synth.getLfo().getPhase(), 0.0);
    }
}

// Sixteen held notes 40..55 at full sustain, each voice's level its velocity x 0.08.
struct FullRig
{
    // Notes 40 to 55 start at samples 0 to 15, one sample apart, so voice age follows note order.
    explicit FullRig (const std::array<int, 16>& velocities)
    {
        rig.snapshot.ampSustain = 1.0f;
        rig.snapshot.ampRelease = 5.0f;
        for (int i = 0; i < 16; ++i)
            midi.addEvent (MidiMessage::noteOn (1, 40 + i, (juce::uint8) velocities[(size_t) i]), i);
    }

    // Plays the chord and the extra events, then a 17th note; returns the note it replaced.
    int stealWith (const std::vector<std::pair<MidiMessage, int>>& extra = {})
    {
        for (const auto& [message, position] : extra)
            midi.addEvent (message, position);
        rig.render (4096, midi);

        std::set<int> before;
        for (int i = 0; i < 16; ++i)
            before.insert (rig.voice (i).getCurrentlyPlayingNote());
        rig.synth.noteOn (1, 100, 1.0f);
        for (int i = 0; i < 16; ++i)
            before.erase (rig.voice (i).getCurrentlyPlayingNote());
        return before.size() == 1 ? *before.begin() : -1;
    }

    test::SynthesiserRig rig;
    juce::MidiBuffer midi;
};

// With a five-second release, notes released at 2000 are still releasing when the 17th note
// arrives.
TEST (WrenfieldSynthesiserTest, SeventeenthNoteStealsTheQuietestReleasingElseTheQuietestVoice)
{
    std::array<int, 16> velocities;
    velocities.fill (100);
    velocities[7] = 30; // note 47 is the quietest held note
    velocities[3] = 60; // note 43 next

    EXPECT_EQ (FullRig (velocities).stealWith(), 47);

    // A louder voice in release is still taken before any held one.
    EXPECT_EQ (FullRig (velocities).stealWith ({ { MidiMessage::noteOff (1, 50), 2000 } }), 50);

    // Of two releasing voices the quieter goes.
    EXPECT_EQ (FullRig (velocities).stealWith ({ { MidiMessage::noteOff (1, 50), 2000 },
                                                  { MidiMessage::noteOff (1, 43), 2000 } }),
               43);
}

// All velocities are equal, so age decides. The 0.001 s release frees note 40's voice well before
// it is struck again at 1000.
TEST (WrenfieldSynthesiserTest, EquallyQuietVoicesLoseTheOldestFirst)
{
    std::array<int, 16> velocities;
    velocities.fill (100);
    FullRig full (velocities);
    full.rig.snapshot.ampRelease = 0.001f;

    // Voice 0 (note 40) is freed and restarted, so the oldest note is now 41 on voice 1.
    EXPECT_EQ (full.stealWith ({ { MidiMessage::noteOff (1, 40), 100 },
                                 { MidiMessage::noteOn (1, 40, (juce::uint8) 100), 1000 } }),
               41);
}

// The fade lasts 2 ms truncated to whole samples: 88.2 gives 88 at 44.1 kHz, 96 at 48 kHz and 192
// at 96 kHz. Sample i carries (length − i) / length of the last output, so i = 0 repeats it at
// full level and i = length is zero.
TEST (WrenfieldSynthesiserTest, StolenVoiceFadesItsLastOutputLinearlyOver2Ms)
{
    struct FadeCase { double sampleRate; int length; };
    for (const auto& c : { FadeCase { 44100.0, 88 }, FadeCase { 48000.0, 96 }, FadeCase { 96000.0, 192 } })
    {
        SCOPED_TRACE (c.sampleRate);
        test::SynthesiserRig rig (c.sampleRate, 1);
        rig.snapshot.ampSustain = 1.0f;
        rig.synth.noteOn (1, 60, 1.0f);
        const auto before = rig.render (1000);
        const float lastLeft = before.getSample (0, 999);
        const float lastRight = before.getSample (1, 999);
        ASSERT_GT (std::abs (lastLeft), 1.0e-3f);

        // The new note has velocity 0, so all that sounds is the fade of the old one.
        rig.synth.noteOn (1, 72, 0.0f);
        const auto after = rig.render (c.length + 50);
        for (int i = 0; i < c.length + 50; ++i)
        {
            const float k = i < c.length ? (float) (c.length - i) / (float) c.length : 0.0f;
            // Exact equality: the fade must be precisely that factor times the held last sample,
            // with nothing else mixed in.
            ASSERT_EQ (after.getSample (0, i), k * lastLeft) << i;
            ASSERT_EQ (after.getSample (1, i), k * lastRight) << i;
        }
    }
}
} // namespace

namespace
{
// The framework's way: every voice alone, in voice order.
class OneVoiceAtATime : public WrenfieldSynthesiser
{
protected:
    void renderVoices (juce::AudioBuffer<float>& buffer, int startSample, int numSamples) override
    {
        juce::Synthesiser::renderVoices (buffer, startSample, numSamples);
    }
};

// The synthesiser renders the sounding voices two at a time. With many voices the order in which
// they are added matters to the last bit, so the whole output must equal the framework's one voice
// at a time: a full chord with odd and even counts of sounding voices, steals, releases ending
// inside chunks, mid-block events and a one-channel buffer.
TEST (WrenfieldSynthesiserTest, VoicesRenderedInPairsSoundAsOneAtATime)
{
    for (const int numChannels : { 2, 1 })
    {
        const auto render = [numChannels] (WrenfieldSynthesiser& synth)
        {
            // Starts from the default snapshot. Unison, deep LFO pitch and filter modulation and
            // high resonance make the voices differ, so any change in summing order would show.
            auto snapshot = ParameterReader().read();
            snapshot.unisonVoices = 4.0f;
            snapshot.lfoPitchAmount = 20.0f;
            snapshot.lfoFilterAmount = 1.0f;
            snapshot.filterResonance = 0.7f;
            snapshot.ampRelease = 0.01f;
            // The synth keeps the snapshot's address, and the local lives until the lambda has
            // rendered everything.
            synth.initialise (&snapshot);
            synth.setCurrentPlaybackSampleRate (48000.0);

            juce::MidiBuffer midi;
            for (int i = 0; i < 19; ++i) // three more than there are voices: the last ones steal
                midi.addEvent (MidiMessage::noteOn (1, 36 + 3 * i, (juce::uint8) (40 + 4 * i)), 37 * i);
            for (int i = 0; i < 19; i += 3)
                midi.addEvent (MidiMessage::noteOff (1, 36 + 3 * i), 2000 + 101 * i);

            juce::AudioBuffer<float> out (numChannels, 6000);
            out.clear();
            for (int start = 0; start < 6000; start += 300)
            {
                juce::MidiBuffer blockMidi;
                for (const auto event : midi)
                    if (event.samplePosition >= start && event.samplePosition < start + 300)
                        blockMidi.addEvent (event.getMessage(), event.samplePosition - start);
                // The block aliases out's memory from start, so each 300-sample render writes
                // straight into the full output.
                juce::AudioBuffer<float> block (out.getArrayOfWritePointers(), numChannels, start, 300);
                synth.renderNextBlock (block, blockMidi, 0, 300);
            }
            return out;
        };

        WrenfieldSynthesiser pairs;
        OneVoiceAtATime single;
        const auto expected = render (single);
        const auto actual = render (pairs);
        for (int channel = 0; channel < numChannels; ++channel)
            EXPECT_EQ (test::channelOf (actual, channel), test::channelOf (expected, channel)) << numChannels;
    }
}
} // namespace
