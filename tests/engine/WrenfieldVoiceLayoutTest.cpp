// The voice computes its note stage by stage over whole chunks for speed. Here a reference voice
// does the same maths the plain way, one sample at a time through every step, and the two must
// agree to the bit through notes, releases, steals, LFO moves and every parameter gliding.

#include "engine/WrenfieldVoice.h"
#include "tests/support/SynthesiserRig.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <random>

namespace
{
using namespace wrenfield;

// Returns value clamped into [minimum, maximum], or fallback when value is NaN or infinite; for
// example clean (500, 420, 460, 440) gives 460 and clean (NaN, 420, 460, 440) gives 440.
float clean (float value, float minimum, float maximum, float fallback)
{
    return std::isfinite (value) ? std::clamp (value, minimum, maximum) : fallback;
}

// Turns a parameter into exactly 0 or 1: anything at or above 0.5 after clamping counts as on, and
// so does a non-finite value, so 0.49 gives 0, 0.5 gives 1 and NaN gives 1.
float switchValue (float value)
{
    return ! std::isfinite (value) || std::clamp (value, 0.0f, 1.0f) >= 0.5f ? 1.0f : 0.0f;
}

// Keeps a reference to the rig's snapshot rather than a copy, so a parameter the script changes
// between chunks is picked up at the next render, exactly when the real voice sees it.
class ReferenceVoice
{
public:
    // The oscillator bank and transient engine take the same voice index as the rig's voice under
    // test; runScript always passes 0.
    ReferenceVoice (const ParameterSnapshot& snapshot, int voiceIndex) :
        p (snapshot), oscillators (voiceIndex), transient (voiceIndex)
    {
    }

    // Must run before the first startNote, since it sets every ramp length from the rate; setLayer
    // needs the transient engine already prepared.
    void prepare (double rate)
    {
        oscillators.prepare (rate);
        ampEnvelope.prepare (rate);
        filterEnvelope.prepare (rate);
        transient.prepare (rate);
        setLayer();
        filter.prepare (rate);
        // Parameter glides last 20 ms, rounded down: 882 samples at 44100 Hz, 960 at 48000 and
        // 1920 at 96000.
        const int length = (int) std::floor (rate * 0.02);
        for (auto* ramp : { &osc2Level, &cutoffLog2, &resonance, &keyTracking, &envelopeAmount, &lfoFilterAmount,
                            &lfoPitchAmount, &lfoSpreadAmount })
            ramp->setRampLength (length);
        osc1Frequency.setRampLength (length);
        osc2Frequency.setRampLength (length);
        // The oscillator 2 switch fades over 5 ms (220 samples at 44100 Hz) and the filter switch
        // over 10 ms (441 samples).
        osc2Enable.setRampLength ((int) std::floor (rate * 0.005));
        filterEnable.setRampLength ((int) std::floor (rate * 0.01));
        // The steal fade lasts 2 ms rounded, 88 samples at 44100 Hz; the lower bound of 1 keeps
        // the division in render from ever being by zero.
        stealFadeLength = std::max (1, (int) std::round (rate * 0.002));
    }

    // Equal temperament around note 69 at the master tune: note 57 at 440 gives 440 * 2^(-12/12) =
    // 220 Hz.
    double noteHz() const { return clean (p.masterTune, 420, 460, 440) * std::exp2 ((note - 69) / 12.0); }

    // Octave and semitone are rounded to whole steps and fine is in cents; octave 1, semitone 12,
    // fine -7 gives (12 + 12 - 0.07) / 12 octaves, which is 2393 cents above the note.
    double osc2Hz() const
    {
        const double octave = std::round (clean (p.osc2Octave, -1, 1, 0));
        const double semitone = std::round (clean (p.osc2Semitone, -12, 12, 0));
        const double fine = clean (p.osc2FineTune, -50, 50, -7);
        return noteHz() * std::exp2 ((octave * 12.0 + semitone + fine * 0.01) / 12.0);
    }

    // Decibels to linear gain: 0 dB gives 1, -60 dB gives 0.001 and the fallback -15 dB gives
    // about 0.178.
    float osc2Gain() const { return std::pow (10.0f, 0.05f * clean (p.osc2Level, -60, 0, -15)); }

    OscillatorShapes shapes() const
    {
        return { toWaveformIndex (p.osc1Waveform), clean (p.osc1PulseWidth, 0.05f, 0.95f, 0.5f),
                 toWaveformIndex (p.osc2Waveform), clean (p.osc2PulseWidth, 0.05f, 0.95f, 0.5f) };
    }

