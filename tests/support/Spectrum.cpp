/*
 * Frequency-domain measures for tests, all sharing one periodic four-term Blackman-Harris window.
 * Both windowedMagnitudes and tonePhasor are scaled by 2 divided by the window sum, so a sine of
 * amplitude A reads about A at its own frequency. strongestNonHarmonicDb uses the FFT magnitudes
 * to set the largest off-harmonic component against the fundamental. The remaining functions
 * measure a complex tone, pitch from zero crossings, and the largest sample-to-sample jump.
 */
#include "tests/support/Spectrum.h"

#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <cmath>

namespace test
{
namespace
{
// Four-term Blackman-Harris, periodic form; sidelobes stay below -92 dB beyond four bins.
std::vector<double> blackmanHarris (std::size_t size)
{
    constexpr double a0 = 0.35875, a1 = 0.48829, a2 = 0.14128, a3 = 0.01168;
    const double twoPi = juce::MathConstants<double>::twoPi;
    std::vector<double> window (size);
    for (std::size_t n = 0; n < size; ++n)
    {
        // Dividing by size, not size - 1, gives the periodic form, which suits an FFT frame.
        const double x = twoPi * (double) n / (double) size;
        window[n] = a0 - a1 * std::cos (x) + a2 * std::cos (2.0 * x) - a3 * std::cos (3.0 * x);
    }
    return window;
}

double sum (const std::vector<double>& values)
{
    double total = 0.0;
    for (const auto v : values)
        total += v;
    return total;
}
} // namespace

std::vector<double> windowedMagnitudes (const std::vector<float>& signal)
{
    const auto size = signal.size();
    const int order = juce::roundToInt (std::log2 ((double) size));
    // The FFT needs a power-of-two length, such as 4096.
    jassert ((std::size_t) 1 << order == size);

    const auto window = blackmanHarris (size);
    // The frequency-only transform works in place and needs twice the signal length of scratch
    // space.
    std::vector<float> data (2 * size, 0.0f);
    for (std::size_t n = 0; n < size; ++n)
        data[n] = (float) (window[n] * (double) signal[n]);

    juce::dsp::FFT fft (order);
    fft.performFrequencyOnlyForwardTransform (data.data(), true);

    // Normalising by the window's sum undoes its coherent gain, so a sine of amplitude A reads
    // about A on its peak bin.
    const double scale = 2.0 / sum (window);
    // The bins run from DC to Nyquist inclusive: size / 2 + 1 of them.
    std::vector<double> magnitudes (size / 2 + 1);
    for (std::size_t bin = 0; bin < magnitudes.size(); ++bin)
        magnitudes[bin] = (double) data[bin] * scale;
    return magnitudes;
}

double strongestNonHarmonicDb (const std::vector<float>& signal, double sampleRate, double fundamentalHz, double maxHz)
{
    constexpr double clearBins = 6.0;
    const auto magnitudes = windowedMagnitudes (signal);
    const double binHz = sampleRate / (double) signal.size();

    double fundamental = 0.0;
    double strongest = 0.0;
    for (std::size_t bin = 0; bin < magnitudes.size(); ++bin)
    {
        const double hz = (double) bin * binHz;
        if (hz > maxHz)
            break;

        // With a 440 Hz fundamental and 11.72 Hz bins (4096 samples at 48 kHz), bin 40 at 468.75
        // Hz is 2.45 bins from harmonic 1 and counts toward the fundamental; bin 56 at 656.25 Hz
        // is 18.5 bins away and counts as non-harmonic.
        const double harmonic = std::round (hz / fundamentalHz);
        const double binsFromHarmonic = std::abs (hz - harmonic * fundamentalHz) / binHz;
        // Bins within six of a harmonic are left out, so the window's main lobe does not count as
        // distortion; near DC (harmonic 0) they are ignored as well.
        if (binsFromHarmonic > clearBins)
            strongest = std::max (strongest, magnitudes[bin]);
        else if (harmonic == 1.0)
            fundamental = std::max (fundamental, magnitudes[bin]);
    }

    // The tiny floor keeps the logarithm finite when nothing is found outside the harmonics.
    return 20.0 * std::log10 (std::max (strongest, 1.0e-30) / fundamental);
}

std::complex<double> tonePhasor (const std::vector<float>& signal, double sampleRate, double hz)
{
    const auto window = blackmanHarris (signal.size());
    // A single windowed DFT term at any frequency, not only at a bin centre, so both amplitude and
    // phase can be read.
    const double omega = juce::MathConstants<double>::twoPi * hz / sampleRate;
    std::complex<double> total;
    for (std::size_t n = 0; n < signal.size(); ++n)
        total += window[n] * (double) signal[n] * std::polar (1.0, -omega * (double) n);
    return total * (2.0 / sum (window));
}

double toneAmplitude (const std::vector<float>& signal, double sampleRate, double hz)
{
    return std::abs (tonePhasor (signal, sampleRate, hz));
}

double zeroCrossingFrequency (const std::vector<float>& signal, double sampleRate)
{
    double first = -1.0, last = -1.0;
    int crossings = 0;
    for (std::size_t n = 1; n < signal.size(); ++n)
    {
        const double a = signal[n - 1], b = signal[n];
        if (a < 0.0 && b >= 0.0)
        {
            const double position = (double) (n - 1) + a / (a - b);
            if (crossings == 0)
                first = position;
            last = position;
            ++crossings;
        }
    }

    if (crossings < 2)
        return 0.0;
    return (double) (crossings - 1) * sampleRate / (last - first);
}

double largestStep (const std::vector<float>& signal, std::size_t begin, std::size_t end)
{
    double largest = 0.0;
    // Starts at 1 or later so that n - 1 stays in range, and stops at the signal end even when end
    // goes past it.
    for (std::size_t n = std::max<std::size_t> (begin, 1); n < std::min (end, signal.size()); ++n)
        largest = std::max (largest, std::abs ((double) signal[n] - (double) signal[n - 1]));
    return largest;
}
} // namespace test
