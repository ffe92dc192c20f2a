/*
 * Checks WrenfieldVoice through its audible results: pitch, oscillator 2 offsets, LFO bends, key
 * tracking, LFO spread, mono mixdown, sample-rate fallback, release end and unison changes. Most
 * tests set parameters on a test::SynthesiserRig's snapshot, start notes, and render either
 * through renderVoice, which feeds a fixed LFO value in 64-sample chunks, or through the rig's own
 * render. Pitch is measured by zero crossings after a settle time and compared in cents. The
 * remaining tests render one passage two ways (different block sizes, shared or own pitch ratios,
 * voices together or apart, AVX2 or baseline builds) and require identical samples.
 */
#include "engine/WrenfieldVoice.h"
#include "tests/support/Spectrum.h"
#include "tests/support/SynthesiserRig.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <random>

namespace
{
using namespace wrenfield;
using juce::MidiMessage;

constexpr double rate = 44100.0;
// 4410 samples is 100 ms at 44100 Hz.
constexpr int settle = 4410; // skip the attack before measuring

// Positive when measured is sharp: 880 against 440 gives 1200.
double centsBetween (double measuredHz, double expectedHz) { return 1200.0 * std::log2 (measuredHz / expectedHz); }

// One voice rendered directly, with the LFO held at `lfo`, in the synthesiser's 64-sample chunks.
juce::AudioBuffer<float> renderVoice (WrenfieldVoice& voice, int numSamples, float lfo, int numChannels = 2)
{
    // A last chunk shorter than 64 samples is handed only its own length: 48510 samples give 757
    // full chunks and one of 62.
    juce::AudioBuffer<float> out (numChannels, numSamples);
    out.clear();
    std::array<float, 64> values;
    values.fill (lfo);
    for (int start = 0; start < numSamples; start += 64)
    {
        const int n = std::min (64, numSamples - start);
        // The LFO buffer is handed over before each chunk with that chunk's start, as the
        // synthesiser would.
        voice.setLfoBuffer (values.data(), start, n);
        voice.renderNextBlock (out, start, n);
    }
    return out;
}

// The left channel of one note on a one-voice synthesiser, after the attack.
std::vector<float> playNote (const std::function<void (ParameterSnapshot&)>& configure, int note, float lfo = 0.0f,
                             int numSamples = 44100)
{
    test::SynthesiserRig rig (rate, 1);
    // The plain sine setup comes first so configure can override any of its settings.
    test::makePlainSine (rig.snapshot);
    configure (rig.snapshot);
    rig.synth.noteOn (1, note, 1.0f);
    const auto out = renderVoice (rig.voice (0), settle + numSamples, lfo);
    return test::channelOf (out, 0, settle);
}

// Oscillator 2 alone: the note with it at 0 dB minus the same note without it (oscillator 1 is
// the same in both, and with the filter off nothing else mixes them).
std::vector<float> osc2Alone (const std::function<void (ParameterSnapshot&)>& configure, int note, float lfo = 0.0f)
{
    // osc2Enabled is forced after configure so the two renders differ only in oscillator 2.
    const auto with = playNote ([&] (ParameterSnapshot& s) { configure (s); s.osc2Enabled = 1.0f; }, note, lfo);
    const auto without = playNote ([&] (ParameterSnapshot& s) { configure (s); s.osc2Enabled = 0.0f; }, note, lfo);
    std::vector<float> difference (with.size());
    for (size_t i = 0; i < with.size(); ++i)
        difference[i] = with[i] - without[i];
    return difference;
}

// Returns the first sample index at which any channel differs, or -1; b must have at least as many
// samples and channels as a.
int firstDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    for (int i = 0; i < a.getNumSamples(); ++i)
        for (int channel = 0; channel < a.getNumChannels(); ++channel)
            if (a.getSample (channel, i) != b.getSample (channel, i))
                return i;
    return -1;
}

TEST (WrenfieldVoiceTest, NotesSoundAtTheirEqualTemperedPitch)
{
    struct TuneCase { float masterTune; int note; double expectedHz; };
    // Note 60 at 440 is 440 * 2^(-9/12) = 261.6256 Hz and note 21 is 440 * 2^(-48/12) = 27.5 Hz.
    const TuneCase cases[] = { { 440.0f, 69, 440.0 }, { 440.0f, 57, 220.0 },   { 440.0f, 81, 880.0 },
                               { 440.0f, 60, 261.6256 }, { 420.0f, 69, 420.0 }, { 460.0f, 69, 460.0 },
                               { 440.0f, 21, 27.5 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.masterTune) + " Hz, note " + juce::String (c.note));
        const auto left = playNote ([&] (ParameterSnapshot& s) { s.masterTune = c.masterTune; }, c.note);
        EXPECT_NEAR (centsBetween (test::zeroCrossingFrequency (left, rate), c.expectedHz), 0.0, 0.01);
    }
}

