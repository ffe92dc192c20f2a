#pragma once

// The oscillator section of one voice: oscillator 1 and oscillator 2 in one to four unison copies,
// detuned symmetrically, spread across the stereo field by a fixed table of pan positions, with
// oscillator 2 mixed in at its level and on/off ramp. The copies of each oscillator are lanes of
// one PolyBlepLanes, so they are computed together.

#include "engine/dsp/OscillatorShapes.h"
#include "engine/dsp/PolyBlepLanes.h"
#include "engine/dsp/Ramp.h"

#include <array>

namespace wrenfield
{
struct StereoSample
{
    float left = 0.0f;
    float right = 0.0f;
};

class UnisonOscillatorBank
{
public:
    static constexpr int maxCopies = 4;

    explicit UnisonOscillatorBank (int voiceIndex) noexcept; // the index sets the stereo polarity

    // Every function: audio thread (or before playback). None allocates or locks.
    void prepare (double sampleRate) noexcept;
    void noteOn (int note, int unisonVoices, float detuneCents, float spread, const OscillatorShapes& shapes) noexcept;
    void setDetune (float cents) noexcept;                  // 0..30 cents; glides over 20 ms
    void setSpread (float spread) noexcept;                 // 0..1; pan gains glide over 20 ms
    void setOscillatorShapes (const OscillatorShapes& shapes) noexcept;
    void reset() noexcept;

    // Any thread before playback. The copies run through a vector kernel where the processor has
    // one; turning it off runs the scalar loop, which gives the same samples (tests use both).
    void setVectorKernelAllowed (bool allowed) noexcept;
    bool isUsingVectorKernel() const noexcept { return osc1.isUsingVectorKernel(); }

    StereoSample renderSample (double osc1Frequency, double osc2Frequency, float osc2Gain, float osc2Enable) noexcept;

    // The same as numSamples calls of renderSample with the values at each index, written to
    // left and right; the waveforms are chosen once per block instead of once per sample.
    void renderBlock (const double* osc1Frequency, const double* osc2Frequency, const float* osc2Gain,
                      const float* osc2Enable, float* left, float* right, int numSamples) noexcept;

private:
    static constexpr int chunkSize = 64;
    static constexpr double rampSeconds = 0.02;

    void updateDetuneRatios (bool snap) noexcept;
    void updatePanGains (bool snap) noexcept;
    void restartOscillators() noexcept;
    template <typename RampArray>
    bool isAnyRamping (const RampArray& ramps) const noexcept;
    StereoSample mix (const float* osc1Samples, const float* osc2Samples, float osc2Gain, float osc2Enable) noexcept;

    // Oscillators: lane i of each is unison copy i
    PolyBlepLanes<maxCopies> osc1;
    PolyBlepLanes<maxCopies> osc2;

    // Ramps, one per copy
    std::array<MultiplicativeRamp<double>, maxCopies> detuneRatio;
    std::array<LinearRamp<float>, maxCopies> leftGain;
    std::array<LinearRamp<float>, maxCopies> rightGain;

    // Settings
    double sampleRate = 44100.0;
    const int voiceIndex;
    int note = 69;
    int copies = 1;
    float panPolarity = 1.0f;
    float detuneCents = 0.0f;
    float spread = 0.0f;
    float copyGain = 1.0f;
    OscillatorShapes shapes;
};
} // namespace wrenfield
