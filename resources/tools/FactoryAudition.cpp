/*
 * Renders one held chord offline through a fresh processor set to the given values, then reduces
 * the stereo render to an AuditionResult. renderChord plays four notes at full velocity from 0.1
 * s, releases them after auditionHoldSeconds and keeps rendering to auditionSeconds, in 256-sample
 * blocks. auditionSound scans every sample for non-finite values, the peak and the mid and side
 * energy. It then builds 10 ms mean-square frames for loudness, decay and held level, and calls
 * averagePower for the centroid and for each fingerprint row.
 */
#include "resources/tools/FactoryAudition.h"

#include "plugin/WrenfieldAudioProcessor.h"

#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace wrenfield
{
namespace
{
constexpr int blockSize = 256;
constexpr double onsetSeconds = 0.1;   // the rack settles from the preset load before the chord
constexpr int chordNotes[] = { 48, 55, 60, 63 };   // C minor, open voicing around middle C
// The hardest touch, so the level check also guards the headroom of the loudest playing.
constexpr juce::uint8 chordVelocity = 127;

constexpr int centroidFftOrder = 14;   // 16384 samples, 0.37 s
constexpr int bandFftOrder = 12;
constexpr double lowestBandHz = 50.0;
constexpr double highestBandHz = 16000.0;
constexpr double decayDropDb = 30.0;

// Attack, body and tail of the chord, in seconds after its onset.
constexpr double segmentEdges[auditionSegments + 1] = { 0.0, 0.1, 0.6, 3.0 };

// Takes a power: 10·log10, with anything at or below 1e-30 reading -300 dB instead of minus
// infinity.
double toDb (double power) { return power > 1e-30 ? 10.0 * std::log10 (power) : -300.0; }

struct Render
{
    std::vector<float> left, right;
};

Render renderChord (const ParameterValues& values)
{
    WrenfieldAudioProcessor processor (juce::File(), false);
    applyParameterValues (processor.getValueTreeState(), values);
    processor.setRateAndBufferSizeDetails (auditionSampleRate, blockSize);
    processor.prepareToPlay (auditionSampleRate, blockSize);
    processor.markSoundAsCustom();

    const int total = (int) (auditionSampleRate * auditionSeconds);
    const int onset = (int) (auditionSampleRate * onsetSeconds);
    const int release = onset + (int) (auditionSampleRate * auditionHoldSeconds);

    Render render;
    render.left.reserve ((std::size_t) total);
    render.right.reserve ((std::size_t) total);
    juce::AudioBuffer<float> buffer (2, blockSize);

    for (int start = 0; start < total; start += blockSize)
    {
        const int length = std::min (blockSize, total - start);
        // 220500 / 256 leaves a last block of 84 samples; the last argument keeps the allocation,
        // so the shrink only changes the size.
        buffer.setSize (2, length, false, false, true);
        juce::MidiBuffer midi;
        for (const int note : chordNotes)
        {
            // Each event goes at its offset inside the block holding it: the onset at 4410 goes at
            // offset 58 of the block at 4352, and the release at 4410 + 88200 = 92610 goes at
            // offset 194 of the block at 92416.
            if (onset >= start && onset < start + length)
                midi.addEvent (juce::MidiMessage::noteOn (1, note, chordVelocity), onset - start);
            if (release >= start && release < start + length)
                midi.addEvent (juce::MidiMessage::noteOff (1, note), release - start);
        }
        processor.processBlock (buffer, midi);
        render.left.insert (render.left.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + length);
        render.right.insert (render.right.end(), buffer.getReadPointer (1), buffer.getReadPointer (1) + length);
    }
    processor.releaseResources();
    return render;
}

std::vector<float> hann (int size)
{
    std::vector<float> window ((std::size_t) size);
    for (int i = 0; i < size; ++i)
        window[(std::size_t) i] = 0.5f - 0.5f * std::cos (juce::MathConstants<float>::twoPi * (float) i / (float) size);
    return window;
}

// Power spectrum (bins 0 .. size / 2) of the mid or the side signal averaged over frames in [begin, end).
std::vector<double> averagePower (const Render& render, int begin, int end, int order, bool side = false)
{
    const int size = 1 << order;
    juce::dsp::FFT fft (order);
    const auto window = hann (size);
    std::vector<double> power ((std::size_t) size / 2 + 1, 0.0);
    // The in-place transform needs twice the FFT size and leaves the magnitudes of bins 0 to size
    // / 2 at the front.
    std::vector<float> frame ((std::size_t) size * 2);
    int frames = 0;

    // The do-while takes at least one frame even when [begin, end) is shorter, so frames is never
    // zero, and samples past the render stay zero. Frames hop by half a frame and go on while the
    // next one fits: the 4410-sample attack gives one 4096-point frame, the 22050-sample body
    // nine.
    int start = begin;
    do
    {
        std::fill (frame.begin(), frame.end(), 0.0f);
        for (int i = 0; i < size && start + i < (int) render.left.size(); ++i)
        {
            const auto at = (std::size_t) (start + i);
            const float sample = side ? render.left[at] - render.right[at] : render.left[at] + render.right[at];
            frame[(std::size_t) i] = 0.5f * sample * window[(std::size_t) i];
        }
        fft.performFrequencyOnlyForwardTransform (frame.data(), true);
        for (std::size_t bin = 0; bin < power.size(); ++bin)
            power[bin] += (double) frame[bin] * (double) frame[bin];
        ++frames;
        start += size / 2;
    } while (start + size <= end);

    for (auto& p : power)
        p /= frames;
    return power;
}
} // namespace

AuditionResult auditionSound (const ParameterValues& values)
{
    const auto render = renderChord (values);
    const auto total = render.left.size();
    const double rate = auditionSampleRate;
    const int onset = (int) (rate * onsetSeconds);
    AuditionResult result;

    double peak = 0.0, sideSquares = 0.0, midSquares = 0.0;
    for (std::size_t i = 0; i < total; ++i)
    {
        const double l = render.left[i], r = render.right[i];
        // A NaN or infinity returns at once, with every other field left at its default.
        if (! std::isfinite (l) || ! std::isfinite (r))
        {
            result.finite = false;
            return result;
        }
        peak = std::max ({ peak, std::abs (l), std::abs (r) });
        midSquares += 0.25 * (l + r) * (l + r);
        sideSquares += 0.25 * (l - r) * (l - r);
    }
    // Doubling turns the amplitude peak into 20·log10: a peak of 0.5 gives 2 × -3.01 = -6.02 dB.
    result.peakDb = 2.0 * toDb (peak);
    // Side RMS over mid RMS: 0 for identical channels, and 0 too when the mid energy is at or
    // below 1e-30.
    result.width = midSquares > 1e-30 ? std::sqrt (sideSquares / midSquares) : 0.0;

    // Mean square per 10 ms frame; windows and decay work on these.
    const int frameLength = (int) (rate * 0.01);
    std::vector<double> frames;
    for (std::size_t start = 0; start + (std::size_t) frameLength <= total; start += (std::size_t) frameLength)
    {
        double sum = 0.0;
        for (std::size_t i = start; i < start + (std::size_t) frameLength; ++i)
            sum += 0.5 * ((double) render.left[i] * render.left[i] + (double) render.right[i] * render.right[i]);
        frames.push_back (sum / frameLength);
    }

    constexpr std::size_t windowFrames = 40;
    double loudest = 0.0;
    for (std::size_t start = 0; start + windowFrames <= frames.size(); ++start)
    {
        double sum = 0.0;
        for (std::size_t i = start; i < start + windowFrames; ++i)
            sum += frames[i];
        loudest = std::max (loudest, sum / (double) windowFrames);
    }
    result.loudnessDb = toDb (loudest);

    const auto peakFrame = (std::size_t) std::distance (frames.begin(), std::max_element (frames.begin(), frames.end()));
    // 30 dB down is a power factor of 1000. lastAbove is the last frame at or above it, so dips
    // that rise again still count: with the peak at frame 20 and the last such frame at 149, decay
    // is (149 + 1 - 20) × 10 ms = 1.30 s.
    const double threshold = frames[peakFrame] * std::pow (10.0, -decayDropDb / 10.0);
    std::size_t lastAbove = peakFrame;
    for (std::size_t i = peakFrame; i < frames.size(); ++i)
        if (frames[i] >= threshold)
            lastAbove = i;
    result.decaySeconds = (double) (lastAbove + 1 - peakFrame) * 0.01;

    // The hold ends 2.1 s in, about frame 210; heldDb averages the ten frames before it and
    // compares them with the peak frame, not with the loudest window.
    const auto releaseFrame = (std::size_t) ((onsetSeconds + auditionHoldSeconds) / 0.01);
    double held = 0.0;
    for (std::size_t i = releaseFrame - 10; i < releaseFrame && i < frames.size(); ++i)
        held += frames[i] / 10.0;
    result.heldDb = toDb (held) - toDb (frames[peakFrame]);

    // One 16384-sample frame from the onset, with bins 2.69 Hz apart; the DC bin is skipped and
    // each bin is weighted by its magnitude, the root of its power.
    const auto spectrum = averagePower (render, onset, onset + (1 << centroidFftOrder), centroidFftOrder);
    double weighted = 0.0, magnitudeSum = 0.0;
    for (std::size_t bin = 1; bin < spectrum.size(); ++bin)
    {
        const double magnitude = std::sqrt (spectrum[bin]);
        weighted += magnitude * (double) bin * rate / (double) (1 << centroidFftOrder);
        magnitudeSum += magnitude;
    }
    result.centroidHz = magnitudeSum > 0.0 ? weighted / magnitudeSum : 0.0;

    // Band levels relative to the loudest window, so the fingerprint ignores the output level.
    const double binHz = rate / (double) (1 << bandFftOrder);
    // The band sums and this reference both scale with the square of the output level, so each
    // fingerprint entry stays the same when that level changes; 4096 is the band FFT size.
    const double reference = loudest * (double) (1 << bandFftOrder);
    // The mid signal of the attack, the body and the tail, then the side signal of body and tail.
    for (int row = 0; row < auditionFingerprintRows; ++row)
    {
        // Rows 0 to 2 are the mid signal of [0, 0.1), [0.1, 0.6) and [0.6, 3.0) s after the onset;
        // row 3 is the side signal of [0.1, 3.0).
        const bool side = row == auditionSegments;
        const int segment = side ? 1 : row;
        const int last = side ? auditionSegments : segment + 1;
        const int begin = onset + (int) (rate * segmentEdges[segment]);
        const int end = std::min ((int) total, onset + (int) (rate * segmentEdges[last]));
        const auto power = averagePower (render, begin, end, bandFftOrder, side);
        for (int band = 0; band < auditionBands; ++band)
        {
            // Geometric bands: the ratio 16000 / 50 = 320 is split into 24 steps of about 1.272,
            // so band 0 runs from 50 to 63.6 Hz and, with 10.77 Hz bins, holds only bin 5.
            const double low = lowestBandHz * std::pow (highestBandHz / lowestBandHz, (double) band / auditionBands);
            const double high = lowestBandHz * std::pow (highestBandHz / lowestBandHz, (double) (band + 1) / auditionBands);
            double sum = 0.0;
            for (auto bin = (std::size_t) std::ceil (low / binHz); (double) bin * binHz < high && bin < power.size(); ++bin)
                sum += power[bin];
            // A band with no power reads -300 dB and is clamped to -80; there are 24 entries per
            // row, 96 in all.
            const double level = reference > 0.0 ? toDb (sum / reference) : -80.0;
            result.fingerprint[(std::size_t) (row * auditionBands + band)] = (float) juce::jlimit (-80.0, 20.0, level);
        }
    }
    return result;
}

// Root mean square over the entries: a 3 dB difference everywhere gives 3.
double fingerprintDistance (const AuditionResult& a, const AuditionResult& b)
{
    double sum = 0.0;
    for (std::size_t i = 0; i < a.fingerprint.size(); ++i)
    {
        const double d = (double) a.fingerprint[i] - (double) b.fingerprint[i];
        sum += d * d;
    }
    return std::sqrt (sum / (double) a.fingerprint.size());
}
} // namespace wrenfield
