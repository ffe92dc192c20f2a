#pragma once

// The polyphonic synthesiser that turns a block's MIDI into the sum of its sixteen voices: its own
// sample-accurate MIDI dispatch without a lock, its own stealing rule, and the one global LFO that
// every voice reads from a shared 64-value buffer. WrenfieldSound is the one sound all voices play.

#include "engine/ParameterValues.h"
#include "engine/dsp/GlobalLfo.h"
#include "engine/dsp/LfoPitchRatios.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>

namespace wrenfield
{
class WrenfieldSound : public juce::SynthesiserSound
{
public:
    bool appliesToNote (int midiNoteNumber) override; // 0..127
    bool appliesToChannel (int midiChannel) override; // 1..16
};

class WrenfieldSynthesiser : public juce::Synthesiser
{
public:
    static constexpr int numVoices = 16;

    WrenfieldSynthesiser() = default;
    ~WrenfieldSynthesiser() override;

    // Message thread, once: builds the voices on the processor's snapshot, which stays owned by it.
    void initialise (const ParameterSnapshot* processorSnapshot);

    // While no block runs (prepareToPlay); a rate that is not finite or not above 0 becomes 44100.
    void setCurrentPlaybackSampleRate (double newRate) override;

    // Audio thread, before each render; a tempo outside 20..400 BPM is ignored.
    void setHostTempo (double bpm) noexcept;

    // Audio thread. Every MIDI event takes effect at its sample; takes no lock.
    void renderNextBlock (juce::AudioBuffer<float>& outputBuffer, const juce::MidiBuffer& midi, int startSample,
                          int numSamples);

    // Audio thread, while the host bypasses the instrument: note-offs, all-sound-off and all-notes-off
    // still reach the voices so that no note stays held; note-ons are dropped and nothing renders.
    void applyReleasesWhileBypassed (const juce::MidiBuffer& midi);

    // Audio thread (or releaseResources).
    void noteOn (int midiChannel, int midiNoteNumber, float velocity) override;
    void noteOff (int midiChannel, int midiNoteNumber, float velocity, bool allowTailOff) override;
    void allNotesOff (int midiChannel, bool allowTailOff) override;

    // The shared LFO, for inspection between blocks; the audio thread owns it.
    const GlobalLfo& getLfo() const noexcept { return lfo; }

protected:
    juce::SynthesiserVoice* findFreeVoice (juce::SynthesiserSound* soundToPlay, int midiChannel, int midiNoteNumber,
                                           bool stealIfNoneAvailable) const override;
    juce::SynthesiserVoice* findVoiceToSteal (juce::SynthesiserSound* soundToPlay, int midiChannel,
                                              int midiNoteNumber) const override;
    void handleMidiEvent (const juce::MidiMessage& message) override;

    // The voices that sound, two at a time with their filters side by side; each adds its output
    // in voice order, as one at a time.
    using juce::Synthesiser::renderVoices;
    void renderVoices (juce::AudioBuffer<float>& buffer, int startSample, int numSamples) override;

private:
    static constexpr float levelTieTolerance = 1.0e-7f;

    void updateLfoParameters() noexcept;
    void renderVoicesWithLfo (juce::AudioBuffer<float>& buffer, int startSample, int numSamples);
    bool isAnyVoiceActive() const noexcept;

    const ParameterSnapshot* snapshot = nullptr;
    GlobalLfo lfo;
    std::array<float, GlobalLfo::blockSize> lfoBlock {};
    LfoPitchRatios pitchRatios; // the voices' LFO pitch factors, worked out once per chunk
    double tempoBpm = 120.0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WrenfieldSynthesiser)
};
} // namespace wrenfield
