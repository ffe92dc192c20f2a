/*
 * Drives the voices of a juce::Synthesiser subclass with one shared LFO and its own MIDI and note
 * handling. renderNextBlock splits each block at MIDI event times. renderVoicesWithLfo splits each
 * piece into LFO-sized chunks, fills the LFO once per chunk and hands that buffer to every voice.
 * renderVoices then renders the sounding voices four or two at a time. initialise must run first:
 * it creates the voices bound to the processor's snapshot pointer and the shared pitch ratios, and
 * every later updateLfoParameters call reads that snapshot. A re-struck key lets its old voice
 * ring out, velocities are cleaned, and stealing takes the quietest voice.
 */
#include "engine/WrenfieldSynthesiser.h"

#include "engine/WrenfieldVoice.h"
#include "engine/dsp/SafeValues.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace wrenfield
{
namespace
{
// Channel messages are at most three bytes; longer events (system exclusive) mean nothing here,
// and turning them into a message could allocate on the audio thread.
constexpr int longestChannelMessage = 3;

bool isChannelMessage (const juce::MidiMessageMetadata& event) noexcept
{
    // An event of zero bytes or of more than three bytes is skipped, in both the render path and
    // the bypass path.
    return event.numBytes > 0 && event.numBytes <= longestChannelMessage;
}

WrenfieldVoice* asWrenfieldVoice (juce::SynthesiserVoice* voice) noexcept
{
    // Gives null for a voice of another type, and callers then fall back to the base voice
    // interface.
    return dynamic_cast<WrenfieldVoice*> (voice);
}
} // namespace

// The unsigned cast turns negative numbers into large ones, so one comparison rejects both -1 and
// 128.
bool WrenfieldSound::appliesToNote (int midiNoteNumber) { return (unsigned) midiNoteNumber < 128u; }
bool WrenfieldSound::appliesToChannel (int midiChannel) { return midiChannel >= 1 && midiChannel <= 16; }

WrenfieldSynthesiser::~WrenfieldSynthesiser() = default;

void WrenfieldSynthesiser::initialise (const ParameterSnapshot* processorSnapshot)
{
    // Clearing first means that a second call replaces the voices and the sound instead of adding
    // more.
    clearVoices();
    clearSounds();

    // The pointer is stored, not copied, and is read on every block and note-on, so the snapshot
    // must outlive this object.
    snapshot = processorSnapshot;
    updateLfoParameters();

    for (int index = 0; index < numVoices; ++index)
    {
        auto* voice = new WrenfieldVoice (snapshot, index);
        voice->setSharedPitchRatios (&pitchRatios);
        addVoice (voice);
    }
    addSound (new WrenfieldSound());

    setNoteStealingEnabled (true);
    setMinimumRenderingSubdivisionSize (1, false);
}

void WrenfieldSynthesiser::setCurrentPlaybackSampleRate (double newRate)
{
    // The base class and the LFO both receive the same sanitised rate.
    const double rate = sanitiseSampleRate (newRate);
    juce::Synthesiser::setCurrentPlaybackSampleRate (rate);
    lfo.prepare (rate);
    updateLfoParameters();
}

void WrenfieldSynthesiser::setHostTempo (double bpm) noexcept
{
    // A tempo outside 20..400 BPM, or a non-finite one, is ignored and the last accepted tempo
    // stays; for example, 0 BPM leaves it unchanged.
    if (std::isfinite (bpm) && bpm >= 20.0 && bpm <= 400.0)
        tempoBpm = bpm;
}

void WrenfieldSynthesiser::updateLfoParameters() noexcept
{
    // Before initialise there is no snapshot, so the LFO keeps its old settings.
    if (snapshot == nullptr)
        return;

    LfoParameters parameters;
    parameters.rate = snapshot->lfoRate;
    parameters.sync = snapshot->lfoSync;
    parameters.syncDivision = snapshot->lfoSyncDivision;
    parameters.waveform = snapshot->lfoWaveform;
    parameters.restartMode = snapshot->lfoRestartMode;
    parameters.tempoBpm = tempoBpm;
    lfo.setParameters (parameters);
}

void WrenfieldSynthesiser::renderNextBlock (juce::AudioBuffer<float>& outputBuffer, const juce::MidiBuffer& midi,
                                            int startSample, int numSamples)
{
    // The LFO settings are refreshed once per block; noteOn refreshes them again.
    updateLfoParameters();

    // Renders up to each event, applies the event, then advances. For example, with startSample 0
    // and 256 samples and events at 100 and 100: samples 0..99 are rendered, both events are
    // applied (the second with offset 0, so nothing is rendered in between), and 156 samples
    // remain. An event at or past the end stops the loop unapplied.
    for (auto it = midi.findNextSamplePosition (startSample); it != midi.cend() && numSamples > 0; ++it)
    {
        const auto event = *it;
        const int offset = event.samplePosition - startSample;
        if (offset >= numSamples)
            break;

        if (offset > 0)
            renderVoicesWithLfo (outputBuffer, startSample, offset);

        // An event that is not a channel message still splits the block but changes nothing.
        if (isChannelMessage (event))
            handleMidiEvent (event.getMessage());

        startSample += offset;
        numSamples -= offset;
    }

    if (numSamples > 0)
        renderVoicesWithLfo (outputBuffer, startSample, numSamples);
}

void WrenfieldSynthesiser::renderVoicesWithLfo (juce::AudioBuffer<float>& buffer, int startSample, int numSamples)
{
    while (numSamples > 0)
    {
        // A piece 2.5 LFO blocks long renders as two full chunks and one half chunk.
        const int chunk = std::min (numSamples, GlobalLfo::blockSize);
        lfo.fillBlock (lfoBlock.data(), chunk);

        // With no output channels the LFO still advances, so its phase keeps time, but no voice is
        // rendered.
        if (buffer.getNumChannels() > 0)
        {
            for (auto* voice : voices)
                if (auto* wrenfieldVoice = asWrenfieldVoice (voice))
                    wrenfieldVoice->setLfoBuffer (lfoBlock.data(), startSample, chunk);
            renderVoices (buffer, startSample, chunk);
        }

        startSample += chunk;
        numSamples -= chunk;
    }
}

void WrenfieldSynthesiser::renderVoices (juce::AudioBuffer<float>& buffer, int startSample, int numSamples)
{
    // Sounding voices wait in order to be rendered four (or, at the end, two) at a time; each
    // voice's output is still added in the order of the voices.
    std::array<WrenfieldVoice*, 4> waiting {};
    int numWaiting = 0;
    // Four waiting voices go through renderFour. Two or three start with renderTogether on the
    // first pair, and a third then renders alone. A single voice renders alone.
    const auto renderWaiting = [&]
    {
        if (numWaiting == 4)
            WrenfieldVoice::renderFour (*waiting[0], *waiting[1], *waiting[2], *waiting[3], buffer, startSample,
                                        numSamples);
        else if (numWaiting >= 2)
            WrenfieldVoice::renderTogether (*waiting[0], *waiting[1], buffer, startSample, numSamples);
        if (numWaiting == 3)
            waiting[2]->renderNextBlock (buffer, startSample, numSamples);
        else if (numWaiting == 1)
            waiting[0]->renderNextBlock (buffer, startSample, numSamples);
        numWaiting = 0;
    };

    for (auto* voice : voices)
    {
        auto* wrenfieldVoice = asWrenfieldVoice (voice);
        // Batching happens only when the piece fits in a voice chunk. Otherwise the queue is
        // flushed first, so voice output is still added in voice order.
        if (wrenfieldVoice == nullptr || numSamples > WrenfieldVoice::chunkSize)
        {
            // Not one of ours, or more than a chunk: one at a time, in order.
            renderWaiting();
            voice->renderNextBlock (buffer, startSample, numSamples);
            continue;
        }

        if (! wrenfieldVoice->isVoiceActive())
        {
            // A free voice still gets its call but does not join the queue, so it does not split a
            // batch of four.
            voice->renderNextBlock (buffer, startSample, numSamples); // a free voice adds nothing
            continue;
        }

        // For example, with voices A, C, D and E sounding and B free, A, C, D and E render as one
        // batch of four.
        waiting[(size_t) numWaiting++] = wrenfieldVoice;
        if (numWaiting == 4)
            renderWaiting();
    }

    // Renders whatever is left over after the loop, two, three or one voice.
    renderWaiting();
}

void WrenfieldSynthesiser::handleMidiEvent (const juce::MidiMessage& message)
{
    const int channel = message.getChannel();

    if (message.isNoteOn())
    {
        // Note-on velocity maps linearly: 127 gives 1.0 and 64 gives about 0.504.
        noteOn (channel, message.getNoteNumber(), (float) message.getVelocity() / 127.0f);
    }
    else if (message.isNoteOff())
    {
        noteOff (channel, message.getNoteNumber(), message.getFloatVelocity(), true);
    }
    else if (message.isAllSoundOff())
    {
        // All-sound-off cuts voices without tail-off, whereas all-notes-off lets them release.
        allNotesOff (channel, false);
    }
    else if (message.isAllNotesOff())
    {
        allNotesOff (channel, true);
    }
    else if (message.isPitchWheel())
    {
        // Pitch-wheel and controller messages reach only the voices playing on that channel.
        for (auto* voice : voices)
            if (voice->isPlayingChannel (channel))
                voice->pitchWheelMoved (message.getPitchWheelValue());
    }
    else if (message.isController())
    {
        // Pedals included: the instrument ignores them, so note-offs always release at once.
        for (auto* voice : voices)
            if (voice->isPlayingChannel (channel))
                voice->controllerMoved (message.getControllerNumber(), message.getControllerValue());
    }
}

void WrenfieldSynthesiser::applyReleasesWhileBypassed (const juce::MidiBuffer& midi)
{
    // While bypassed, only note-off, all-sound-off and all-notes-off messages are applied, so held
    // notes can end while new notes and controllers are dropped.
    for (const auto event : midi)
    {
        if (! isChannelMessage (event))
            continue;

        const auto message = event.getMessage();
        if (message.isNoteOff() || message.isAllSoundOff() || message.isAllNotesOff())
            handleMidiEvent (message);
    }
}

bool WrenfieldSynthesiser::isAnyVoiceActive() const noexcept
{
    return std::any_of (voices.begin(), voices.end(), [] (const auto* voice) { return voice->isVoiceActive(); });
}

void WrenfieldSynthesiser::noteOn (int midiChannel, int midiNoteNumber, float velocity)
{
    // Rejects notes and channels outside the ranges WrenfieldSound accepts before any voice is
    // touched.
    if ((unsigned) midiNoteNumber >= 128u || midiChannel < 1 || midiChannel > 16)
        return;

    for (auto* sound : sounds)
    {
        if (! (sound->appliesToNote (midiNoteNumber) && sound->appliesToChannel (midiChannel)))
            continue;

        // Refreshes the LFO settings so the restart mode checked next is current for this note.
        updateLfoParameters();
        // In restart mode 1 the LFO phase resets only when no voice is active, so a note started
        // while others still sound joins the running LFO.
        if (lfo.getRestartMode() == 1 && ! isAnyVoiceActive())
            lfo.reset();

        // A re-struck key lets its old voice ring out and takes another.
        for (auto* voice : voices)
            if (voice->getCurrentlyPlayingNote() == midiNoteNumber && voice->isPlayingChannel (midiChannel))
                stopVoice (voice, 1.0f, true);

        // A non-finite velocity becomes 0, and 1.3 becomes 1.
        const float cleanVelocity = std::isfinite (velocity) ? std::clamp (velocity, 0.0f, 1.0f) : 0.0f;
        startVoice (findFreeVoice (sound, midiChannel, midiNoteNumber, isNoteStealingEnabled()), sound, midiChannel,
                    midiNoteNumber, cleanVelocity);
    }
}

void WrenfieldSynthesiser::noteOff (int midiChannel, int midiNoteNumber, float velocity, bool allowTailOff)
{
    for (auto* voice : voices)
    {
        if (voice->getCurrentlyPlayingNote() != midiNoteNumber || ! voice->isPlayingChannel (midiChannel))
            continue;

        if (const auto sound = voice->getCurrentlyPlayingSound())
        {
            if (sound->appliesToNote (midiNoteNumber) && sound->appliesToChannel (midiChannel))
            {
                // Marks the key as up before stopping the voice; no pedal state is consulted.
                voice->setKeyDown (false);
                stopVoice (voice, velocity, allowTailOff);
            }
        }
    }
}

void WrenfieldSynthesiser::allNotesOff (int midiChannel, bool allowTailOff)
{
    for (auto* voice : voices)
    {
        // A channel of 0 or below stops every voice; otherwise only voices on that channel are
        // stopped.
        if (midiChannel > 0 && ! voice->isPlayingChannel (midiChannel))
            continue;

        stopVoice (voice, 1.0f, allowTailOff);
        // For an immediate stop, the voice's steal fade is cleared as well.
        if (! allowTailOff)
            if (auto* wrenfieldVoice = asWrenfieldVoice (voice))
                wrenfieldVoice->clearStealFade();
    }
}

juce::SynthesiserVoice* WrenfieldSynthesiser::findFreeVoice (juce::SynthesiserSound* soundToPlay, int midiChannel,
                                                             int midiNoteNumber, bool stealIfNoneAvailable) const
{
    // Returns the first inactive voice, in voice order, that can play the sound.
    for (auto* voice : voices)
        if (! voice->isVoiceActive() && voice->canPlaySound (soundToPlay))
            return voice;

    if (! stealIfNoneAvailable)
        return nullptr;

    // The choice of voice to steal ignores channel and note.
    return findVoiceToSteal (soundToPlay, midiChannel, midiNoteNumber);
}

// The quietest voice, preferring one already releasing; of voices equally quiet, the oldest.
// Held notes get no protection: a pluck decays, so the quietest voice is the one missed least.
juce::SynthesiserVoice* WrenfieldSynthesiser::findVoiceToSteal (juce::SynthesiserSound* soundToPlay, int,
                                                                int) const
{
    WrenfieldVoice* quietest = nullptr;
    WrenfieldVoice* quietestReleasing = nullptr;

    // A candidate wins when it is quieter by more than levelTieTolerance. Within that tolerance,
    // the one started earlier wins; for example, with a tolerance of 0.01, levels 0.100 and 0.105
    // tie and the older voice is taken.
    const auto isBetter = [] (const WrenfieldVoice& candidate, const WrenfieldVoice& best)
    {
        const float level = candidate.getCurrentLevel();
        const float bestLevel = best.getCurrentLevel();
        return bestLevel - levelTieTolerance > level
            || (std::abs (level - bestLevel) <= levelTieTolerance && candidate.wasStartedBefore (best));
    };

    for (auto* voice : voices)
    {
        if (! voice->canPlaySound (soundToPlay))
            continue;

        auto* candidate = asWrenfieldVoice (voice);
        if (candidate == nullptr)
            continue;

        if (quietest == nullptr || isBetter (*candidate, *quietest))
            quietest = candidate;

        // Releasing voices are ranked separately, so a releasing voice is chosen even when a held
        // voice is quieter.
        if (candidate->isInRelease() && (quietestReleasing == nullptr || isBetter (*candidate, *quietestReleasing)))
            quietestReleasing = candidate;
    }

    // Null only when no WrenfieldVoice can play the sound.
    return quietestReleasing != nullptr ? quietestReleasing : quietest;
}
} // namespace wrenfield
