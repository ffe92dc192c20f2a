/*
 * Renders the attack layer of a note as a mono stream: a sine click and a DC-blocked, twice
 * low-passed white-noise burst, each shaped by its own AttackDecayEnvelope and scaled by linear
 * ramps for gain, pitch or cutoff, and an on/off switch. setParameters limits the settings and
 * retargets the ramps whose setting moved. noteOn snaps the ramps, clears the filters, reseeds the
 * noise and triggers both envelopes. processSample and processBlock produce the same samples; the
 * block path works in 64-sample runs and, once both envelopes are idle, only advances the ramps.
 * prepare must run after a rate change, because the ramp lengths, the filter coefficient and two
 * of the targets depend on the rate.
 */
#include "engine/dsp/TransientNoiseEngine.h"

#include "engine/dsp/ApproximatelyEqual.h"
#include "engine/dsp/SafeValues.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace wrenfield
{
namespace
{
constexpr float log2Of10 = 3.321928095f;

// Computes 10^(dB/20) as 2^(dB·log2 10/20); -18 dB gives about 0.126.
float decibelsToGain (float decibels) noexcept { return std::exp2 (decibels * (log2Of10 / 20.0f)); }

// A switch value of 0.5 or more counts as on; the enable ramps then glide between 0 and 1.
float switchTarget (float enabled) noexcept { return enabled >= 0.5f ? 1.0f : 0.0f; }

// Shift-and-multiply mixing spreads every input bit, so neighbouring voices, notes or trigger
// counts give unrelated seeds.
std::uint32_t hashSeed (std::uint32_t x) noexcept
{
    x ^= x >> 16;
    x *= 0x7FEB352Du;
    x ^= x >> 15;
    x *= 0x846CA68Bu;
    x ^= x >> 16;
    return x != 0 ? x : 1u; // xorshift never leaves 0
}

// Neither the click nor the noise may reach Nyquist, at any sample rate.
float toneCeilingHz (double sampleRate) noexcept { return 0.45f * static_cast<float> (sampleRate); }
} // namespace

// A non-finite tone falls back to 0.5, and lo is at least 1 Hz so the log stays finite. Example:
// tone 0.5 over 650..8000 gives 650·√12.31 ≈ 2280 Hz.
float toneToFrequency (float tone, float minimumHz, float maximumHz) noexcept
{
    const float t = std::isfinite (tone) ? std::clamp (tone, 0.0f, 1.0f) : 0.5f;
    const float lo = std::max (minimumHz, 1.0f);
    const float hi = std::max (maximumHz, lo);
    return lo * std::exp2 (std::log2 (hi / lo) * t);
}

// The +1 keeps voice 0 from multiplying to zero before the mix; seed starts equal to baseSeed.
TransientNoiseEngine::TransientNoiseEngine (int voiceIndex) noexcept :
    baseSeed (hashSeed ((static_cast<std::uint32_t> (voiceIndex) + 1u) * 0x85EBCA6Bu ^ 0x9E3779B9u)), seed (baseSeed)
{
}

void TransientNoiseEngine::prepare (double newSampleRate) noexcept
{
    sampleRate = sanitiseSampleRate (newSampleRate);
    clickEnvelope.prepare (sampleRate, 0.00025f);
    noiseEnvelope.prepare (sampleRate, 0.0005f);

    clickGain.prepare (sampleRate, 0.01);
    clickFrequency.prepare (sampleRate, 0.01);
    clickEnable.prepare (sampleRate, 0.005);
    noiseGain.prepare (sampleRate, 0.02);
    noiseLowPass.prepare (sampleRate, 0.02);
    noiseEnable.prepare (sampleRate, 0.005);

    // This is exp(-2π·60/rate), about 0.9915 at 44.1 kHz.
    highPassCoefficient = std::exp (-376.99112f / static_cast<float> (sampleRate));
    // Together with reset() restoring baseSeed, this makes the notes played after a prepare reseed
    // the same way each time.
    triggerCount = 0;

    // The unchanged settings give no new ramp targets, but the decay times are set again on the
    // envelopes that were just prepared.
    setParameters (transientEnabled, transientLevel, transientDecay, transientTone, noiseEnabled, noiseLevel,
                   noiseDecay, noiseTone);
    // Must follow the ramp prepares, which snap to the old targets: reset() snaps the ramps to
    // targets recomputed for the new rate.
    reset();
}

// Settings and triggerCount survive a reset; the envelopes, phase, filters, seed and ramps do not.
void TransientNoiseEngine::reset() noexcept
{
    clickEnvelope.reset();
    noiseEnvelope.reset();
    clickPhase = 0.0;
    previousWhite = 0.0f;
    highPassState = 0.0f;
    lowPass1 = 0.0f;
    lowPass2 = 0.0f;
    seed = baseSeed;
    snapSmoothersToTargets();
}

void TransientNoiseEngine::setParameters (float newTransientEnabled, float newTransientLevel, float newTransientDecay,
                                          float newTransientTone, float newNoiseEnabled, float newNoiseLevel,
                                          float newNoiseDecay, float newNoiseTone) noexcept
{
    // The old values are kept so that only ramps whose own setting moved get a new target; the
    // decay times are set every time.
    const float previousTransientEnabled = transientEnabled, previousTransientLevel = transientLevel;
    const float previousTransientTone = transientTone, previousNoiseEnabled = noiseEnabled;
    const float previousNoiseLevel = noiseLevel, previousNoiseTone = noiseTone;

    // Each fallback equals the member's default, so a NaN level gives -18 dB.
    transientEnabled = limitOr (newTransientEnabled, 0.0f, 1.0f, 1.0f);
    transientLevel = limitOr (newTransientLevel, -60.0f, 0.0f, -18.0f);
    transientDecay = limitOr (newTransientDecay, 0.001f, 0.1f, 0.012f);
    transientTone = limitOr (newTransientTone, 0.0f, 1.0f, 0.55f);
    noiseEnabled = limitOr (newNoiseEnabled, 0.0f, 1.0f, 1.0f);
    noiseLevel = limitOr (newNoiseLevel, -60.0f, 0.0f, -27.0f);
    noiseDecay = limitOr (newNoiseDecay, 0.005f, 1.5f, 0.12f);
    noiseTone = limitOr (newNoiseTone, 0.0f, 1.0f, 0.35f);

    clickEnvelope.setDecayTime (transientDecay);
    noiseEnvelope.setDecayTime (noiseDecay);

    const auto changed = [] (float before, float now) { return ! approximatelyEqual (before, now); };

    if (changed (previousTransientLevel, transientLevel))
        clickGain.setTarget (clickGainTarget());
    if (changed (previousTransientTone, transientTone))
        clickFrequency.setTarget (clickFrequencyTarget());
    if (changed (previousTransientEnabled, transientEnabled))
        clickEnable.setTarget (switchTarget (transientEnabled));
    if (changed (previousNoiseLevel, noiseLevel))
        noiseGain.setTarget (noiseGainTarget());
    if (changed (previousNoiseTone, noiseTone))
        noiseLowPass.setTarget (noiseLowPassTarget());
    if (changed (previousNoiseEnabled, noiseEnabled))
        noiseEnable.setTarget (switchTarget (noiseEnabled));
}

void TransientNoiseEngine::noteOn (int note) noexcept
{
    // Changes made between notes apply at once, without a glide.
    snapSmoothersToTargets();

    // Unlike reset(), the envelopes are retriggered here rather than cleared, and the seed is
    // rehashed rather than restored.
    clickPhase = 0.0;
    previousWhite = 0.0f;
    highPassState = 0.0f;
    lowPass1 = 0.0f;
    lowPass2 = 0.0f;

    // Mixing in the trigger count gives a repeated note fresh noise. The count starts at 0 for the
    // first note after prepare.
    const auto n = static_cast<std::uint32_t> (std::clamp (note, 0, 127));
    const auto k = triggerCount++;
    seed = hashSeed (((n + 1u) * 0xC2B2AE35u) ^ ((k + 1u) * 0x27D4EB2Du) ^ baseSeed);

    clickEnvelope.trigger();
    noiseEnvelope.trigger();
}

float TransientNoiseEngine::processSample() noexcept
{
    // All six ramps advance on every sample, even when the envelopes are idle, matching the idle
    // path of processBlock.
    const float cg = clickGain.getNextValue();
    const float cf = clickFrequency.getNextValue();
    const float ce = clickEnable.getNextValue();
    const float ng = noiseGain.getNextValue();
    const float nl = noiseLowPass.getNextValue();
    const float ne = noiseEnable.getNextValue();

    float click = 0.0f;
    const float ec = clickEnvelope.getNextSample();
    if (ec > 0.0f)
    {
        // Every click starts at phase 0, on a zero crossing.
        click = static_cast<float> (std::sin (2.0 * juce::MathConstants<double>::pi * clickPhase)) * ec * cg * ce;
        // The phase advances cf/rate cycles per sample, about 0.0517 at 2280 Hz and 44.1 kHz, and
        // wraps into [0, 1).
        clickPhase += static_cast<double> (cf) / sampleRate;
        clickPhase -= std::floor (clickPhase);
    }

    float noise = 0.0f;
    const float en = noiseEnvelope.getNextSample();
    if (en > 0.0f)
    {
        // A 13/17/5 xorshift step; the top 24 bits are scaled into [0, 1) and then mapped onto
        // [-1, 1).
        seed ^= seed << 13;
        seed ^= seed >> 17;
        seed ^= seed << 5;
        const float white = 2.0f * (static_cast<float> (seed >> 8) * 0x1.0p-24f) - 1.0f;

        // DC blocker: y = c·y_prev + x − x_prev.
        const float highPassed = highPassCoefficient * highPassState + (white - previousWhite);
        previousWhite = white;
        highPassState = highPassed;

        // Two cascaded one-poles; nl is 1 − exp(-2π·fc/rate).
        lowPass1 += (highPassed - lowPass1) * nl;
        lowPass2 += (lowPass1 - lowPass2) * nl;
        noise = lowPass2 * en * ng * ne;
    }

    const float out = noise + click;
    if (! std::isfinite (out))
    {
        // Clears the whole layer, so any burst in progress ends along with the bad state.
        reset();
        return 0.0f;
    }
    return out;
}

// processSample's maths stage by stage over a run.
void TransientNoiseEngine::renderRun (float* out, int n) noexcept
{
    // n must not exceed runLength; processBlock passes at most runLength.
    std::array<float, runLength> cg, cf, ce, ng, nl, ne, ec, en;
    fillFromRamp (clickGain, cg.data(), n);
    fillFromRamp (clickFrequency, cf.data(), n);
    fillFromRamp (clickEnable, ce.data(), n);
    fillFromRamp (noiseGain, ng.data(), n);
    fillFromRamp (noiseLowPass, nl.data(), n);
    fillFromRamp (noiseEnable, ne.data(), n);
    clickEnvelope.getNextBlock (ec.data(), n);
    noiseEnvelope.getNextBlock (en.data(), n);

    // The click pass writes out, and the noise pass adds to it. State is kept in locals and stored
    // only after a finite run.
    double phase = clickPhase;
    for (int i = 0; i < n; ++i)
    {
        const auto k = (size_t) i;
        float click = 0.0f;
        if (ec[k] > 0.0f)
        {
            const auto wave = static_cast<float> (std::sin (2.0 * juce::MathConstants<double>::pi * phase));
            click = wave * ec[k] * cg[k] * ce[k];
            phase += static_cast<double> (cf[k]) / sampleRate;
            phase -= std::floor (phase);
        }
        out[i] = click;
    }

    // Same generator, filter and order of operations as processSample, so the block path gives the
    // same samples.
    std::uint32_t x = seed;
    float white0 = previousWhite, highPassed = highPassState, low1 = lowPass1, low2 = lowPass2;
    const float c = highPassCoefficient;
    for (int i = 0; i < n; ++i)
    {
        const auto k = (size_t) i;
        float noise = 0.0f;
        if (en[k] > 0.0f)
        {
            x ^= x << 13;
            x ^= x >> 17;
            x ^= x << 5;
            const float white = 2.0f * (static_cast<float> (x >> 8) * 0x1.0p-24f) - 1.0f;
            highPassed = c * highPassed + (white - white0);
            white0 = white;
            low1 += (highPassed - low1) * nl[k];
            low2 += (low1 - low2) * nl[k];
            noise = low2 * en[k] * ng[k] * ne[k];
        }
        out[i] = noise + out[i];

        if (! std::isfinite (out[i]))
        {
            // As processSample: the layer resets there, and from then on its bursts are over and
            // its ramps stand at their targets, so the rest of the run is silent.
            std::fill (out + i, out + n, 0.0f);
            reset();
            return;
        }
    }

    clickPhase = phase;
    seed = x;
    previousWhite = white0;
    highPassState = highPassed;
    lowPass1 = low1;
    lowPass2 = low2;
}

void TransientNoiseEngine::processBlock (float* out, int numSamples) noexcept
{
    int i = 0;
    // Activity is checked only between runs; a run that starts active renders its full length.
    // Example: 150 samples give runs of 64, 64 and 22.
    for (; i < numSamples && (clickEnvelope.isActive() || noiseEnvelope.isActive()); i += runLength)
        renderRun (out + i, std::min (runLength, numSamples - i));
    // i can overshoot numSamples by up to runLength − 1 once every sample is rendered.
    if (i >= numSamples)
        return;

    // Both envelopes idle: every sample would be 0 + 0 and leave all but the ramps as they are.
    for (auto* ramp : { &clickGain, &clickFrequency, &clickEnable, &noiseGain, &noiseLowPass, &noiseEnable })
        for (int k = i; k < numSamples && ramp->isRamping(); ++k)
            ramp->getNextValue();
    // Each ramp has advanced at most the remaining count and stopped once settled, just as
    // per-sample calls would have left it.
    std::fill (out + i, out + numSamples, 0.0f);
}

// Targets are recomputed from the current settings and rate, not read from the ramps.
void TransientNoiseEngine::snapSmoothersToTargets() noexcept
{
    clickGain.snapTo (clickGainTarget());
    clickFrequency.snapTo (clickFrequencyTarget());
    clickEnable.snapTo (switchTarget (transientEnabled));
    noiseGain.snapTo (noiseGainTarget());
    noiseLowPass.snapTo (noiseLowPassTarget());
    noiseEnable.snapTo (switchTarget (noiseEnabled));
}

// -18 dB gives 0.126 · 0.45 ≈ 0.057.
float TransientNoiseEngine::clickGainTarget() const noexcept { return decibelsToGain (transientLevel) * 0.45f; }

float TransientNoiseEngine::clickFrequencyTarget() const noexcept
{
    const float ceiling = toneCeilingHz (sampleRate);
    // Both ends stay below 0.45·rate; at 8 kHz the range is 650..3600 Hz, and below about 1444 Hz
    // both ends meet and the pitch stops following the tone.
    return toneToFrequency (transientTone, std::min (650.0f, ceiling), std::min (8000.0f, ceiling));
}

// -27 dB gives 0.0447 · 0.3 ≈ 0.013.
float TransientNoiseEngine::noiseGainTarget() const noexcept { return decibelsToGain (noiseLevel) * 0.3f; }

float TransientNoiseEngine::noiseLowPassTarget() const noexcept
{
    // Example at 44.1 kHz: tone 0.35 over 500..16000 gives 500·32^0.35 ≈ 1682 Hz, so the
    // coefficient is about 0.213.
    const float cutoffHz =
        toneToFrequency (noiseTone, 500.0f, std::max (500.0f, std::min (16000.0f, toneCeilingHz (sampleRate))));
    return 1.0f - std::exp (-6.2831855f * cutoffHz / static_cast<float> (sampleRate));
}
} // namespace wrenfield
