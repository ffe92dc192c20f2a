/*
 * Runs chorus, delay and reverb in series over channels 0 and 1, in the row of fxOrderTable that
 * currentOrder selects. An order change is crossfaded through the dry signal. process first takes
 * any pending reset and passes the snapshot to the three units, then works in chunks of at most
 * maxBlockSize. In each chunk it copies the dry input while a fade runs, runs the units and blends
 * by orderFade in mixWithDry. advanceFadeState then swaps the order once the output is fully dry
 * and ends the fade once it is fully processed.
 */
#include "engine/fx/EffectsRack.h"

#include <algorithm>
#include <cmath>

namespace wrenfield
{
// dryBuffer holds one sample per channel until prepare resizes it to the block size.
EffectsRack::EffectsRack() : dryBuffer (2, 1) { dryBuffer.clear(); }

void EffectsRack::prepare (double sampleRate, int newMaxBlockSize)
{
    // A rate that is not finite, or is zero or negative, falls back to 44.1 kHz before any unit or
    // ramp sees it.
    if (! std::isfinite (sampleRate) || sampleRate <= 0.0)
        sampleRate = 44100.0;
    // At least 1, so the chunk loop in process always moves forward.
    maxBlockSize = std::max (1, newMaxBlockSize);

    chorus.prepare (sampleRate, maxBlockSize);
    delay.prepare (sampleRate, maxBlockSize);
    reverb.prepare (sampleRate, maxBlockSize);

    if (dryBuffer.getNumSamples() != maxBlockSize)
        dryBuffer.setSize (2, maxBlockSize);

    // Each half of an order change lasts 15 ms, so a full swap spans about 30 ms.
    orderFade.prepare (sampleRate, orderFadeSeconds);
    reset();
}

void EffectsRack::reset() noexcept
{
    resetState();
    resetRequested.store (false);
}

void EffectsRack::resetState() noexcept
{
    chorus.reset();
    delay.reset();
    reverb.reset();
    dryBuffer.clear();
    // g = 1 means processed only, so after a reset no dry copy is taken until an order change
    // starts.
    orderFade.snapTo (1.0f);
    currentOrder = 0;
    requestedOrder = 0;
    fadeState = FadeState::steady;
}

void EffectsRack::process (juce::AudioBuffer<float>& buffer, const ParameterSnapshot& snapshot, double bpm) noexcept
{
    // The flag is consumed here and not cleared by the reset itself, so a request arriving while the
    // reset runs still gets its own reset next block.
    if (resetRequested.exchange (false))
        resetState();

    chorus.setParameters (snapshot);
    delay.setParameters (snapshot, bpm);
    reverb.setParameters (snapshot);

    requestedOrder = toFxOrderIndex (snapshot.fxOrder);
    // A request that arrives during a fade-in turns the fade around at once. During a fade-out the
    // target stays at 0, and the swap uses whichever order was requested last.
    if (requestedOrder != currentOrder && fadeState != FadeState::fadingOut)
    {
        fadeState = FadeState::fadingOut;
        orderFade.setTarget (0.0f);
    }

    // The buffer is left untouched only when no fade runs, the order matches and every unit
    // reports idle.
    if (fadeState == FadeState::steady && requestedOrder == currentOrder && areAllUnitsIdle())
        return;

    if (buffer.getNumChannels() < 2)
        return;

    const int numSamples = buffer.getNumSamples();
    for (int start = 0; start < numSamples; start += maxBlockSize)
    {
        const int count = std::min (numSamples - start, maxBlockSize);
        // Checked again for each chunk, because advanceFadeState can start or end a fade between
        // chunks.
        const bool needsDry = fadeState != FadeState::steady || orderFade.getCurrentValue() < 1.0f;

        if (needsDry)
        {
            for (int channel = 0; channel < 2; ++channel)
            {
                // A buffer flagged as cleared holds silence, so the dry copy is zeroed instead of
                // copied.
                if (buffer.hasBeenCleared())
                    dryBuffer.clear (channel, 0, count);
                else
                    dryBuffer.copyFrom (channel, 0, buffer, channel, start, count);
            }
        }

        // The order is read for each chunk, so a swap made at the end of one chunk applies to the
        // next, which starts fully dry.
        for (const auto effect : fxOrderTable[(std::size_t) currentOrder])
            runUnit (effect, buffer, start, count);

        if (needsDry)
            mixWithDry (buffer, start, count);

        advanceFadeState();
    }
}

void EffectsRack::runUnit (RackEffect effect, juce::AudioBuffer<float>& buffer, int startSample,
                           int numSamples) noexcept
{
    switch (effect)
    {
        case RackEffect::chorus: chorus.process (buffer, startSample, numSamples); break;
        case RackEffect::delay: delay.process (buffer, startSample, numSamples); break;
        case RackEffect::reverb: reverb.process (buffer, startSample, numSamples); break;
    }
}

void EffectsRack::mixWithDry (juce::AudioBuffer<float>& buffer, int startSample, int numSamples) noexcept
{
    float* left = buffer.getWritePointer (0, startSample);
    float* right = buffer.getWritePointer (1, startSample);
    const float* dryLeft = dryBuffer.getReadPointer (0);
    const float* dryRight = dryBuffer.getReadPointer (1);

    // Complementary linear gains: the processed signal contains the dry one, so an equal-power
    // law would swell the level by up to 3 dB halfway through every order change.
    for (int i = 0; i < numSamples; ++i)
    {
        // The ramp moves one step per mixed sample.
        const float g = orderFade.getNextValue();
        if (g >= 1.0f)
            continue;

        if (g <= 0.0f)
        {
            left[i] = dryLeft[i];
            right[i] = dryRight[i];
            continue;
        }

        // At g = 0.5 each output sample is half dry and half processed.
        left[i] = (1.0f - g) * dryLeft[i] + g * left[i];
        right[i] = (1.0f - g) * dryRight[i] + g * right[i];
    }
}

void EffectsRack::advanceFadeState() noexcept
{
    // The swap waits until the ramp has stopped at 0, so the order never changes while processed
    // signal is audible.
    if (fadeState == FadeState::fadingOut && ! orderFade.isRamping() && orderFade.getCurrentValue() <= 0.0f)
    {
        currentOrder = requestedOrder;
        fadeState = FadeState::fadingIn;
        orderFade.setTarget (1.0f);
    }

    if (fadeState == FadeState::fadingIn && ! orderFade.isRamping() && orderFade.getCurrentValue() >= 1.0f)
    {
        fadeState = FadeState::steady;
        // Starts a new fade-out if the requested order still differs from the one now running.
        if (requestedOrder != currentOrder)
        {
            fadeState = FadeState::fadingOut;
            orderFade.setTarget (0.0f);
        }
    }
}
} // namespace wrenfield
