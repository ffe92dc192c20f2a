#pragma once

// Time-domain measurements for the DSP block tests: tone amplitude by demodulation, pitch from
// zero crossings, and the summary figures of a rendered signal.

#include <vector>

namespace test
{
// Amplitude of the component at frequencyHz, over the largest whole number of its cycles that
// fits in signal[begin ..]; exact for a steady sine of that frequency.
double amplitudeAt (const std::vector<float>& signal, double frequencyHz, double sampleRate, int begin = 0);

// Frequency from the first and last upward zero crossings in signal[begin .. end), interpolated
// between samples; 0 when fewer than two crossings are found.
double zeroCrossingFrequency (const std::vector<float>& signal, double sampleRate, int begin, int end);

double toDecibels (double gain);

// Unit-amplitude sine of frequencyHz, numSamples long.
std::vector<float> makeSine (double frequencyHz, double sampleRate, int numSamples, float amplitude = 1.0f);

// Uniform white noise in -amplitude..amplitude from a fixed seed.
std::vector<float> makeNoise (int numSamples, unsigned seed, float amplitude = 1.0f);

// Exponential sine sweep from startHz to endHz with unit amplitude.
std::vector<float> makeSweep (double startHz, double endHz, double sampleRate, int numSamples);

double mean (const std::vector<float>& signal);
double rootMeanSquare (const std::vector<float>& signal);
} // namespace test