    // Snaps every ramp straight to its target, so a new note never glides from the previous note's
    // values; velocity 1 becomes a gain of 0.08.
    void startNote (int midiNote, float velocity)
    {
        active = true;
        note = midiNote;
        velocityGain = velocity * 0.08f;
        osc1Frequency.snapTo (noteHz());
        osc2Frequency.snapTo (osc2Hz());
        osc2Level.snapTo (osc2Gain());
        osc2Enable.snapTo (switchValue (p.osc2Enabled));
        // The unison count is read only here, rounded into 1 to 4; render updates detune, spread
        // and shapes but never the count.
        oscillators.noteOn (note, (int) std::round (clean (p.unisonVoices, 1, 4, 2)), clean (p.unisonDetune, 0, 30, 4),
                            clean (p.stereoSpread, 0, 1, 0.35f), shapes());
        setLayer();
        transient.noteOn (note);
        filter.setCutoff (clean (p.filterCutoff, 20, 20000, 1800));
        filter.setResonance (clean (p.filterResonance, 0, 1, 0.18f));
        filter.setDrive (p.filterDrive);
        // Reset after the cutoff, resonance and drive are set, so the new note's filter starts
        // from cleared state at the new settings.
        filter.reset();
        snapOrSet (true);
        // Zero forces a spread update on the note's first sample.
        spreadCountdown = 0;
        // Each envelope is reset before it takes new parameters and starts, so nothing of a stolen
        // note's envelope carries over.
        ampEnvelope.reset();
        ampEnvelope.setParameters (p.ampAttack, p.ampDecay, p.ampSustain, p.ampRelease);
        ampEnvelope.noteOn();
        filterEnvelope.reset();
        filterEnvelope.setParameters (p.filterAttack, p.filterDecay, p.filterSustain, p.filterRelease);
        filterEnvelope.noteOn();
    }

    // With tail-off and a sounding amp envelope, both envelopes release and the note plays on;
    // otherwise the last output sample is kept as a fade and the voice is reset at once.
    void stopNote (bool allowTailOff)
    {
        if (allowTailOff && ampEnvelope.isActive())
        {
            ampEnvelope.noteOff();
            filterEnvelope.noteOff();
            return;
        }
        // endNote clears last but leaves stealFade and stealFadeRemaining, so the fade survives
        // into the next startNote and is heard only once render runs again on an active voice.
        stealFade = last;
        stealFadeRemaining = stealFadeLength;
        endNote();
    }

