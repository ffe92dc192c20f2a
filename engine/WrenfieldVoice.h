#pragma once

// One note of the instrument: the unison oscillators, the click-and-noise layer, the ladder filter
// moved by its envelope, key tracking and the shared LFO, and the amplitude envelope. The voice
// reads every setting from the processor's per-block snapshot, adds its stereo output into the
// synthesiser's buffer and frees itself when its amplitude envelope ends. A voice taken for a new
// note fades its last output out linearly over 2 ms on top of the new one.

#include "engine/ParameterValues.h"
#include "engine/dsp/EnvelopeGenerator.h"
#include "engine/dsp/LadderFilter.h"
#include "engine/dsp/LfoPitchRatios.h"
#include "engine/dsp/OscillatorShapes.h"
#include "engine/dsp/Ramp.h"
#include "engine/dsp/TransientNoiseEngine.h"
#include "engine/dsp/UnisonOscillatorBank.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <limits>

namespace wrenfield
{
class WrenfieldVoice : public juce::SynthesiserVoice
{
public:
    // The snapshot stays owned by the processor; null makes the voice play the default sound.
    // The index sets the stereo polarity of the unison copies and the noise seed.
    WrenfieldVoice (const ParameterSnapshot* parameters, int voiceIndex) noexcept;
    ~WrenfieldVoice() override;

    // Everything below: audio thread, or while no block runs (sample-rate changes, release).
    bool canPlaySound (juce::SynthesiserSound* sound) override;
    void startNote (int midiNoteNumber, float velocity, juce::SynthesiserSound* sound,
                    int currentPitchWheelPosition) override;
    void stopNote (float velocity, bool allowTailOff) override;
    void pitchWheelMoved (int newPitchWheelValue) override;
    void controllerMoved (int controllerNumber, int newControllerValue) override;
    using juce::SynthesiserVoice::renderNextBlock;
    void renderNextBlock (juce::AudioBuffer<float>& outputBuffer, int startSample, int numSamples) override;
    void setCurrentPlaybackSampleRate (double newRate) override;

    // values[i] is the LFO of sample startSample + i; set before every render chunk.
    void setLfoBuffer (const float* values, int startSample, int numSamples) noexcept;

    // Before playback. Pitch factors shared with the other voices of the synthesiser (not owned);
    // null, the default, has the voice work out its own. The samples are the same either way.
    void setSharedPitchRatios (LfoPitchRatios* ratios) noexcept;

    // Before playback. The oscillators and the filter run AVX2 builds where the processor has them
    // (the default); turning them off runs the baseline builds, which give the same samples.
    void setVectorKernelsAllowed (bool allowed) noexcept;

    // Computations on the snapshot, at note start and once per render call.
    double getNoteFrequency (int midiNote) const noexcept;
    double getOsc2Frequency (int midiNote) const noexcept;
    float getOsc2Gain() const noexcept;
    OscillatorShapes getOscillatorShapes() const noexcept;

    // Audio thread. Renders a and b as a.renderNextBlock then b.renderNextBlock would (a's output is
    // added first), with their filters run side by side; at most one chunk of samples.
    static void renderTogether (WrenfieldVoice& a, WrenfieldVoice& b, juce::AudioBuffer<float>& outputBuffer,
                                int startSample, int numSamples) noexcept;

    // Audio thread. The same for four voices, a's output added first and d's last, with the two
    // pairs' filters interleaved.
    static void renderFour (WrenfieldVoice& a, WrenfieldVoice& b, WrenfieldVoice& c, WrenfieldVoice& d,
                            juce::AudioBuffer<float>& outputBuffer, int startSample, int numSamples) noexcept;

    static constexpr int chunkSize = 64; // the most samples the voice renders in one pass

    // For the synthesiser's voice choice.
    float getCurrentLevel() const noexcept { return ampEnvelope.getLevel() * velocityGain; }
    bool isInRelease() const noexcept { return ampEnvelope.getStage() == EnvelopeGenerator::Stage::release; }
    void clearStealFade() noexcept;

private:
    static constexpr double rampSeconds = 0.02;
    static constexpr double osc2EnableRampSeconds = 0.005;
    static constexpr double filterEnableRampSeconds = 0.01;
    static constexpr double stealFadeSeconds = 0.002;
    static constexpr float velocityScale = 0.08f;
    static constexpr int spreadUpdateInterval = 16;

