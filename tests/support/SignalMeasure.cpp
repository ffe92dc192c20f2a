/*
 * Measures and generates test signals in the time domain. amplitudeAt demodulates one frequency
 * over whole cycles, and zeroCrossingFrequency reads pitch from upward crossings. The generators
 * produce sines, seeded noise and exponential sweeps to feed the processor, and mean and RMS
 * summarise what it renders.
 */
#include "tests/support/SignalMeasure.h"

#include <cmath>
#include <complex>
#include <random>

namespace test
{
namespace
{
constexpr double twoPi = 6.283185307179586476925;
}

double amplitudeAt (const std::vector<float>& signal, double frequencyHz, double sampleRate, int begin)
{
    const double available = static_cast<double> (signal.size()) - begin;
    const double samplesPerCycle = sampleRate / frequencyHz;
    // Trimming to whole cycles makes the negative-frequency image sum to zero: at 48 kHz and 1 kHz
    // with 4700 samples available, that is 97 cycles of 48 samples, so length is 4656.
    const double cycles = std::floor (available / samplesPerCycle);
    const auto length = static_cast<int> (std::round (cycles * samplesPerCycle));
    if (cycles < 1.0 || length <= 0)
        return 0.0;

    std::complex<double> sum;
    for (int n = 0; n < length; ++n)
        sum += static_cast<double> (signal[static_cast<std::size_t> (begin + n)])
               * std::polar (1.0, -twoPi * frequencyHz * n / sampleRate);
    // The factor 2 / length turns the sum back into peak amplitude, since a real sine puts half
    // its amplitude at each sign of frequency.
    return 2.0 * std::abs (sum) / length;
}

double zeroCrossingFrequency (const std::vector<float>& signal, double sampleRate, int begin, int end)
{
    double first = -1.0, last = -1.0;
    int crossings = 0;
    // There are no bounds checks, so begin must be at least 0 and end no more than the signal
    // size.
    for (int n = begin + 1; n < end; ++n)
    {
        const double a = signal[static_cast<std::size_t> (n - 1)];
        const double b = signal[static_cast<std::size_t> (n)];
        if (a < 0.0 && b >= 0.0)
        {
            // Linear interpolation between the two samples: with a = -0.25 and b = 0.75 the
            // crossing falls a quarter of a sample after n - 1.
            const double position = n - 1 + a / (a - b);
            if (crossings == 0)
                first = position;
            last = position;
            ++crossings;
        }
    }
    // The number of whole cycles between the first and last crossing, divided by their time: 11
    // crossings over 441 samples at 44.1 kHz give 10 × 44100 / 441 = 1000 Hz.
    return crossings >= 2 ? (crossings - 1) * sampleRate / (last - first) : 0.0;
}

// A gain of zero gives minus infinity.
double toDecibels (double gain) { return 20.0 * std::log10 (gain); }

std::vector<float> makeSine (double frequencyHz, double sampleRate, int numSamples, float amplitude)
{
    std::vector<float> signal (static_cast<std::size_t> (numSamples));
    for (int n = 0; n < numSamples; ++n)
        signal[static_cast<std::size_t> (n)] =
            amplitude * static_cast<float> (std::sin (twoPi * frequencyHz * n / sampleRate));
    return signal;
}

std::vector<float> makeNoise (int numSamples, unsigned seed, float amplitude)
{
    // A fixed seed gives the same noise on every run with the same standard library.
    std::mt19937 generator (seed);
    std::uniform_real_distribution<float> distribution (-amplitude, amplitude);
    std::vector<float> signal (static_cast<std::size_t> (numSamples));
    for (auto& sample : signal)
        sample = distribution (generator);
    return signal;
}

std::vector<float> makeSweep (double startHz, double endHz, double sampleRate, int numSamples)
{
    // Phase of an exponential sweep: the integral of startHz x (endHz / startHz)^(t / T).
    const double duration = numSamples / sampleRate;
    // startHz and endHz must be positive and unequal, because growth is a divisor.
    const double growth = std::log (endHz / startHz);
    std::vector<float> signal (static_cast<std::size_t> (numSamples));
    for (int n = 0; n < numSamples; ++n)
    {
        const double t = n / sampleRate;
        const double phase = twoPi * startHz * duration / growth * (std::exp (growth * t / duration) - 1.0);
        signal[static_cast<std::size_t> (n)] = static_cast<float> (std::sin (phase));
    }
    return signal;
}

double mean (const std::vector<float>& signal)
{
    double sum = 0.0;
    for (const float sample : signal)
        sum += sample;
    // An empty signal gives 0, not a division by zero; the same holds in rootMeanSquare.
    return signal.empty() ? 0.0 : sum / static_cast<double> (signal.size());
}

double rootMeanSquare (const std::vector<float>& signal)
{
    double sum = 0.0;
    for (const float sample : signal)
        sum += static_cast<double> (sample) * sample;
    return signal.empty() ? 0.0 : std::sqrt (sum / static_cast<double> (signal.size()));
}
} // namespace test