    // Adds n samples into left and right; lfo[i] belongs to sample i (null: no LFO block).
    void render (float* left, float* right, int n, const float* lfoValues, int lfoCount)
    {
        // An inactive voice adds nothing, and a pending steal fade stays unheard until a note
        // starts.
        if (! active || n <= 0)
            return;

        // Targets are refreshed on every call, so a parameter change glides from wherever its ramp
        // currently stands.
        osc1Frequency.setTarget (noteHz());
        osc2Frequency.setTarget (osc2Hz());
        osc2Level.setTarget (osc2Gain());
        osc2Enable.setTarget (switchValue (p.osc2Enabled));
        ampEnvelope.setParameters (p.ampAttack, p.ampDecay, p.ampSustain, p.ampRelease);
        filterEnvelope.setParameters (p.filterAttack, p.filterDecay, p.filterSustain, p.filterRelease);
        setLayer();
        snapOrSet (false);
        filter.setDrive (p.filterDrive);
        const float baseSpread = clean (p.stereoSpread, 0, 1, 0.35f);
        oscillators.setDetune (clean (p.unisonDetune, 0, 30, 4));
        oscillators.setOscillatorShapes (shapes());
        // With the spread LFO amount at zero both now and at its target, the base spread is set
        // once for the block; otherwise the 16-sample updates below set it.
        if (lfoSpreadAmount.getCurrentValue() == 0.0f && lfoSpreadAmount.getTargetValue() == 0.0f)
            oscillators.setSpread (baseSpread);

        for (int s = 0; s < n; ++s)
        {
            // Samples past lfoCount, or with no LFO buffer, read 0; NaN also becomes 0, and values
            // are clamped to ±1, so 1.3 is read as 1.
            float lfo = lfoValues != nullptr && s < lfoCount ? lfoValues[s] : 0.0f;
            lfo = std::isfinite (lfo) ? std::clamp (lfo, -1.0f, 1.0f) : 0.0f;

            // Every ramp advances on every sample, even when its value goes unused, so ramp
            // positions never depend on what else is switched on.
            const float fa = lfoFilterAmount.getNextValue();
            const float pa = lfoPitchAmount.getNextValue();
            const float sa = lfoSpreadAmount.getNextValue();
            double f1 = osc1Frequency.getNextValue();
            double f2 = osc2Frequency.getNextValue();
            // The amount is in cents scaled by the LFO: amount 50 at LFO 1 multiplies both
            // frequencies by 2^(50/1200), about 1.0293; at 0 the ramp values pass through
            // untouched.
            if (pa != 0.0f)
            {
                const double r = std::exp2 ((double) (pa * lfo) / 1200.0);
                f1 *= r;
                f2 *= r;
            }

            // Spread is refreshed every 16 samples; the countdown carries across render calls, so
            // the update grid follows the note rather than the chunk boundaries.
            if (spreadCountdown <= 0)
            {
                float spread = baseSpread;
                if (sa != 0.0f)
                {
                    const float m = std::clamp (sa * lfo, -1.0f, 1.0f);
                    // Positive modulation moves towards 1 and negative towards 0: with base 0.35,
                    // m = 0.5 gives 0.35 + 0.5 * 0.65 = 0.675 and m = -0.5 gives 0.35 - 0.5 * 0.35
                    // = 0.175.
                    spread = std::clamp (m >= 0.0f ? baseSpread + m * (1.0f - baseSpread) : baseSpread + m * baseSpread,
                                         0.0f, 1.0f);
                }
                oscillators.setSpread (spread);
                spreadCountdown = 16;
            }
            --spreadCountdown;

            const float e2 = osc2Enable.getNextValue();
            const float g2 = osc2Level.getNextValue();
            const auto frame = oscillators.renderSample (f1, f2, g2, e2);
            // The transient is added equally to both sides before the filter.
            const float t = transient.processSample();
            const float l = frame.left + t, r = frame.right + t;

            const float fe = filterEnvelope.getNextSample();
            const float kt = keyTracking.getNextValue();
            const float ea = envelopeAmount.getNextValue();
            const float lc = cutoffLog2.getNextValue();
            // Cutoff is worked out in octaves: log2 of the cutoff, plus octaves above note 60
            // times key tracking, plus envelope amount times envelope, plus the LFO; cutoff 600 at
            // note 72 with full tracking gives log2 (600) + 1, that is 1200 Hz.
            float x = lc + ((float) (note - 60) / 12.0f) * kt + ea * fe;
            if (fa != 0.0f)
                x += fa * lfo;

            filter.setCutoff (std::exp2 (x));
            filter.setResonance (resonance.getNextValue());
            float yl = l, yr = r;
            filter.processSample (yl, yr);

            const float fm = filterEnable.getNextValue();
            const float a = ampEnvelope.getNextSample() * velocityGain;
            // The filter switch crossfades dry into filtered (0 is dry, 1 is filtered) over its 10
            // ms ramp; the result is scaled by envelope times velocity gain.
            float outL = (l + (yl - l) * fm) * a;
            float outR = (r + (yr - r) * fm) * a;
            if (stealFadeRemaining > 0)
            {
                // A linear fade of the stolen note's last sample: with a length of 88, the first
                // sample adds all of it and the 88th adds 1/88.
                const float k = (float) stealFadeRemaining / (float) stealFadeLength;
                outL += k * stealFade.left;
                outR += k * stealFade.right;
                --stealFadeRemaining;
            }
            // last includes the fade, so a steal arriving during another fade carries the combined
            // sample.
            last = { outL, outR };

            // A one-channel buffer gets the mean of both sides.
            if (right != nullptr)
            {
                left[s] += outL;
                right[s] += outR;
            }
            else
            {
                left[s] += (outL + outR) * 0.5f;
            }

            // Checked after the sample is added, so the release's final sample is still heard; the
            // note ends there, drops any remaining fade and leaves the rest of the chunk
            // untouched.
            if (! ampEnvelope.isActive())
            {
                endNote();
                stealFade = {};
                stealFadeRemaining = 0;
                return;
            }
        }
    }

    // Compared after each chunk with the real voice's isVoiceActive.
    bool active = false;

private:
    // Forwards all transient and noise settings; called at prepare, note-on and every render.
    void setLayer()
    {
        transient.setParameters (p.transientEnabled, p.transientLevel, p.transientDecay, p.transientTone,
                                 p.noiseEnabled, p.noiseLevel, p.noiseDecay, p.noiseTone);
    }

    template <typename RampType>
    static void snapOrSet (RampType& ramp, float target, bool snap)
    {
        if (snap)
            ramp.snapTo (target);
        else
            ramp.setTarget (target);
    }