    void setBlockRateTargets() noexcept;
    void setTargetsFromSnapshot() noexcept;
    void updatePitchTargets (bool snap) noexcept;
    void updateFilterAndLfoRamps (bool snap) noexcept;
    void clearNoteState() noexcept;
    void readLfoChunk (float* lfo, int startSample, int numSamples) const noexcept;
    float modulatedSpread (float spreadAmount, float lfo) const noexcept;
    // Renders and adds up to chunkSize samples; false once the note has ended inside them.
    bool renderChunk (float* left, float* right, int startSample, int numSamples) noexcept;
    void renderFront (int startSample, int numSamples) noexcept;
    bool renderBack (float* left, float* right, int startSample) noexcept;

    // Settings source
    ParameterSnapshot defaultSettings;
    const ParameterSnapshot* parameters;

    // Signal blocks
    UnisonOscillatorBank oscillators;
    EnvelopeGenerator ampEnvelope { false };
    EnvelopeGenerator filterEnvelope { true };
    TransientNoiseEngine transient;
    LadderFilter filter; // both channels, on one shared coefficient

    // Ramps, targets set once per render call
    LinearRamp<double> osc1Frequency { 440.0 };
    MultiplicativeRamp<double> osc2Frequency { 440.0 };
    LinearRamp<float> osc2Level { 0.0f };
    LinearRamp<float> osc2Enable { 0.0f };
    LinearRamp<float> cutoffLog2 { 0.0f };
    LinearRamp<float> resonance { 0.0f };
    LinearRamp<float> keyTracking { 0.0f };
    LinearRamp<float> envelopeAmount { 0.0f };
    LinearRamp<float> filterEnable { 0.0f };
    LinearRamp<float> lfoFilterAmount { 0.0f };
    LinearRamp<float> lfoPitchAmount { 0.0f };
    LinearRamp<float> lfoSpreadAmount { 0.0f };

    // The synthesiser's LFO chunk and pitch factors (not owned)
    LfoPitchRatios* sharedPitchRatios = nullptr;
    const float* lfoValues = nullptr;
    int lfoStart = 0;
    int lfoCount = 0;

    // What the costly block-rate values were last worked out from; the same inputs give the
    // same targets, so they are recomputed only when an input moves.
    struct PitchInputs
    {
        float masterTune, osc2Octave, osc2Semitone, osc2FineTune;
        int note;
        bool operator== (const PitchInputs& other) const noexcept;
    };
    PitchInputs pitchInputs { -1.0f, 0.0f, 0.0f, 0.0f, -1 };
    double osc1FrequencyTarget = 440.0, osc2FrequencyTarget = 440.0;
    float osc2LevelInput = 1.0f, osc2GainTarget = 1.0f;
    float cutoffInput = -1.0f, cutoffLog2Target = 0.0f;

    // The snapshot the targets were last set from; invalid after a note start or a rate change
    ParameterSnapshot appliedSnapshot {};
    bool appliedSnapshotIsCurrent = false;

    // The last cutoff exponent and its cutoff: an unchanged exponent needs no new exponential
    float appliedCutoffLog2 = std::numeric_limits<float>::quiet_NaN();
    float appliedCutoffHz = 1800.0f;

    // One chunk between the stages before and after the filter
    struct ChunkScratch
    {
        std::array<float, chunkSize> dryLeft, dryRight, wetLeft, wetRight, cutoffHz, resonance, filterMix, amp;
        int length = 0; // samples before the note ended, or the whole chunk

        // The filter's share: the wet copy is filtered in place.
        LadderFilter::Block filterBlock() noexcept
        {
            return { cutoffHz.data(), resonance.data(), wetLeft.data(), wetRight.data(), length };
        }
    };
    ChunkScratch scratch;

    // Note state
    int spreadCountdown = 0;
    int note = 69;
    float velocityGain = 0.0f;
    float baseSpread = 0.0f;
    bool spreadSetAtBlockRate = false; // no spread modulation during this render call
    float lastOutputLeft = 0.0f, lastOutputRight = 0.0f;

    // The previous note's last output, fading out after a steal
    float stealFadeLeft = 0.0f, stealFadeRight = 0.0f;
    int stealFadeRemaining = 0;
    int stealFadeLength = 1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WrenfieldVoice)
};
} // namespace wrenfield