TEST (WrenfieldVoiceTest, Oscillator2FollowsItsOctaveSemitoneAndFineOffsets)
{
    struct OffsetCase { float octave, semitone, fine; double cents; };
    // Cents add up as octave * 1200 + semitone * 100 + fine: 1, 12, -7 gives 2393 and -1, -12, 50
    // gives -2350, both measured against note 57 at 220 Hz.
    const OffsetCase cases[] = { { 0, 0, 0, 0 },        { 1, 0, 0, 1200 },     { -1, 0, 0, -1200 },
                                 { 0, 7, 0, 700 },      { 0, -12, 0, -1200 },  { 0, 0, -50, -50 },
                                 { 0, 0, 50, 50 },      { 0, 0, -7, -7 },      { 1, 12, -7, 2393 },
                                 { -1, -12, 50, -2350 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (::testing::Message() << c.octave << " oct " << c.semitone << " st " << c.fine << " ct");
        const auto osc2 = osc2Alone (
            [&] (ParameterSnapshot& s)
            {
                s.osc2Octave = c.octave;
                s.osc2Semitone = c.semitone;
                s.osc2FineTune = c.fine;
            },
            57);
        EXPECT_NEAR (centsBetween (test::zeroCrossingFrequency (osc2, rate), 220.0), c.cents, 0.02);
    }
}

TEST (WrenfieldVoiceTest, LfoBendsBothOscillatorsByItsPitchAmount)
{
    struct BendCase { float amount, lfo; double cents; };
    // The bend is amount times LFO in cents, so 25 at 0.5 is 12.5 and a negative amount bends
    // against the LFO.
    const BendCase cases[] = { { 50, 1, 50 },     { 50, -1, -50 }, { -50, 1, -50 },
                               { -50, -1, 50 },   { 25, 0.5f, 12.5 }, { 0, 1, 0 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (::testing::Message() << c.amount << " ct at LFO " << c.lfo);
        const auto configure = [&] (ParameterSnapshot& s)
        {
            s.lfoPitchAmount = c.amount;
            s.osc2Semitone = 7.0f;
            s.osc2FineTune = 0.0f;
        };
        const auto osc1 = playNote (configure, 69, c.lfo);
        EXPECT_NEAR (centsBetween (test::zeroCrossingFrequency (osc1, rate), 440.0), c.cents, 0.01);
        const auto osc2 = osc2Alone (configure, 69, c.lfo);
        // Oscillator 2 sits 7 semitones up, so it is bent by the same cents on top of 700.
        EXPECT_NEAR (centsBetween (test::zeroCrossingFrequency (osc2, rate), 440.0), c.cents + 700.0, 0.02);
    }

    // With no amount the LFO leaves the note untouched, to the bit.
    const auto still = playNote ([] (ParameterSnapshot&) {}, 69, 0.0f, 8192);
    const auto moved = playNote ([] (ParameterSnapshot&) {}, 69, 1.0f, 8192);
    // Exact equality over 8192 samples, not just the same measured pitch.
    EXPECT_EQ (still, moved);
}

// A sawtooth through the filter with a fixed cutoff: no envelope, no LFO.
std::vector<float> filteredNote (int note, float keyTracking, float cutoffHz)
{
    return playNote (
        [&] (ParameterSnapshot& s)
        {
            s.osc1Waveform = 0.0f;
            s.filterEnabled = 1.0f;
            s.filterEnvAmount = 0.0f;
            s.filterResonance = 0.5f;
            s.filterDrive = 0.0f;
            s.filterCutoff = cutoffHz;
            s.filterKeyTracking = keyTracking;
        },
        note, 0.0f, 8192);
}

// Largest absolute sample difference; b must be at least as long as a.
double largestDifference (const std::vector<float>& a, const std::vector<float>& b)
{
    double largest = 0.0;
    for (size_t i = 0; i < a.size(); ++i)
        largest = std::max (largest, (double) std::abs (a[i] - b[i]));
    return largest;
}

TEST (WrenfieldVoiceTest, KeyTrackingPivotsOnMiddleC)
{
    // No effect at note 60, whatever the amount.
    EXPECT_EQ (filteredNote (60, 1.0f, 600.0f), filteredNote (60, 0.0f, 600.0f));

    // An octave up, full tracking opens the filter by an octave: the same as doubling the cutoff.
    const auto tracked = filteredNote (72, 1.0f, 600.0f);
    const auto untracked = filteredNote (72, 0.0f, 600.0f);
    const auto doubled = filteredNote (72, 0.0f, 1200.0f);
    // Near rather than exact, since the tracked cutoff comes from exp2 (log2 (600) + 1) rather
    // than from 1200 directly.
    EXPECT_LT (largestDifference (tracked, doubled), 1.0e-5);
    // Guards against both tracked and doubled failing to move the cutoff at all.
    EXPECT_GT (largestDifference (tracked, untracked), 1.0e-2);

    // Half tracking two octaves down closes it by an octave.
    EXPECT_LT (largestDifference (filteredNote (36, 0.5f, 1200.0f), filteredNote (36, 0.0f, 600.0f)), 1.0e-5);
}

TEST (WrenfieldVoiceTest, LfoMovesTheStereoSpreadTowardsItsEnds)
{
    struct SpreadCase { float amount, lfo, expectedSpread; };
    // From a base spread of 0.35: -1 at LFO 1 reaches 0, 1 reaches 1, 0.5 at LFO -1 gives 0.35 -
    // 0.5 * 0.35 = 0.175, and at LFO 1 gives 0.35 + 0.5 * 0.65 = 0.675.
    const SpreadCase cases[] = { { -1.0f, 1.0f, 0.0f }, { 1.0f, 1.0f, 1.0f }, { 0.5f, -1.0f, 0.175f },
                                 { 0.5f, 1.0f, 0.675f } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (::testing::Message() << c.amount << " at LFO " << c.lfo);
        const auto render = [] (float spread, float amount, float lfo)
        {
            test::SynthesiserRig rig (rate, 1);
            rig.snapshot.unisonVoices = 3.0f;
            rig.snapshot.stereoSpread = spread;
            rig.snapshot.lfoSpreadAmount = amount;
            // Transient and noise are switched off and sustain held at full, so the two renders
            // differ only in how their spread is reached.
            rig.snapshot.transientEnabled = 0.0f;
            rig.snapshot.noiseEnabled = 0.0f;
            rig.snapshot.ampSustain = 1.0f;
            rig.synth.noteOn (1, 57, 1.0f);
            return renderVoice (rig.voice (0), 4096, lfo);
        };

        // Once the pan gains have glided (20 ms), the sound is that of the modulated spread.
        const auto modulated = render (0.35f, c.amount, c.lfo);
        const auto reference = render (c.expectedSpread, 0.0f, 0.0f);
        for (int channel = 0; channel < 2; ++channel)
            EXPECT_LT (largestDifference (test::channelOf (modulated, channel, 1024),
                                          test::channelOf (reference, channel, 1024)),
                       1.0e-6);
    }
}

TEST (WrenfieldVoiceTest, OneChannelBufferGetsTheAverageOfBothSides)
{
    const auto render = [] (int numChannels)
    {
        test::SynthesiserRig rig (rate, 1);
        // Full spread with a nonzero LFO makes the two sides differ, which the ASSERT_NE below
        // confirms before the mean is checked.
        rig.snapshot.stereoSpread = 1.0f;
        rig.synth.noteOn (1, 64, 1.0f);
        return renderVoice (rig.voice (0), 2048, 0.3f, numChannels);
    };
    const auto stereo = render (2);
    const auto mono = render (1);
    ASSERT_NE (stereo.getSample (0, 500), stereo.getSample (1, 500));
    for (int i = 0; i < 2048; ++i)
        ASSERT_EQ (mono.getSample (0, i), (stereo.getSample (0, i) + stereo.getSample (1, i)) * 0.5f) << i;
}

TEST (WrenfieldVoiceTest, AVoiceNeverRunsAtSampleRateZero)
{
    // The framework hands a new voice its own rate, 0 until the first prepare.
    for (const double badRate : { 0.0, -48000.0, std::numeric_limits<double>::quiet_NaN() })
    {
        SCOPED_TRACE (badRate);
        WrenfieldVoice voice (nullptr, 0);
        voice.setCurrentPlaybackSampleRate (badRate);
        EXPECT_EQ (voice.getSampleRate(), 44100.0);
    }

    auto snapshot = ParameterReader().read();
    test::makePlainSine (snapshot);
    WrenfieldSynthesiser neverPrepared;
    // Never prepared, so its voices keep the fallback rate; note 69 measuring 440 Hz at 44100
    // shows they render at it.
    neverPrepared.initialise (&snapshot);
    for (int i = 0; i < neverPrepared.getNumVoices(); ++i)
        EXPECT_EQ (neverPrepared.getVoice (i)->getSampleRate(), 44100.0);

    neverPrepared.noteOn (1, 69, 1.0f);
    juce::AudioBuffer<float> out (2, settle + 44100);
    out.clear();
    neverPrepared.renderNextBlock (out, {}, 0, out.getNumSamples());
    EXPECT_NEAR (centsBetween (test::zeroCrossingFrequency (test::channelOf (out, 0, settle), rate), 440.0), 0.0, 0.01);
}

TEST (WrenfieldVoiceTest, NoteEndsOnTheSampleItsReleaseEnds)
{
    test::SynthesiserRig rig (rate, 1);
    rig.snapshot.ampSustain = 1.0f;
    // 0.001 s at 44100 Hz is 44.1 samples, so the voice is still sounding after 43 and has ended
    // within the next 100.
    rig.snapshot.ampRelease = 0.001f; // 44 samples
    rig.synth.noteOn (1, 60, 1.0f);
    rig.render (1000);
    rig.synth.noteOff (1, 60, 1.0f, true);

    const auto tail = rig.render (43);
    EXPECT_TRUE (rig.voice (0).isVoiceActive());
    EXPECT_NE (tail.getSample (0, 42), 0.0f);

    const auto end = rig.render (100);
    EXPECT_FALSE (rig.voice (0).isVoiceActive());
    // Once ended, the voice reports zero level and adds exact zeros.
    EXPECT_EQ (rig.voice (0).getCurrentLevel(), 0.0f);
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ (end.getSample (0, i), 0.0f) << i;
}

TEST (WrenfieldVoiceTest, UnisonCountChangesAtTheNextNoteOnly)
{
    // Two voices, so the note is not stolen; changing the unison count after note-on must leave
    // the sound exactly as it was.
    const auto render = [] (float unisonBefore, float unisonAfter)
    {
        test::SynthesiserRig rig (rate, 2);
        rig.snapshot.unisonVoices = unisonBefore;
        rig.snapshot.ampSustain = 1.0f;
        const auto first = rig.render (2048, test::midiOf ({ { MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0 } }));
        rig.snapshot.unisonVoices = unisonAfter;
        return rig.render (2048);
    };
    EXPECT_EQ (firstDifference (render (2.0f, 4.0f), render (2.0f, 2.0f)), -1);
}

// Every modulation moving, every ramp running and notes starting, stopping and being stolen in
// the middle of blocks: the samples must not depend on how the host cuts the blocks.
TEST (WrenfieldVoiceTest, OutputDoesNotDependOnTheBlockSizes)
{
    const auto render = [] (const std::vector<int>& blockSizes)
    {
        // Six voices for eight staggered notes, so the last two steal; note 51 is released at
        // sample 1500 and restarted at 2222.
        test::SynthesiserRig rig (48000.0, 6);
        auto& s = rig.snapshot;
        s.unisonVoices = 4.0f;
        s.unisonDetune = 12.0f;
        s.osc1Waveform = 4.0f;
        s.osc2Waveform = 1.0f;
        s.lfoPitchAmount = 30.0f;
        s.lfoFilterAmount = 1.5f;
        s.lfoSpreadAmount = 0.7f;
        s.lfoRate = 9.0f;
        s.lfoWaveform = 1.0f;
        s.filterResonance = 0.6f;
        s.filterDrive = 6.0f;
        s.ampSustain = 0.5f;

        juce::MidiBuffer first;
        for (int i = 0; i < 8; ++i)
            first.addEvent (MidiMessage::noteOn (1, 48 + 3 * i, (juce::uint8) (60 + 8 * i)), 17 * i + 3);
        first.addEvent (MidiMessage::noteOff (1, 51), 1500);
        first.addEvent (MidiMessage::noteOn (1, 51, (juce::uint8) 127), 2222);
        auto out = rig.render (4000, first, blockSizes);

        // Every ramp glides from here: tune, osc 2, filter, switches, detune, shapes, amounts.
        s.masterTune = 452.0f;
        s.osc2Semitone = -5.0f;
        s.osc2Level = -3.0f;
        s.filterCutoff = 600.0f;
        s.filterResonance = 0.9f;
        s.filterKeyTracking = 1.0f;
        s.filterEnabled = 0.0f;
        s.osc2Enabled = 0.0f;
        s.unisonDetune = 25.0f;
        s.osc1Waveform = 2.0f;
        s.osc1PulseWidth = 0.2f;
        s.lfoSpreadAmount = -0.4f;
        s.lfoPitchAmount = 0.0f;
        juce::MidiBuffer second;
        // The release and a new note one sample apart, mid-block for most of the size lists.
        second.addEvent (MidiMessage::allNotesOff (1), 3000);
        second.addEvent (MidiMessage::noteOn (1, 70, (juce::uint8) 90), 3001);
        const auto more = rig.render (6000, second, blockSizes);

        juce::AudioBuffer<float> all (2, 10000);
        for (int channel = 0; channel < 2; ++channel)
        {
            all.copyFrom (channel, 0, out, channel, 0, 4000);
            all.copyFrom (channel, 4000, more, channel, 0, 6000);
        }
        return all;
    };

    // One block larger than either render, used as the reference cutting.
    const auto whole = render ({ 100000 });
    for (const auto& sizes : { std::vector<int> { 1, 7, 64, 200 }, std::vector<int> { 13 }, std::vector<int> { 64 },
                               std::vector<int> { 1 } })
    {
        SCOPED_TRACE (::testing::PrintToString (sizes));
        EXPECT_EQ (firstDifference (render (sizes), whole), -1);
    }
}
} // namespace

namespace
{
// The voices of a synthesiser share the LFO pitch factors of each chunk; a voice working out its
// own must sound the same, through a steady amount, a gliding one and notes started mid-block.
TEST (WrenfieldVoiceTest, SharedPitchFactorsGiveTheVoicesOwnSamples)
{
    const auto render = [] (bool shared)
    {
        test::SynthesiserRig rig (48000.0, 8);
        // A null pointer makes each voice work out its own pitch ratios.
        if (! shared)
            for (int i = 0; i < 8; ++i)
                rig.voice (i).setSharedPitchRatios (nullptr);

        auto& s = rig.snapshot;
        s.unisonVoices = 3.0f;
        s.lfoPitchAmount = -40.0f;
        s.lfoRate = 7.0f;
        s.ampSustain = 0.8f;

        juce::MidiBuffer midi;
        for (int i = 0; i < 8; ++i)
            midi.addEvent (MidiMessage::noteOn (1, 40 + 5 * i, (juce::uint8) 100), 29 * i);
        // The first part renders in 256-sample blocks and the second in 100-sample blocks, so the
        // glide crosses blocks of both sizes.
        auto out = rig.render (3000, midi, 256);
        s.lfoPitchAmount = 25.0f; // glides over 20 ms
        const auto more = rig.render (3000, {}, 100);

        // Left then right of each render, joined into one vector so a single EXPECT_EQ covers both
        // channels of both parts.
        std::vector<float> all = test::channelOf (out, 0);
        for (const auto& part : { test::channelOf (out, 1), test::channelOf (more, 0), test::channelOf (more, 1) })
            all.insert (all.end(), part.begin(), part.end());
        return all;
    };

    EXPECT_EQ (render (true), render (false));
}
} // namespace

namespace
{
// The synthesiser renders its sounding voices two at a time with their filters side by side. Two
// voices rendered together must add exactly what they add one after the other: through a steal
// with its fade, a release that ends inside a chunk, a one-channel buffer and every LFO target.
TEST (WrenfieldVoiceTest, VoicesRenderedTogetherAddWhatTheyAddOneAfterTheOther)
{
    // Every pairing of two or four voices with stereo or mono output.
    for (const int numVoices : { 2, 4 })
    for (const int numChannels : { 2, 1 })
    {
        const auto render = [numChannels, numVoices] (bool together)
        {
            test::SynthesiserRig rig (44100.0, numVoices);
            auto& s = rig.snapshot;
            s.unisonVoices = 3.0f;
            s.lfoPitchAmount = 12.0f;
            s.lfoFilterAmount = -1.0f;
            s.lfoSpreadAmount = 0.5f;
            s.filterResonance = 0.8f;
            s.filterDrive = 10.0f;
            s.ampSustain = 0.7f;
            s.ampRelease = 0.004f;

            // Same seed in both renders, so together and apart receive identical LFO values.
            std::mt19937 generator (7);
            std::uniform_real_distribution<float> lfoValue (-1.0f, 1.0f);
            std::array<float, 64> lfo;
            juce::AudioBuffer<float> out (numChannels, 6000);
            out.clear();

            const auto events = [&] (int position)
            {
                // Events fall on chunk starts, as 2048 and 4096 are multiples of 64.
                if (position == 0)
                    for (int v = 0; v < numVoices; ++v)
                        rig.synth.noteOn (1, 50 + 7 * v, 0.9f - 0.1f * (float) v);
                if (position == 2048)
                    rig.synth.noteOn (1, 44, 1.0f); // steals one of them
                if (position == 4096)
                    rig.synth.allNotesOff (1, true); // short releases, ending mid-chunk
            };

            for (int start = 0; start < 6000; start += 64)
            {
                events (start);
                const int n = std::min (64, 6000 - start);
                for (auto& value : lfo)
                    value = lfoValue (generator);
                for (int v = 0; v < numVoices; ++v)
                    rig.voice (v).setLfoBuffer (lfo.data(), start, n);
                // Four voices go through renderFour and two through renderTogether; apart, each
                // voice renders alone into the same buffer.
                if (together && numVoices == 4)
                    WrenfieldVoice::renderFour (rig.voice (0), rig.voice (1), rig.voice (2), rig.voice (3), out, start,
                                                n);
                else if (together)
                    WrenfieldVoice::renderTogether (rig.voice (0), rig.voice (1), out, start, n);
                else
                    for (int v = 0; v < numVoices; ++v)
                        rig.voice (v).renderNextBlock (out, start, n);
            }
            // The 4 ms release, about 176 samples, has ended every voice well before sample 6000.
            EXPECT_EQ (rig.countActiveVoices(), 0);
            return out;
        };

        const auto together = render (true);
        const auto apart = render (false);
        for (int channel = 0; channel < numChannels; ++channel)
            EXPECT_EQ (test::channelOf (together, channel), test::channelOf (apart, channel))
                << numVoices << " voices, " << numChannels << " channels";
    }
}
} // namespace

namespace
{
// Processors with AVX2 run the oscillators and filters through AVX2 builds, others through the
// baseline builds. A synthesiser on each, through a busy passage (every waveform change, glides,
// all LFO targets, steals and releases), must give the same samples.
TEST (WrenfieldVoiceTest, Avx2AndBaselineBuildsGiveTheSameSamples)
{
    const auto render = [] (bool avx2)
    {
        test::SynthesiserRig rig (48000.0, 5);
        for (int i = 0; i < 5; ++i)
            rig.voice (i).setVectorKernelsAllowed (avx2);

        auto& s = rig.snapshot;
        s.unisonVoices = 4.0f;
        s.unisonDetune = 17.0f;
        s.lfoPitchAmount = -25.0f;
        s.lfoFilterAmount = 1.5f;
        s.lfoSpreadAmount = 0.6f;
        s.filterResonance = 0.85f;
        s.filterDrive = 12.0f;
        s.ampSustain = 0.6f;
        s.ampRelease = 0.05f;

        std::vector<float> all;
        for (int part = 0; part < 5; ++part)
        {
            // Three notes a part, so the five voices soon steal; the fourth part ends in releases.
            juce::MidiBuffer midi;
            // Notes start at samples 7, 308 and 609 of each part and move up a semitone per part,
            // so later parts steal from earlier ones.
            for (int i = 0; i < 3; ++i)
                midi.addEvent (MidiMessage::noteOn (1, 40 + 7 * i + part, (juce::uint8) (50 + 20 * i)), 301 * i + 7);
            if (part == 3)
                midi.addEvent (MidiMessage::allNotesOff (1), 1500);

            // Each part changes the shapes at its start: osc 1 waveform 0 to 4, osc 2 waveform 2,
            // 3, 4, 0, 1, pulse width 0.2 to 0.8 and detune 0 to 20.
            s.osc1Waveform = (float) part;
            s.osc2Waveform = (float) ((part + 2) % 5);
            s.osc1PulseWidth = 0.2f + 0.15f * (float) part;
            s.unisonDetune = 5.0f * (float) part;
            const auto out = rig.render (2000, midi, 256);
            for (int channel = 0; channel < 2; ++channel)
            {
                const auto samples = test::channelOf (out, channel);
                all.insert (all.end(), samples.begin(), samples.end());
            }
        }
        return all;
    };

    EXPECT_EQ (render (true), render (false));
}
} // namespace