    // Note-on snaps the filter and LFO ramps while render glides them; cutoff ramps in log2, so
    // its glide is even in octaves rather than in Hz.
    void snapOrSet (bool snap)
    {
        snapOrSet (cutoffLog2, std::log2 (clean (p.filterCutoff, 20, 20000, 1800)), snap);
        snapOrSet (resonance, clean (p.filterResonance, 0, 1, 0.18f), snap);
        snapOrSet (keyTracking, clean (p.filterKeyTracking, 0, 1, 0.35f), snap);
        snapOrSet (envelopeAmount, clean (p.filterEnvAmount, -5, 5, 2.5f), snap);
        snapOrSet (filterEnable, switchValue (p.filterEnabled), snap);
        snapOrSet (lfoFilterAmount, clean (p.lfoFilterAmount, -2, 2, 0), snap);
        snapOrSet (lfoPitchAmount, clean (p.lfoPitchAmount, -50, 50, 0), snap);
        snapOrSet (lfoSpreadAmount, clean (p.lfoSpreadAmount, -1, 1, 0), snap);
    }

    // Clears the note's state but not stealFade or stealFadeRemaining; stopNote sets those before
    // calling it, and render clears them itself when a release ends.
    void endNote()
    {
        active = false;
        ampEnvelope.reset();
        filterEnvelope.reset();
        transient.reset();
        filter.reset();
        oscillators.reset();
        spreadCountdown = 0;
        velocityGain = 0.0f;
        last = {};
    }

