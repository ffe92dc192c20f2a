/*
 * Adds a chorus to a stereo buffer in place. prepare sets up one single-channel framework chorus
 * per side and a scratch buffer. setParameters, called once per block, sets rate and depth and the
 * wet target, and wakes the unit when the wet level rises from off. process copies the input into
 * the scratch buffer, runs both choruses, applies the mid/side width, and blends the result with
 * the dry signal through the cached mix gains. Once the wet level has fully faded out, it resets
 * the choruses and marks itself inactive.
 */
#include "engine/fx/ChorusUnit.h"

#include "engine/dsp/SafeValues.h"

#include <cmath>

namespace wrenfield
{
// Usable at once, but only for blocks of one sample until prepare is called with a real block
// size.
ChorusUnit::ChorusUnit() { prepare (44100.0, 1); }

void ChorusUnit::prepare (double sampleRate, int maxBlockSize)
{
    sampleRate = sanitiseSampleRate (sampleRate);
    maxBlockSize = std::max (1, maxBlockSize);

    const juce::dsp::ProcessSpec spec { sampleRate, (juce::uint32) maxBlockSize, 1 };
    leftChorus.prepare (spec);
    rightChorus.prepare (spec);

    leftChorus.setCentreDelay (leftCentreDelayMs);
    rightChorus.setCentreDelay (rightCentreDelayMs);
    for (auto* chorus : { &leftChorus, &rightChorus })
    {
        chorus->setFeedback (0.0f);
        chorus->setMix (1.0f);
    }

    // The buffer is reallocated only when its shape changes.
    if (wetBuffer.getNumChannels() != 2 || wetBuffer.getNumSamples() != maxBlockSize)
        wetBuffer.setSize (2, maxBlockSize);

    wetLevel.prepare (sampleRate, rampSeconds);
    width.prepare (sampleRate, rampSeconds);
    reset();
}

void ChorusUnit::reset() noexcept
{
    // Also snaps the choruses' own parameter smoothing, so the settings above hold at once.
    leftChorus.reset();
    rightChorus.reset();
    wetBuffer.clear();
    // After a reset, the unit is silent and inactive until setParameters sees a wet target above
    // 0.
    wetLevel.snapTo (0.0f);
    width.snapTo (resetWidth);
    active = false;
}

void ChorusUnit::setParameters (const ParameterSnapshot& snapshot) noexcept
{
    // A bypass value of 0.5 or more forces a wet target of 0, whatever the mix setting.
    const float wetTarget = snapshot.chorusBypass >= 0.5f ? 0.0f : limitOr (snapshot.chorusMix, 0.0f, 1.0f, 0.0f);

    // Rate and depth go in before a restart, so the restart snaps them and every start sounds alike.
    const float rateHz = limitOr (snapshot.chorusRate, 0.05f, 4.0f, 0.35f);
    const float depth = limitOr (snapshot.chorusDepth, 0.0f, 1.0f, 0.25f);
    for (auto* chorus : { &leftChorus, &rightChorus })
    {
        chorus->setRate (rateHz);
        chorus->setDepth (depth);
    }

    // The unit wakes only from inactive. The wet level starts from 0 and glides up, so waking adds
    // no step.
    if (! active && wetTarget > 0.0f)
    {
        leftChorus.reset();
        rightChorus.reset();
        wetLevel.snapTo (0.0f);
        active = true;
    }

    width.setTarget (limitOr (snapshot.chorusWidth, 0.0f, 1.0f, resetWidth));
    wetLevel.setTarget (wetTarget);
}

void ChorusUnit::process (juce::AudioBuffer<float>& buffer, int startSample, int numSamples) noexcept
{
    if (! active || numSamples < 1)
        return;

    for (int channel = 0; channel < 2; ++channel)
    {
        // When the input is marked cleared, the choruses are fed silence rather than skipped, so
        // their delay lines keep running.
        if (buffer.hasBeenCleared())
        {
            wetBuffer.clear (channel, 0, numSamples);
            continue;
        }

        // The framework's chorus keeps a non-finite input in its feedback state for good.
        wetBuffer.copyFrom (channel, 0, buffer, channel, startSample, numSamples);
        float* wet = wetBuffer.getWritePointer (channel);
        for (int i = 0; i < numSamples; ++i)
            if (! std::isfinite (wet[i]))
                wet[i] = 0.0f;
    }

    juce::dsp::AudioBlock<float> wetBlock (wetBuffer);
    // Sub-blocks limit the choruses to numSamples, because the scratch buffer holds the full
    // prepared size.
    auto leftBlock = wetBlock.getSingleChannelBlock (0).getSubBlock (0, (size_t) numSamples);
    auto rightBlock = wetBlock.getSingleChannelBlock (1).getSubBlock (0, (size_t) numSamples);
    leftChorus.process (juce::dsp::ProcessContextReplacing<float> (leftBlock));
    rightChorus.process (juce::dsp::ProcessContextReplacing<float> (rightBlock));

    const float* chorusLeft = wetBuffer.getReadPointer (0);
    const float* chorusRight = wetBuffer.getReadPointer (1);
    float* left = buffer.getWritePointer (0, startSample);
    float* right = buffer.getWritePointer (1, startSample);

    for (int i = 0; i < numSamples; ++i)
    {
        // Width 1 keeps the chorus pair as it is, and width 0 sends the mid to both sides. For
        // example, L 0.4, R 0.2 and width 0.5 give mid 0.3, side 0.05, and outputs 0.35 and 0.25.
        const float mid = 0.5f * (chorusLeft[i] + chorusRight[i]);
        const float side = 0.5f * (chorusLeft[i] - chorusRight[i]) * width.getNextValue();

        float g = wetLevel.getNextValue();
        g = std::isfinite (g) ? juce::jlimit (0.0f, 1.0f, g) : 0.0f;
        if (g <= 0.0f)
            continue;   // dry gain 1, wet gain 0: the input stays as it is

        const auto& gains = mixGains.get (g);
        const float outLeft = gains.dry * left[i] + gains.wet * (mid + side);
        const float outRight = gains.dry * right[i] + gains.wet * (mid - side);
        left[i] = std::isfinite (outLeft) ? outLeft : 0.0f;
        right[i] = std::isfinite (outRight) ? outRight : 0.0f;
    }

    // The unit stops only when the target, the current value and the glide have all reached zero;
    // the choruses are reset so the next wake starts from empty lines.
    if (wetLevel.getTargetValue() <= 0.0f && ! wetLevel.isRamping() && wetLevel.getCurrentValue() <= 0.0f)
    {
        leftChorus.reset();
        rightChorus.reset();
        active = false;
    }
}
} // namespace wrenfield
