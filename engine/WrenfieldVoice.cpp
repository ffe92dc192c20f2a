#include "engine/WrenfieldVoice.h"

#include "engine/WrenfieldSynthesiser.h"

#include <algorithm>
#include <cmath>

namespace wrenfield
{
namespace
{
// The snapshot is clean already; the voice still guards every value where it uses it, so a
// snapshot filled by other means cannot make it misbehave.
float clean (float value, float minimum, float maximum, float fallback) noexcept
{
    return std::isfinite (value) ? std::clamp (value, minimum, maximum) : fallback;
}

float roundedClean (float value, float minimum, float maximum, float fallback) noexcept
{
    return std::round (clean (value, minimum, maximum, fallback));
}

bool isOn (float value) noexcept { return ! std::isfinite (value) || std::clamp (value, 0.0f, 1.0f) >= 0.5f; }

float switchValue (float value) noexcept { return isOn (value) ? 1.0f : 0.0f; }

float cutoffLog2Of (const ParameterSnapshot& p) noexcept
{
    return std::log2 (clean (p.filterCutoff, 20.0f, 20000.0f, 1800.0f));
}

float resonanceOf (const ParameterSnapshot& p) noexcept { return clean (p.filterResonance, 0.0f, 1.0f, 0.18f); }
float keyTrackingOf (const ParameterSnapshot& p) noexcept { return clean (p.filterKeyTracking, 0.0f, 1.0f, 0.35f); }
float envelopeAmountOf (const ParameterSnapshot& p) noexcept { return clean (p.filterEnvAmount, -5.0f, 5.0f, 2.5f); }
float lfoFilterAmountOf (const ParameterSnapshot& p) noexcept { return clean (p.lfoFilterAmount, -2.0f, 2.0f, 0.0f); }
float lfoPitchAmountOf (const ParameterSnapshot& p) noexcept { return clean (p.lfoPitchAmount, -50.0f, 50.0f, 0.0f); }
float lfoSpreadAmountOf (const ParameterSnapshot& p) noexcept { return clean (p.lfoSpreadAmount, -1.0f, 1.0f, 0.0f); }
float detuneOf (const ParameterSnapshot& p) noexcept { return clean (p.unisonDetune, 0.0f, 30.0f, 4.0f); }
float spreadOf (const ParameterSnapshot& p) noexcept { return clean (p.stereoSpread, 0.0f, 1.0f, 0.35f); }
int unisonCopiesOf (const ParameterSnapshot& p) noexcept { return (int) roundedClean (p.unisonVoices, 1.0f, 4.0f, 2.0f); }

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
    return dynamic_cast<WrenfieldSound*> (sound) != nullptr;
}

void WrenfieldVoice::pitchWheelMoved (int) {}
void WrenfieldVoice::controllerMoved (int, int) {}

void WrenfieldVoice::setCurrentPlaybackSampleRate (double newRate)
{
    // The framework hands a new voice its own stored rate, which is 0 until the first prepare.
    const double rate = sanitiseSampleRate (newRate);
    juce::SynthesiserVoice::setCurrentPlaybackSampleRate (rate);

    const auto& p = *parameters;
    oscillators.prepare (rate);
    ampEnvelope.prepare (rate);
    filterEnvelope.prepare (rate);
    transient.prepare (rate);
    setLayerParameters (transient, p);
    filter.prepare (rate);

    const int rampLength = floorSamples (rate, rampSeconds);
    for (auto* ramp : { &osc2Level, &cutoffLog2, &resonance, &keyTracking, &envelopeAmount, &lfoFilterAmount,
                        &lfoPitchAmount, &lfoSpreadAmount })
        ramp->setRampLength (rampLength);
    osc1Frequency.setRampLength (rampLength);
    osc2Frequency.setRampLength (rampLength);
    osc2Enable.setRampLength (floorSamples (rate, osc2EnableRampSeconds));
    filterEnable.setRampLength (floorSamples (rate, filterEnableRampSeconds));

    stealFadeLength = roundSamples (rate, stealFadeSeconds);
}

double WrenfieldVoice::getNoteFrequency (int midiNote) const noexcept
{
    const double tune = clean (parameters->masterTune, 420.0f, 460.0f, 440.0f);
    return tune * std::exp2 ((double) (midiNote - 69) / 12.0);
}

double WrenfieldVoice::getOsc2Frequency (int midiNote) const noexcept
{
    const auto& p = *parameters;
    const double octave = roundedClean (p.osc2Octave, -1.0f, 1.0f, 0.0f);
    const double semitone = roundedClean (p.osc2Semitone, -12.0f, 12.0f, 0.0f);
    const double fineCents = clean (p.osc2FineTune, -50.0f, 50.0f, -7.0f);
    return getNoteFrequency (midiNote) * std::exp2 ((octave * 12.0 + semitone + fineCents * 0.01) / 12.0);
}

float WrenfieldVoice::getOsc2Gain() const noexcept
{
    return std::pow (10.0f, 0.05f * clean (parameters->osc2Level, -60.0f, 0.0f, -15.0f));
}

OscillatorShapes WrenfieldVoice::getOscillatorShapes() const noexcept
{
    const auto& p = *parameters;
    return { toWaveformIndex (p.osc1Waveform), clean (p.osc1PulseWidth, 0.05f, 0.95f, 0.5f),
             toWaveformIndex (p.osc2Waveform), clean (p.osc2PulseWidth, 0.05f, 0.95f, 0.5f) };
}

void WrenfieldVoice::setLfoBuffer (const float* values, int startSample, int numSamples) noexcept
{
    lfoValues = values;
    lfoStart = startSample;
    lfoCount = std::max (0, numSamples);
}

void WrenfieldVoice::clearStealFade() noexcept
{
    stealFadeLeft = stealFadeRight = 0.0f;
    stealFadeRemaining = 0;
}

void WrenfieldVoice::startNote (int midiNoteNumber, float velocity, juce::SynthesiserSound*, int)
{
    const auto& p = *parameters;
    note = std::clamp (midiNoteNumber, 0, 127);
    velocityGain = (std::isfinite (velocity) ? std::clamp (velocity, 0.0f, 1.0f) : 0.0f) * velocityScale;

    osc1Frequency.snapTo (getNoteFrequency (note));
    osc2Frequency.snapTo (getOsc2Frequency (note));
    osc2Level.snapTo (getOsc2Gain());
    osc2Enable.snapTo (switchValue (p.osc2Enabled));

    oscillators.noteOn (note, unisonCopiesOf (p), detuneOf (p), spreadOf (p), getOscillatorShapes());

    setLayerParameters (transient, p);
    transient.noteOn (note);

    filter.setCutoff (clean (p.filterCutoff, 20.0f, 20000.0f, 1800.0f));
    filter.setResonance (resonanceOf (p));
    filter.setDrive (p.filterDrive);
    filter.reset();

    cutoffLog2.snapTo (cutoffLog2Of (p));
    resonance.snapTo (resonanceOf (p));
    keyTracking.snapTo (keyTrackingOf (p));
    envelopeAmount.snapTo (envelopeAmountOf (p));
    filterEnable.snapTo (switchValue (p.filterEnabled));
    lfoFilterAmount.snapTo (lfoFilterAmountOf (p));
    lfoPitchAmount.snapTo (lfoPitchAmountOf (p));
    lfoSpreadAmount.snapTo (lfoSpreadAmountOf (p));
    spreadCountdown = 0;

    ampEnvelope.reset();
    ampEnvelope.setParameters (p.ampAttack, p.ampDecay, p.ampSustain, p.ampRelease);
    ampEnvelope.noteOn();
    filterEnvelope.reset();
    filterEnvelope.setParameters (p.filterAttack, p.filterDecay, p.filterSustain, p.filterRelease);
    filterEnvelope.noteOn();
}

void WrenfieldVoice::stopNote (float, bool allowTailOff)
{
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
    clearNoteState();
    clearCurrentNote();
}

void WrenfieldVoice::clearNoteState() noexcept
{
    ampEnvelope.reset();
    filterEnvelope.reset();
    transient.reset();
    filter.reset();
    oscillators.reset();
    lfoValues = nullptr;
    lfoCount = 0;
    spreadCountdown = 0;
    velocityGain = 0.0f;
    lastOutputLeft = lastOutputRight = 0.0f;
}

void WrenfieldVoice::setBlockRateTargets() noexcept
{
    const auto& p = *parameters;
    osc1Frequency.setTarget (getNoteFrequency (note));
    osc2Frequency.setTarget (getOsc2Frequency (note));
    osc2Level.setTarget (getOsc2Gain());
    osc2Enable.setTarget (switchValue (p.osc2Enabled));
    setEnvelopeParameters (ampEnvelope, filterEnvelope, p);
    setLayerParameters (transient, p);
    cutoffLog2.setTarget (cutoffLog2Of (p));
    resonance.setTarget (resonanceOf (p));
    keyTracking.setTarget (keyTrackingOf (p));
    envelopeAmount.setTarget (envelopeAmountOf (p));
    filterEnable.setTarget (switchValue (p.filterEnabled));
    lfoFilterAmount.setTarget (lfoFilterAmountOf (p));
    lfoPitchAmount.setTarget (lfoPitchAmountOf (p));
    lfoSpreadAmount.setTarget (lfoSpreadAmountOf (p));
    filter.setDrive (p.filterDrive);
    baseSpread = spreadOf (p);
    oscillators.setDetune (detuneOf (p));
    oscillators.setOscillatorShapes (getOscillatorShapes());
    if (lfoSpreadAmount.getCurrentValue() == 0.0f && lfoSpreadAmount.getTargetValue() == 0.0f)
        oscillators.setSpread (baseSpread);
}

float WrenfieldVoice::readLfo (int sample) const noexcept
{
    const int index = sample - lfoStart;
    if (lfoValues == nullptr || index < 0 || index >= lfoCount)
        return 0.0f;
    const float value = lfoValues[index];
    return std::isfinite (value) ? std::clamp (value, -1.0f, 1.0f) : 0.0f;
}

float WrenfieldVoice::modulatedSpread (float spreadAmount, float lfo) const noexcept
{
    if (spreadAmount == 0.0f)
        return baseSpread;

    const float m = std::clamp (spreadAmount * lfo, -1.0f, 1.0f);
    const float spread = m >= 0.0f ? baseSpread + m * (1.0f - baseSpread) : baseSpread + m * baseSpread;
    return std::clamp (spread, 0.0f, 1.0f);
}

void WrenfieldVoice::renderNextBlock (juce::AudioBuffer<float>& outputBuffer, int startSample, int numSamples)
{
    if (! isVoiceActive() || numSamples <= 0)
        return;

    setBlockRateTargets();

    const int numChannels = outputBuffer.getNumChannels();
    float* left = numChannels > 0 ? outputBuffer.getWritePointer (0) : nullptr;
    float* right = numChannels > 1 ? outputBuffer.getWritePointer (1) : nullptr;
    const float keyOctaves = (float) (note - 60) / 12.0f;

    for (int s = startSample; s < startSample + numSamples; ++s)
    {
        const float lfo = readLfo (s);
        const float fa = lfoFilterAmount.getNextValue();
        const float pa = lfoPitchAmount.getNextValue();
        const float sa = lfoSpreadAmount.getNextValue();
        double f1 = osc1Frequency.getNextValue();
        double f2 = osc2Frequency.getNextValue();

        if (pa != 0.0f)
        {
            const double ratio = std::exp2 ((double) (pa * lfo) / 1200.0);
            f1 *= ratio;
            f2 *= ratio;
        }

        if (spreadCountdown <= 0)
        {
            oscillators.setSpread (modulatedSpread (sa, lfo));
            spreadCountdown = spreadUpdateInterval;
        }
        --spreadCountdown;

        const float e2 = osc2Enable.getNextValue();
        const float g2 = osc2Level.getNextValue();
        const auto frame = oscillators.renderSample (f1, f2, g2, e2);
        const float layer = transient.processSample();
        const float dryLeft = frame.left + layer;
        const float dryRight = frame.right + layer;

        const float fe = filterEnvelope.getNextSample();
        const float kt = keyTracking.getNextValue();
        const float ea = envelopeAmount.getNextValue();
        const float lc = cutoffLog2.getNextValue();
        float x = lc + keyOctaves * kt + ea * fe;
        if (fa != 0.0f)
            x += fa * lfo;

        filter.setCutoff (std::exp2 (x));
        filter.setResonance (resonance.getNextValue());
        float wetLeft = dryLeft, wetRight = dryRight;
        filter.processSample (wetLeft, wetRight);

        const float fm = filterEnable.getNextValue();
        const float a = ampEnvelope.getNextSample() * velocityGain;
        float outLeft = (dryLeft + (wetLeft - dryLeft) * fm) * a;
        float outRight = (dryRight + (wetRight - dryRight) * fm) * a;

        if (stealFadeRemaining > 0)
        {
            const float k = (float) stealFadeRemaining / (float) stealFadeLength;
            outLeft += k * stealFadeLeft;
            outRight += k * stealFadeRight;
            --stealFadeRemaining;
        }

        lastOutputLeft = outLeft;
        lastOutputRight = outRight;

        if (right != nullptr)
        {
            left[s] += outLeft;
            right[s] += outRight;
        }
        else if (left != nullptr)
        {
            left[s] += (outLeft + outRight) * 0.5f;
        }

        if (! ampEnvelope.isActive())
        {
            clearNoteState();
            clearStealFade();
            clearCurrentNote();
            return;
        }
    }
}
} // namespace wrenfield
