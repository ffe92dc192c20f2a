#pragma once

// A listening-free audition of one sound: a short chord rendered offline through the real
// processor, and the numbers that stand in for an ear (level, brightness, decay, width, and a
// spectral fingerprint for telling sounds apart).

#include "engine/ParameterValues.h"

#include <array>

namespace wrenfield
{
constexpr int auditionBands = 24;
constexpr int auditionSegments = 3;

struct AuditionResult
{
    bool finite = true;
    double peakDb = -300.0;             // sample peak of both channels, dBFS
    double loudnessDb = -300.0;         // loudest 400 ms window, mean square of both channels
    double centroidHz = 0.0;            // spectral centroid of the first half second of the chord
    double decaySeconds = 0.0;          // from the loudest moment until the level stays 30 dB below it
    double width = 0.0;                 // side over mid, RMS, whole render
    // Band levels of the attack, the body and the tail, relative to the loudness: what the sound
    // is, independent of how loud it is.
    std::array<float, auditionBands * auditionSegments> fingerprint {};
};

constexpr double auditionSampleRate = 44100.0;
constexpr double auditionSeconds = 5.0;

// Message thread (it builds a processor). Deterministic: the same values give the same numbers.
AuditionResult auditionSound (const ParameterValues& values);

// Root-mean-square difference of two fingerprints, in dB.
double fingerprintDistance (const AuditionResult& a, const AuditionResult& b);
} // namespace wrenfield
