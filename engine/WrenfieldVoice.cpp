/*
 * Renders one note in chunks of up to 64 samples. renderNextBlock refreshes the block-rate targets
 * from the snapshot once per call, skipping the work when the snapshot is bit-identical to the
 * last one applied. For each chunk it runs renderFront (LFO read, ramps, pitch modulation,
 * oscillators, envelopes, layer, cutoff), then the ladder filter on the scratch wet copy, then
 * renderBack (dry/wet mix, amplitude, steal fade, adding into the buffer). renderTogether and
 * renderFour run the same stages for two or four voices and pair only the filter calls, so the
 * summed output matches separate calls. A hard stop passes the voice's last output to a linear
 * fade that is added on top of the next note.
 */
#include "engine/WrenfieldVoice.h"

#include "engine/WrenfieldSynthesiser.h"
#include "engine/dsp/FloatLanes.h"
#include "engine/dsp/SafeValues.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>

namespace wrenfield
{
namespace
{
// The snapshot is clean already; the voice still guards every value where it uses it, so a
// snapshot filled by other means cannot make it misbehave.
float roundedClean (float value, float minimum, float maximum, float fallback) noexcept
{
    // std::round takes halves away from zero, so a unison value of 2.5 gives 3 copies.
    return std::round (limitOr (value, minimum, maximum, fallback));
}

// A non-finite value counts as on. Otherwise the value is clamped to 0..1 and is on from 0.5 up:
// 0.49 is off, 0.5 is on, and 7 clamps to 1 and is on.
bool isOn (float value) noexcept { return ! std::isfinite (value) || std::clamp (value, 0.0f, 1.0f) >= 0.5f; }

// Gives exactly 0 or 1 as a ramp target, so the enable ramps always fade between fully off and
// fully on.
float switchValue (float value) noexcept { return isOn (value) ? 1.0f : 0.0f; }

// The cutoff is handled as log2 of Hz, so ramps and modulation move it in octaves; 1800 Hz is
// about 10.81.
float cutoffLog2Of (const ParameterSnapshot& p) noexcept
{
    return std::log2 (limitOr (p.filterCutoff, 20.0f, 20000.0f, 1800.0f));
}

float resonanceOf (const ParameterSnapshot& p) noexcept { return limitOr (p.filterResonance, 0.0f, 1.0f, 0.18f); }
float keyTrackingOf (const ParameterSnapshot& p) noexcept { return limitOr (p.filterKeyTracking, 0.0f, 1.0f, 0.35f); }
float envelopeAmountOf (const ParameterSnapshot& p) noexcept { return limitOr (p.filterEnvAmount, -5.0f, 5.0f, 2.5f); }
float lfoFilterAmountOf (const ParameterSnapshot& p) noexcept { return limitOr (p.lfoFilterAmount, -2.0f, 2.0f, 0.0f); }
float lfoPitchAmountOf (const ParameterSnapshot& p) noexcept { return limitOr (p.lfoPitchAmount, -50.0f, 50.0f, 0.0f); }
float lfoSpreadAmountOf (const ParameterSnapshot& p) noexcept { return limitOr (p.lfoSpreadAmount, -1.0f, 1.0f, 0.0f); }
float detuneOf (const ParameterSnapshot& p) noexcept { return limitOr (p.unisonDetune, 0.0f, 30.0f, 4.0f); }
float spreadOf (const ParameterSnapshot& p) noexcept { return limitOr (p.stereoSpread, 0.0f, 1.0f, 0.35f); }
// Rounded to a whole count of unison copies, so 3.4 gives 3.
int unisonCopiesOf (const ParameterSnapshot& p) noexcept
{
    return (int) roundedClean (p.unisonVoices, 1.0f, 4.0f, 2.0f);
}

void setEnvelopeParameters (EnvelopeGenerator& amp, EnvelopeGenerator& filter, const ParameterSnapshot& p) noexcept
{
    amp.setParameters (p.ampAttack, p.ampDecay, p.ampSustain, p.ampRelease);
    filter.setParameters (p.filterAttack, p.filterDecay, p.filterSustain, p.filterRelease);
}

void setLayerParameters (TransientNoiseEngine& layer, const ParameterSnapshot& p) noexcept
{
    layer.setParameters (p.transientEnabled, p.transientLevel, p.transientDecay, p.transientTone, p.noiseEnabled,
                         p.noiseLevel, p.noiseDecay, p.noiseTone);
}
} // namespace

// Members initialise in declaration order and defaultSettings comes before parameters, so the
// fallback address points at an object that is already built. A null snapshot makes the voice read
// its own defaults for its whole life.
WrenfieldVoice::WrenfieldVoice (const ParameterSnapshot* snapshot, int voiceIndex) noexcept :
    defaultSettings (ParameterReader().read()),
    parameters (snapshot != nullptr ? snapshot : &defaultSettings),
    oscillators (voiceIndex),
    transient (voiceIndex)
{
}

WrenfieldVoice::~WrenfieldVoice() = default;

bool WrenfieldVoice::canPlaySound (juce::SynthesiserSound* sound)
{
    // Only a WrenfieldSound is accepted; every other sound is refused.
    return dynamic_cast<WrenfieldSound*> (sound) != nullptr;
}

// The voice ignores the pitch wheel and controllers.
void WrenfieldVoice::pitchWheelMoved (int) {}
void WrenfieldVoice::controllerMoved (int, int) {}

void WrenfieldVoice::setCurrentPlaybackSampleRate (double newRate)
{
    // The framework hands a new voice its own stored rate, which is 0 until the first prepare.
    const double rate = sanitiseSampleRate (newRate);
    // The base class stores the sanitised rate, not the raw one it was given.
    juce::SynthesiserVoice::setCurrentPlaybackSampleRate (rate);
    // prepare resets the blocks, so the next render must apply the snapshot again even if it has
    // not changed.
    appliedSnapshotIsCurrent = false;

    const auto& p = *parameters;
    oscillators.prepare (rate);
    ampEnvelope.prepare (rate);
    filterEnvelope.prepare (rate);
    transient.prepare (rate);
    // The layer gets its settings again after prepare, using the current snapshot.
    setLayerParameters (transient, p);
    filter.prepare (rate);
    appliedCutoffLog2 = std::numeric_limits<float>::quiet_NaN(); // prepare may have limited the cutoff again

    // rampSeconds becomes a length in samples, about 960 at 48 kHz.
    const int rampLength = floorSamples (rate, rampSeconds);
    for (auto* ramp : { &osc2Level, &cutoffLog2, &resonance, &keyTracking, &envelopeAmount, &lfoFilterAmount,
                        &lfoPitchAmount, &lfoSpreadAmount })
        ramp->setRampLength (rampLength);
    // The frequency ramps are double-valued and of two kinds, linear and multiplicative, so they
    // cannot join the list of float ramps above. They get the same length.
    osc1Frequency.setRampLength (rampLength);
    osc2Frequency.setRampLength (rampLength);
    // The enable switches ramp faster than other settings: 5 ms for osc 2 and 10 ms for the
    // filter.
    osc2Enable.setRampLength (floorSamples (rate, osc2EnableRampSeconds));
    filterEnable.setRampLength (floorSamples (rate, filterEnableRampSeconds));

    // The 2 ms steal fade is about 96 samples at 48 kHz, and renderBack divides by this length.
    stealFadeLength = roundSamples (rate, stealFadeSeconds);
}

double WrenfieldVoice::getNoteFrequency (int midiNote) const noexcept
{
    // Equal temperament from A = note 69: at a tune of 440, note 81 gives 880 Hz and note 57 gives
    // 220 Hz.
    const double tune = limitOr (parameters->masterTune, 420.0f, 460.0f, 440.0f);
    return tune * std::exp2 ((double) (midiNote - 69) / 12.0);
}

double WrenfieldVoice::getOsc2Frequency (int midiNote) const noexcept
{
    const auto& p = *parameters;
    const double octave = roundedClean (p.osc2Octave, -1.0f, 1.0f, 0.0f);
    const double semitone = roundedClean (p.osc2Semitone, -12.0f, 12.0f, 0.0f);
    const double fineCents = limitOr (p.osc2FineTune, -50.0f, 50.0f, -7.0f);
    // Example: note 69 at 440 Hz, octave +1, semitone 0, fine -7 cents gives 880 × 2^(-0.07/12),
    // about 876.4 Hz.
    return getNoteFrequency (midiNote) * std::exp2 ((octave * 12.0 + semitone + fineCents * 0.01) / 12.0);
}

float WrenfieldVoice::getOsc2Gain() const noexcept
{
    // Converts decibels to a gain: -15 dB gives 10^-0.75, about 0.178; 0 dB gives 1 and -60 dB
    // gives 0.001.
    return std::pow (10.0f, 0.05f * limitOr (parameters->osc2Level, -60.0f, 0.0f, -15.0f));
}

OscillatorShapes WrenfieldVoice::getOscillatorShapes() const noexcept
{
    const auto& p = *parameters;
    return { toWaveformIndex (p.osc1Waveform), limitOr (p.osc1PulseWidth, 0.05f, 0.95f, 0.5f),
             toWaveformIndex (p.osc2Waveform), limitOr (p.osc2PulseWidth, 0.05f, 0.95f, 0.5f) };
}

void WrenfieldVoice::setLfoBuffer (const float* values, int startSample, int numSamples) noexcept
{
    // The pointer is not owned and is read only during the next render. A negative count becomes
    // 0, so readLfoChunk then reads only zeros.
    lfoValues = values;
    lfoStart = startSample;
    lfoCount = std::max (0, numSamples);
}

void WrenfieldVoice::setSharedPitchRatios (LfoPitchRatios* ratios) noexcept { sharedPitchRatios = ratios; }

void WrenfieldVoice::setVectorKernelsAllowed (bool allowed) noexcept
{
    // The oscillators and the filter are switched together.
    oscillators.setVectorKernelAllowed (allowed);
    filter.setVectorKernelAllowed (allowed);
}

void WrenfieldVoice::clearStealFade() noexcept
{
    // Zero remaining samples makes renderBack's fade loop add nothing.
    stealFadeLeft = stealFadeRight = 0.0f;
    stealFadeRemaining = 0;
}

void WrenfieldVoice::startNote (int midiNoteNumber, float velocity, juce::SynthesiserSound*, int)
{
    const auto& p = *parameters;
    appliedSnapshotIsCurrent = false;
    // The note is clamped to 0..127 before any pitch is worked out from it.
    note = std::clamp (midiNoteNumber, 0, 127);
    // A non-finite velocity plays silent. Full velocity 1.0 gives a gain of 0.08.
    velocityGain = (std::isfinite (velocity) ? std::clamp (velocity, 0.0f, 1.0f) : 0.0f) * velocityScale;

    // The pitch is snapped, so a new note starts at its own pitch instead of gliding from the
    // previous note's.
    updatePitchTargets (true);
    osc2Enable.snapTo (switchValue (p.osc2Enabled));

    oscillators.noteOn (note, unisonCopiesOf (p), detuneOf (p), spreadOf (p), getOscillatorShapes());

    setLayerParameters (transient, p);
    transient.noteOn (note);

    // The filter starts straight at the snapshot cutoff, and reset drops the last note's filter
    // state. The NaN exponent below never compares equal, so the first rendered sample always
    // works out a fresh exp2.
    filter.setCutoff (limitOr (p.filterCutoff, 20.0f, 20000.0f, 1800.0f));
    filter.setResonance (resonanceOf (p));
    filter.setDrive (p.filterDrive);
    filter.reset();
    appliedCutoffLog2 = std::numeric_limits<float>::quiet_NaN();

    // Must follow updatePitchTargets, which refreshes cutoffLog2Target for the cutoff ramp to snap
    // to.
    updateFilterAndLfoRamps (true);
    // A countdown of 0 makes the first chunk set the stereo spread on its first sample.
    spreadCountdown = 0;

    // Each envelope is reset before noteOn so the note starts afresh instead of from the level the
    // previous note left.
    ampEnvelope.reset();
    ampEnvelope.setParameters (p.ampAttack, p.ampDecay, p.ampSustain, p.ampRelease);
    ampEnvelope.noteOn();
    filterEnvelope.reset();
    filterEnvelope.setParameters (p.filterAttack, p.filterDecay, p.filterSustain, p.filterRelease);
    filterEnvelope.noteOn();
}

void WrenfieldVoice::stopNote (float, bool allowTailOff)
{
    // Tail-off applies only while the amplitude envelope is still running. The voice stays active
    // until renderBack sees the envelope end; otherwise the code falls through to a hard stop.
    if (allowTailOff && ampEnvelope.isActive())
    {
        ampEnvelope.noteOff();
        filterEnvelope.noteOff();
        return;
    }

    // A hard stop: whatever the voice last gave fades out over the next note instead of clicking.
    stealFadeLeft = lastOutputLeft;
    stealFadeRight = lastOutputRight;
    stealFadeRemaining = stealFadeLength;
    // clearNoteState zeroes lastOutputLeft and lastOutputRight, so the fade must take them first,
    // as above. It does not touch the steal fade, so the fade carries into the next note.
    clearNoteState();
    // Frees the voice, which the synthesiser can then give a new note.
    clearCurrentNote();
}

void WrenfieldVoice::clearNoteState() noexcept
{
    ampEnvelope.reset();
    filterEnvelope.reset();
    transient.reset();
    filter.reset();
    oscillators.reset();
    // The old LFO pointer is dropped; readLfoChunk gives zeros while the pointer is null.
    lfoValues = nullptr;
    lfoCount = 0;
    spreadCountdown = 0;
    velocityGain = 0.0f;
    lastOutputLeft = lastOutputRight = 0.0f;
}

bool WrenfieldVoice::PitchInputs::operator== (const PitchInputs& other) const noexcept
{
    // Floats compare with ==, so a NaN input never matches and its targets are worked out again on
    // every call.
    return masterTune == other.masterTune && osc2Octave == other.osc2Octave && osc2Semitone == other.osc2Semitone
        && osc2FineTune == other.osc2FineTune && note == other.note;
}

// Frequencies, osc 2 gain and the cutoff exponent cost a pow, exp2 or log2 each; a render call
// that finds their inputs as before finds the targets as before, so they are kept.
void WrenfieldVoice::updatePitchTargets (bool snap) noexcept
{
    const auto& p = *parameters;
    const PitchInputs inputs { p.masterTune, p.osc2Octave, p.osc2Semitone, p.osc2FineTune, note };
    // The starting pitchInputs holds note -1, which no clamped note equals, so the first call
    // always computes both frequencies.
    if (! (inputs == pitchInputs))
    {
        pitchInputs = inputs;
        osc1FrequencyTarget = getNoteFrequency (note);
        osc2FrequencyTarget = getOsc2Frequency (note);
    }
    if (! (p.osc2Level == osc2LevelInput))
    {
        osc2LevelInput = p.osc2Level;
        osc2GainTarget = getOsc2Gain();
    }
    if (! (p.filterCutoff == cutoffInput))
    {
        cutoffInput = p.filterCutoff;
        cutoffLog2Target = cutoffLog2Of (p);
    }

    // Snapping jumps the ramps to their targets; setTarget glides over the ramp length set in
    // setCurrentPlaybackSampleRate.
    if (snap)
    {
        osc1Frequency.snapTo (osc1FrequencyTarget);
        osc2Frequency.snapTo (osc2FrequencyTarget);
        osc2Level.snapTo (osc2GainTarget);
    }
    else
    {
        osc1Frequency.setTarget (osc1FrequencyTarget);
        osc2Frequency.setTarget (osc2FrequencyTarget);
        osc2Level.setTarget (osc2GainTarget);
    }
}

void WrenfieldVoice::setBlockRateTargets() noexcept
{
    const auto& p = *parameters;

    // The synthesiser renders a host block in several calls with the same snapshot. Each setter
    // below leaves everything as it is when given what it was given before, so a snapshot equal to
    // the last one, bit for bit, needs only the spread step at the end.
    if (! (appliedSnapshotIsCurrent && std::memcmp (&p, &appliedSnapshot, sizeof p) == 0))
    {
        // The copy is kept for the next call's bytewise compare.
        appliedSnapshot = p;
        appliedSnapshotIsCurrent = true;
        setTargetsFromSnapshot();
    }

    // No spread modulation means the amount is zero now and stays zero for this call. The base
    // spread is then set once here, and renderFront may render each chunk's oscillators in one
    // run.
    spreadSetAtBlockRate = lfoSpreadAmount.getCurrentValue() == 0.0f && lfoSpreadAmount.getTargetValue() == 0.0f;
    if (spreadSetAtBlockRate)
        oscillators.setSpread (baseSpread);
}

void WrenfieldVoice::setTargetsFromSnapshot() noexcept
{
    const auto& p = *parameters;
    // Must run before updateFilterAndLfoRamps, which reads the cutoffLog2Target this call
    // refreshes.
    updatePitchTargets (false);
    osc2Enable.setTarget (switchValue (p.osc2Enabled));
    setEnvelopeParameters (ampEnvelope, filterEnvelope, p);
    setLayerParameters (transient, p);
    updateFilterAndLfoRamps (false);
    filter.setDrive (p.filterDrive);
    baseSpread = spreadOf (p);
    oscillators.setDetune (detuneOf (p));
    oscillators.setOscillatorShapes (getOscillatorShapes());
}

// The filter and LFO-amount ramps towards the snapshot's values: snapped at a note's start, gliding
// after it.
void WrenfieldVoice::updateFilterAndLfoRamps (bool snap) noexcept
{
    const auto& p = *parameters;
    // One rule for every ramp: snap at a note's start, glide otherwise.
    const auto move = [snap] (LinearRamp<float>& ramp, float value)
    {
        if (snap)
            ramp.snapTo (value);
        else
            ramp.setTarget (value);
    };
    move (cutoffLog2, cutoffLog2Target);
    move (resonance, resonanceOf (p));
    move (keyTracking, keyTrackingOf (p));
    move (envelopeAmount, envelopeAmountOf (p));
    move (filterEnable, switchValue (p.filterEnabled));
    move (lfoFilterAmount, lfoFilterAmountOf (p));
    move (lfoPitchAmount, lfoPitchAmountOf (p));
    move (lfoSpreadAmount, lfoSpreadAmountOf (p));
}

void WrenfieldVoice::readLfoChunk (float* lfo, int startSample, int numSamples) const noexcept
{
    // Samples outside the LFO block read 0; inside it, a non-finite value reads 0 too.
    const int first = std::clamp (lfoStart - startSample, 0, numSamples);
    // Example: LFO start 10 with 64 values, chunk start 0 and 64 samples gives first 10 and last
    // 64. Samples 0..9 read 0 and sample i reads value i - 10.
    const int last = lfoValues != nullptr ? std::clamp (lfoStart + lfoCount - startSample, first, numSamples) : first;

    std::fill (lfo, lfo + first, 0.0f);
    for (int i = first; i < last; ++i)
    {
        const float value = lfoValues[startSample + i - lfoStart];
        const float limited = std::min (std::max (value, -1.0f), 1.0f);
        // The bound test fails for infinities and for NaN, which compares false, so both read 0.
        // Finite values are clamped to -1..1.
        lfo[i] = std::abs (value) <= std::numeric_limits<float>::max() ? limited : 0.0f;
    }
    std::fill (lfo + last, lfo + numSamples, 0.0f);
}

float WrenfieldVoice::modulatedSpread (float spreadAmount, float lfo) const noexcept
{
    // A zero amount returns the base spread exactly, whatever the LFO is.
    if (spreadAmount == 0.0f)
        return baseSpread;

    const float m = std::clamp (spreadAmount * lfo, -1.0f, 1.0f);
    // A positive modulation moves the spread towards 1 and a negative one towards 0. With a base
    // of 0.35, m = 0.5 gives 0.675 and m = -0.5 gives 0.175.
    const float spread = m >= 0.0f ? baseSpread + m * (1.0f - baseSpread) : baseSpread + m * baseSpread;
    return std::clamp (spread, 0.0f, 1.0f);
}

void WrenfieldVoice::renderNextBlock (juce::AudioBuffer<float>& outputBuffer, int startSample, int numSamples)
{
    // An idle voice adds nothing and does not refresh its targets.
    if (! isVoiceActive() || numSamples <= 0)
        return;

    // Runs once per call, not once per chunk, so ramps get new targets only at call boundaries.
    setBlockRateTargets();

    const int numChannels = outputBuffer.getNumChannels();
    // A mono buffer receives the average of both sides in renderBack; a buffer with no channels
    // receives nothing.
    float* left = numChannels > 0 ? outputBuffer.getWritePointer (0) : nullptr;
    float* right = numChannels > 1 ? outputBuffer.getWritePointer (1) : nullptr;

    // Example: 150 samples render as chunks of 64, 64 and 22. Once the note ends inside a chunk,
    // the rest of the call is left untouched.
    for (int start = startSample; start < startSample + numSamples; start += chunkSize)
        if (! renderChunk (left, right, start, std::min (chunkSize, startSample + numSamples - start)))
            return;
}

// The per-sample maths of a note, laid out stage by stage over a chunk: the blocks share no
// state, so each runs its whole chunk at once and the samples come out as if interleaved.
bool WrenfieldVoice::renderChunk (float* left, float* right, int startSample, int n) noexcept
{
    renderFront (startSample, n);
    const auto block = scratch.filterBlock();
    filter.processBlock (block.cutoffHz, block.resonance, block.left, block.right, block.numSamples);
    return renderBack (left, right, startSample);
}

void WrenfieldVoice::renderTogether (WrenfieldVoice& a, WrenfieldVoice& b, juce::AudioBuffer<float>& outputBuffer,
                                     int startSample, int numSamples) noexcept
{
    // Falls back to separate calls when either voice is idle or the span exceeds one chunk. An
    // idle voice's renderNextBlock returns at once.
    if (! (a.isVoiceActive() && b.isVoiceActive()) || numSamples <= 0 || numSamples > chunkSize)
    {
        a.renderNextBlock (outputBuffer, startSample, numSamples);
        b.renderNextBlock (outputBuffer, startSample, numSamples);
        return;
    }

    const int numChannels = outputBuffer.getNumChannels();
    float* left = numChannels > 0 ? outputBuffer.getWritePointer (0) : nullptr;
    float* right = numChannels > 1 ? outputBuffer.getWritePointer (1) : nullptr;

    // Each voice's stages in the order it would run them alone; only the two filters run side by
    // side, and a adds its output before b, as it would.
    a.setBlockRateTargets();
    b.setBlockRateTargets();
    a.renderFront (startSample, numSamples);
    b.renderFront (startSample, numSamples);
    LadderFilter::processPair (a.filter, a.scratch.filterBlock(), b.filter, b.scratch.filterBlock());
    a.renderBack (left, right, startSample);
    b.renderBack (left, right, startSample);
}

void WrenfieldVoice::renderFour (WrenfieldVoice& a, WrenfieldVoice& b, WrenfieldVoice& c, WrenfieldVoice& d,
                                 juce::AudioBuffer<float>& outputBuffer, int startSample, int numSamples) noexcept
{
    const std::array<WrenfieldVoice*, 4> four { &a, &b, &c, &d };
    const bool allActive = a.isVoiceActive() && b.isVoiceActive() && c.isVoiceActive() && d.isVoiceActive();
    // Falls back to two pairs, which in turn fall back to single voices when needed.
    if (! allActive || numSamples <= 0 || numSamples > chunkSize)
    {
        renderTogether (a, b, outputBuffer, startSample, numSamples);
        renderTogether (c, d, outputBuffer, startSample, numSamples);
        return;
    }

    const int numChannels = outputBuffer.getNumChannels();
    float* left = numChannels > 0 ? outputBuffer.getWritePointer (0) : nullptr;
    float* right = numChannels > 1 ? outputBuffer.getWritePointer (1) : nullptr;

    // Each stage runs for all four voices before the next stage starts. The order a, b, c, d is
    // kept at every stage.
    for (auto* voice : four)
        voice->setBlockRateTargets();
    for (auto* voice : four)
        voice->renderFront (startSample, numSamples);
    LadderFilter::processTwoPairs (a.filter, a.scratch.filterBlock(), b.filter, b.scratch.filterBlock(), c.filter,
                                   c.scratch.filterBlock(), d.filter, d.scratch.filterBlock());
    for (auto* voice : four)
        voice->renderBack (left, right, startSample);
}

// Everything before the filter: the filter's input, cutoff and resonance for each sample, and
// what the mix after it needs, into the scratch chunk.
void WrenfieldVoice::renderFront (int startSample, int n) noexcept
{
    // These arrays start uninitialised; only the first n entries, or the first length entries
    // after the envelope, are written and then read.
    std::array<float, chunkSize> lfo, fa, pa, sa, e2, g2, kt, ea, lc;
    std::array<double, chunkSize> f1, f2;
    std::array<float, chunkSize> oscLeft, oscRight, filterEnv, layer;
    auto& res = scratch.resonance;
    auto& fm = scratch.filterMix;
    auto& amp = scratch.amp;
    auto& dryLeft = scratch.dryLeft;
    auto& dryRight = scratch.dryRight;
    auto& cutoffHz = scratch.cutoffHz;

    readLfoChunk (lfo.data(), startSample, n);
    // Checked before fillFromRamp advances the ramp, so a ramp that finishes inside this chunk
    // still takes the per-sample path below.
    const bool pitchAmountHolds = ! lfoPitchAmount.isRamping();
    fillFromRamp (lfoFilterAmount, fa.data(), n);
    fillFromRamp (lfoPitchAmount, pa.data(), n);
    fillFromRamp (lfoSpreadAmount, sa.data(), n);
    fillFromRamp (osc1Frequency, f1.data(), n);
    fillFromRamp (osc2Frequency, f2.data(), n);
    fillFromRamp (osc2Enable, e2.data(), n);
    fillFromRamp (osc2Level, g2.data(), n);
    fillFromRamp (keyTracking, kt.data(), n);
    fillFromRamp (envelopeAmount, ea.data(), n);
    fillFromRamp (cutoffLog2, lc.data(), n);
    fillFromRamp (resonance, res.data(), n);
    fillFromRamp (filterEnable, fm.data(), n);

    if (pitchAmountHolds && sharedPitchRatios != nullptr)
    {
        // A steady amount, as every voice has between parameter moves: the factors are shared.
        if (pa[0] != 0.0f)
        {
            // The amount holds for the whole chunk, so pa[0] stands for every sample and the
            // shared factors apply to both oscillators.
            const double* ratios = sharedPitchRatios->get (pa[0], lfo.data(), n);
            for (int i = 0; i < n; ++i)
            {
                f1[(size_t) i] *= ratios[i];
                f2[(size_t) i] *= ratios[i];
            }
        }
    }
    else
    {
        // Used while the amount ramps, or when no shared factors are set. A zero amount leaves
        // that sample's frequencies unmodulated.
        for (int i = 0; i < n; ++i)
        {
            if (pa[(size_t) i] != 0.0f)
            {
                const double ratio = LfoPitchRatios::ratio (pa[(size_t) i], lfo[(size_t) i]);
                f1[(size_t) i] *= ratio;
                f2[(size_t) i] *= ratio;
            }
        }
    }

    // The oscillators, in runs between two stereo-spread updates. With no spread modulation every
    // update sets the spread the block-rate step already set, which changes nothing, so the runs
    // may join into one.
    const bool spreadIsStill = spreadSetAtBlockRate;
    for (int i = 0; i < n;)
    {
        if (spreadCountdown <= 0)
        {
            // The spread for a whole run is taken from the modulation at the run's first sample.
            oscillators.setSpread (modulatedSpread (sa[(size_t) i], lfo[(size_t) i]));
            spreadCountdown = spreadUpdateInterval;
        }
        // Example: a countdown of 16 and a 64-sample chunk give four runs of 16. A countdown of 5
        // left over from the last chunk makes the first run 5 samples.
        const int run = spreadIsStill ? n - i : std::min (spreadCountdown, n - i);
        oscillators.renderBlock (f1.data() + i, f2.data() + i, g2.data() + i, e2.data() + i, oscLeft.data() + i,
                                 oscRight.data() + i, run);
        i += run;
        // A joined run can overshoot the countdown. Adding the interval back keeps updates on the
        // 16-sample grid: a countdown of 16 after a run of 64 is -48, which becomes 0.
        for (spreadCountdown -= run; spreadCountdown < 0;)
            spreadCountdown += spreadUpdateInterval;
    }

    // The note ends on the sample its amplitude envelope ends: nothing after it sounds.
    const int length = EnvelopeGenerator::getNextBlocks (ampEnvelope, amp.data(), filterEnvelope, filterEnv.data(), n);
    // Velocity scales the amplitude only up to where the note ends.
    for (int i = 0; i < length; ++i)
        amp[(size_t) i] *= velocityGain;
    transient.processBlock (layer.data(), length);

    // The layer is mono and goes through the filter with the oscillators.
    for (int i = 0; i < length; ++i)
    {
        dryLeft[(size_t) i] = oscLeft[(size_t) i] + layer[(size_t) i];
        dryRight[(size_t) i] = oscRight[(size_t) i] + layer[(size_t) i];
    }

    // The cutoff exponents, four samples at a time where they can be.
    const float keyOctaves = (float) (note - 60) / 12.0f;
    int i = 0;
    // Four lanes at a time, with the scalar loop taking what is left: a length of 62 runs 60 in
    // lanes and 2 after.
    for (; i + 4 <= length; i += 4)
    {
        const FloatLanes amount = loadLanes (fa.data() + i);
        const FloatLanes x = loadLanes (lc.data() + i) + keyOctaves * loadLanes (kt.data() + i)
                           + loadLanes (ea.data() + i) * loadLanes (filterEnv.data() + i);
        const FloatLanes withLfo = x + amount * loadLanes (lfo.data() + i);
        // Lanes with a zero LFO amount keep x untouched, as the scalar loop does, so both paths
        // give the same samples.
        storeLanes (cutoffHz.data() + i, select (amount.v != FloatLanes (0.0f).v, withLfo, x));
    }
    for (; i < length; ++i)
    {
        const auto k = (size_t) i;
        const float x = lc[k] + keyOctaves * kt[k] + ea[k] * filterEnv[k];
        cutoffHz[k] = fa[k] != 0.0f ? x + fa[k] * lfo[k] : x;
    }
    // exp2 runs only when the exponent changes, so a steady cutoff reuses the last value in Hz: an
    // exponent of about 10.81 gives about 1800 Hz.
    for (i = 0; i < length; ++i)
    {
        const float x = cutoffHz[(size_t) i];
        if (! (x == appliedCutoffLog2))
        {
            appliedCutoffLog2 = x;
            appliedCutoffHz = std::exp2 (x);
        }
        cutoffHz[(size_t) i] = appliedCutoffHz;
    }

    // The filter works on the wet copy in place.
    std::copy (dryLeft.begin(), dryLeft.begin() + length, scratch.wetLeft.begin());
    std::copy (dryRight.begin(), dryRight.begin() + length, scratch.wetRight.begin());
    // Tells the filter and renderBack how many samples are valid.
    scratch.length = length;
}

// Everything after the filter; false once the note has ended inside the chunk.
bool WrenfieldVoice::renderBack (float* left, float* right, int startSample) noexcept
{
    const int length = scratch.length;
    const auto& dryLeft = scratch.dryLeft;
    const auto& dryRight = scratch.dryRight;
    const auto& fm = scratch.filterMix;
    const auto& amp = scratch.amp;
    auto& outLeft = scratch.wetLeft;
    auto& outRight = scratch.wetRight;

    for (int i = 0; i < length; ++i)
    {
        const auto k = (size_t) i;
        // The filter mix cross-fades from dry at 0 to filtered at 1, and the result is then scaled
        // by the amplitude.
        outLeft[k] = (dryLeft[k] + (outLeft[k] - dryLeft[k]) * fm[k]) * amp[k];
        outRight[k] = (dryRight[k] + (outRight[k] - dryRight[k]) * fm[k]) * amp[k];
    }

    // The fade weight steps down from 1: with a length of 96 the first sample adds the whole last
    // output and the 96th adds 1/96. The count carries across chunks and across notes.
    for (int i = 0; i < length && stealFadeRemaining > 0; ++i, --stealFadeRemaining)
    {
        const float k = (float) stealFadeRemaining / (float) stealFadeLength;
        outLeft[(size_t) i] += k * stealFadeLeft;
        outRight[(size_t) i] += k * stealFadeRight;
    }

    // Stereo adds each side to its own channel; mono adds the average of the two sides.
    if (right != nullptr)
    {
        juce::FloatVectorOperations::add (left + startSample, outLeft.data(), length);
        juce::FloatVectorOperations::add (right + startSample, outRight.data(), length);
    }
    else if (left != nullptr)
    {
        for (int i = 0; i < length; ++i)
            left[startSample + i] += (outLeft[(size_t) i] + outRight[(size_t) i]) * 0.5f;
    }

    // Kept so a later hard stop can fade out from the voice's final sample.
    lastOutputLeft = outLeft[(size_t) length - 1];
    lastOutputRight = outRight[(size_t) length - 1];

    if (ampEnvelope.isActive())
        return true;

    // The envelope ended inside this chunk: the state and any remaining fade are cleared and the
    // voice is freed. Returning false stops renderNextBlock's chunk loop.
    clearNoteState();
    clearStealFade();
    clearCurrentNote();
    return false;
}
} // namespace wrenfield
