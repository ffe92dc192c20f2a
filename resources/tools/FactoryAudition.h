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
constexpr int auditionFingerprintRows = auditionSegments + 1;

struct AuditionResult
{
    bool finite = true;
    double peakDb = -300.0;             // sample peak of both channels, dBFS
    double loudnessDb = -300.0;         // loudest 400 ms window, mean square of both channels
    double centroidHz = 0.0;            // spectral centroid of the first half second of the chord
    double decaySeconds = 0.0;          // ring time: from the loudest moment until the level stays 30 dB below it
    double heldDb = -300.0;             // level at the end of the hold relative to the loudest moment
    double width = 0.0;                 // side over mid, RMS, whole render
    // Band levels of the attack, the body and the tail, and of the side signal after the attack,
    // relative to the loudness: what the sound is and how wide, independent of how loud it is.
    std::array<float, auditionBands * auditionFingerprintRows> fingerprint {};
};

constexpr double auditionSampleRate = 44100.0;
constexpr double auditionSeconds = 5.0;
// Long enough for the slowest swell to reach its level, so a held pad cannot hide a clip.
constexpr double auditionHoldSeconds = 2.0;

// Message thread (it builds a processor). Deterministic: the same values give the same numbers.
AuditionResult auditionSound (const ParameterValues& values);

// Root-mean-square difference of two fingerprints, in dB.
double fingerprintDistance (const AuditionResult& a, const AuditionResult& b);
} // namespace wrenfield
