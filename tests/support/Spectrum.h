#pragma once

// Spectrum and pitch measurements for tests of oscillators, filters and effects: a Blackman-Harris
// windowed FFT, the strongest component between the harmonics of a tone (aliasing, spurs), the
// amplitude and phase of a known tone, and pitch from zero crossings.

#include <complex>
#include <vector>

namespace test
{
// Magnitudes of bins 0 .. size / 2 of the signal under a Blackman-Harris window, scaled so that a
// sine of amplitude A centred on a bin reads A. The size must be a power of two.
std::vector<double> windowedMagnitudes (const std::vector<float>& signal);

// Strongest component below maxHz that lies clear of DC and of every harmonic of fundamentalHz
// (more than six bins away), in dB relative to the fundamental.
double strongestNonHarmonicDb (const std::vector<float>& signal, double sampleRate, double fundamentalHz,
                               double maxHz = 20000.0);

// Complex amplitude of the tone at exactly hz under a Blackman-Harris window: its magnitude is the
// amplitude of the tone and its argument the cosine phase at sample 0. Neighbouring tones must be
// at least five bins away.
std::complex<double> tonePhasor (const std::vector<float>& signal, double sampleRate, double hz);
double toneAmplitude (const std::vector<float>& signal, double sampleRate, double hz);

// Mean frequency from the upward zero crossings (linearly interpolated) between the first and the
// last; 0 when there are fewer than two.
double zeroCrossingFrequency (const std::vector<float>& signal, double sampleRate);

// Largest absolute difference between neighbouring samples in [begin, end).
double largestStep (const std::vector<float>& signal, std::size_t begin, std::size_t end);
} // namespace test
