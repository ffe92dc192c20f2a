#pragma once

// The rack's reverb: the framework's freeverb-style reverb, fed through a stereo pre-delay of up to
// 0.12 s, run fully wet and mixed with the dry input by an equal-power law (wet scale 0.45).
// A bypass closes the input and lets the tail ring out; the unit stops once its output has stayed
// silent for 8 chunks. With the input silent, a tail below the silence threshold is cut to exact
// zeros: the core never gets there by itself.

#include "engine/ParameterValues.h"
#include "engine/dsp/Ramp.h"
#include "engine/fx/TailingBypass.h"

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <vector>

namespace wrenfield
{
class ReverbUnit
{
public:
    ReverbUnit();                                                        // ready for 44.1 kHz

    void prepare (double sampleRate, int maxBlockSize);                  // while no block runs; allocates
    void reset() noexcept;                                               // while no block runs
    void clear() noexcept;                                               // audio thread
    void setParameters (const ParameterSnapshot& snapshot) noexcept;     // audio thread, once per block
    // Audio thread; at most the prepared block size.
    void process (juce::AudioBuffer<float>& buffer, int startSample, int numSamples) noexcept;
    bool isIdle() const noexcept { return ! bypass.isActive(); }         // audio thread

private:
    static constexpr float wetScale = 0.45f;
    static constexpr double maxPreDelaySeconds = 0.12;
    static constexpr float silenceThreshold = 1.0e-5f;
    // A decaying tail can dip below the threshold for a quarter of a second and come back above it;
    // the slowest tail (largest size, no damping) falls by about 20 dB in this time, so a core that
    // stayed below the threshold this long with nothing coming in holds only its rounding residue.
    static constexpr double quietSecondsBeforeCoreReset = 2.0;

    static juce::Reverb::Parameters coreParameters (float roomSize, float damping) noexcept;
    void silenceTail (float* const* channels, int numSamples) noexcept;

    juce::dsp::Reverb reverbCore;
    juce::AudioBuffer<float> wetBuffer;
    std::array<std::vector<float>, 2> preDelayLines;

    LinearRamp<double> preDelaySamples;
    TailingBypass bypass { wetScale, 0.18f };

    double sampleRate = 44100.0;
    int lineLength = 8;
    int quietSamplesBeforeCoreReset = 1;
    int writePosition = 0;
    int quietSamples = 0;   // in a row with silent input and the core below the threshold
};
} // namespace wrenfield