    // Must outlive the reference voice; in runScript it is the rig's snapshot.
    const ParameterSnapshot& p;
    UnisonOscillatorBank oscillators;
    EnvelopeGenerator ampEnvelope { false };
    EnvelopeGenerator filterEnvelope { true };
    TransientNoiseEngine transient;
    LadderFilter filter;
    LinearRamp<double> osc1Frequency { 440.0 };
    MultiplicativeRamp<double> osc2Frequency { 440.0 };
    LinearRamp<float> osc2Level, osc2Enable, cutoffLog2, resonance, keyTracking, envelopeAmount, filterEnable,
        lfoFilterAmount, lfoPitchAmount, lfoSpreadAmount;
    int spreadCountdown = 0, note = 69, stealFadeRemaining = 0, stealFadeLength = 1;
    float velocityGain = 0.0f;
    StereoSample last, stealFade;
};

// One step of the script both voices follow.
struct Step
{
    int chunk;                                       // samples to render next
    std::function<void (ParameterSnapshot&)> change; // parameter moves before it, if any
    int noteOn = -1;                                 // a note started (or stolen) before it
    // Releases every note on channel 1 with tail-off before the chunk.
    bool noteOff = false;
};

// Each step applies its parameter change, then any note-on (stealing first if the voice is busy),
// then any note-off, fills the LFO, renders both voices and demands identical samples and the same
// active state.
void runScript (double rate, int numChannels, const std::vector<Step>& script, unsigned seed)
{
    test::SynthesiserRig rig (rate, 1);
    auto& voice = rig.voice (0);
    ReferenceVoice reference (rig.snapshot, 0);
    reference.prepare (rate);

    std::mt19937 generator (seed);
    // Draws run slightly past ±1 so the clamp is exercised.
    std::uniform_real_distribution<float> lfoValue (-1.3f, 1.3f);
    std::array<float, 64> lfo;

    int position = 0;
    for (const auto& step : script)
    {
        if (step.change)
            step.change (rig.snapshot);
        if (step.noteOn >= 0)
        {
            // Velocity depends on the note: 57 and 64 give 0.4, 45 gives 0.6, 81 and 60 give 0.7.
            const float velocity = 0.3f + 0.1f * (float) (step.noteOn % 7);
            // Checked before the framework note-on, which would make the voice active again.
            if (voice.isVoiceActive())
                reference.stopNote (false); // the framework stops a busy voice without tail first
            rig.synth.noteOn (1, step.noteOn, velocity);
            reference.startNote (step.noteOn, velocity);
        }
        if (step.noteOff)
        {
            rig.synth.allNotesOff (1, true);
            reference.stopNote (true);
        }

        for (auto& value : lfo)
            value = generator() % 97 == 0 ? std::numeric_limits<float>::quiet_NaN() : lfoValue (generator);

        // Longer stretches than one LFO chunk read the LFO as 0 past its end, in both voices.
        const int lfoCount = std::min (step.chunk, 64);
        juce::AudioBuffer<float> expected (numChannels, step.chunk), actual (numChannels, step.chunk);
        expected.clear();
        actual.clear();
        // Both voices are handed the same LFO values and the same snapshot.
        reference.render (expected.getWritePointer (0), numChannels > 1 ? expected.getWritePointer (1) : nullptr,
                          step.chunk, lfo.data(), lfoCount);
        voice.setLfoBuffer (lfo.data(), 0, lfoCount);
        voice.renderNextBlock (actual, 0, step.chunk);

        for (int channel = 0; channel < numChannels; ++channel)
            for (int i = 0; i < step.chunk; ++i)
                ASSERT_EQ (actual.getSample (channel, i), expected.getSample (channel, i))
                    << "channel " << channel << ", sample " << position + i;
        // Catches a note ending on a different sample even when both voices add silence.
        ASSERT_EQ (voice.isVoiceActive(), reference.active) << position;
        position += step.chunk;
    }
}

// The same seed always gives the same script, so runScript can replay it at several rates.
std::vector<Step> makeScript (unsigned seed)
{
    std::mt19937 generator (seed);
    // Mostly the synthesiser's chunks, now and then a longer stretch.
    const auto chunk = [&generator]
    { return generator() % 5 == 0 ? 1 + (int) (generator() % 200) : 1 + (int) (generator() % 64); };

    std::vector<Step> script;
    // Appends count steps, with only the first one carrying the change, note-on or note-off.
    const auto add = [&] (int count, std::function<void (ParameterSnapshot&)> change = {}, int noteOn = -1,
                          bool noteOff = false)
    {
        for (int i = 0; i < count; ++i)
            script.push_back ({ chunk(), i == 0 ? change : nullptr, i == 0 ? noteOn : -1, i == 0 && noteOff });
    };

    const auto busy = [] (ParameterSnapshot& s)
    {
        s.unisonVoices = 4;
        s.unisonDetune = 14;
        s.lfoPitchAmount = 35;
        s.lfoFilterAmount = -1.2f;
        s.lfoSpreadAmount = 0.8f;
        s.filterResonance = 0.7f;
        s.filterDrive = 9;
        s.osc1Waveform = 4;
        s.osc1PulseWidth = 0.3f;
        s.osc2Waveform = 1;
        s.ampSustain = 0.6f;
        s.filterSustain = 0.3f;
    };

    add (3);                                         // nothing playing
    add (40, busy, 57);                              // a busy note
    add (20, [] (ParameterSnapshot& s) { s.masterTune = 451; s.osc2Semitone = 5; s.osc2FineTune = 33; });
    add (20, [] (ParameterSnapshot& s) { s.filterCutoff = 300; s.filterKeyTracking = 1; s.filterEnvAmount = -3; });
    add (20, [] (ParameterSnapshot& s) { s.filterEnabled = 0; s.osc2Enabled = 0; s.osc1Waveform = 3; });
    add (20, [] (ParameterSnapshot& s) { s.lfoSpreadAmount = 0; s.lfoPitchAmount = 0; s.stereoSpread = 0.9f; });
    add (20, [] (ParameterSnapshot& s) { s.lfoFilterAmount = 0; s.filterEnabled = 1; s.unisonDetune = 0; });
    // Note 64 steals the busy note while the spread LFO swings to its negative end.
    add (30, [] (ParameterSnapshot& s) { s.lfoSpreadAmount = -1; s.osc2Enabled = 1; s.osc2Level = -2; }, 64);
    add (10, [] (ParameterSnapshot& s) { s.ampRelease = 0.01f; s.filterRelease = 0.2f; }, -1, true);
    add (10, [] (ParameterSnapshot& s) { s.unisonVoices = 1; s.ampAttack = 0.2f; }, 45);
    add (10, [] (ParameterSnapshot& s) { s.unisonVoices = 3; s.lfoPitchAmount = -50; s.ampSustain = 1; }, 81);
    add (30, [] (ParameterSnapshot& s) { s.ampRelease = 0.003f; s.transientLevel = 0; }, -1, true);
    add (5, {}, 60);                                 // a fresh note after the voice freed itself
    return script;
}

// Each script is replayed at three rates, one of them into a one-channel buffer, each with a
// different LFO seed.
TEST (WrenfieldVoiceLayoutTest, ChunkedVoiceMatchesThePlainPerSampleVoice)
{
    for (const unsigned seed : { 1u, 2u, 3u })
    {
        SCOPED_TRACE (seed);
        const auto script = makeScript (seed);
        runScript (44100.0, 2, script, seed);
        runScript (48000.0, 1, script, seed + 10);
        runScript (96000.0, 2, script, seed + 20);
    }
}
} // namespace
