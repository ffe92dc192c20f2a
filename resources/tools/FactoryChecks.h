#pragma once

// The rules every factory preset must keep, as plain functions over values and measured levels:
// how a sound is levelled, when two sounds count as one, and when they differ by real moves.

#include "engine/ParameterValues.h"

namespace wrenfield
{
// Levelling: the loudest 400 ms of the audition chord aims at the target loudness while the
// peak stays inside the window, with a margin for the 0.1 dB steps of outputGain.
constexpr double targetLoudnessDb = -24.0;
constexpr double lowestPeakDb = -12.0;
constexpr double highestPeakDb = -1.0;
constexpr double peakMarginDb = 0.5;

// Two value sets name the same sound (and so the same label) within this normalised distance.
constexpr float sameSoundTolerance = 1e-5f;

// A move a listener hears: this share of a control's travel.
constexpr float audibleMove = 0.05f;

// The outputGain, in its 0.1 dB steps and its range, that levels a sound measured at 0 dB.
double levellingGainDb (double loudnessDb, double peakDb);

// Every parameter within sameSoundTolerance of its travel.
bool isSameSound (const juce::AudioProcessorValueTreeState& state, const ParameterValues& a, const ParameterValues& b);

// Parameters other than outputGain that differ by at least audibleMove of their travel.
int countAudibleMoves (const juce::AudioProcessorValueTreeState& state, const ParameterValues& a,
                       const ParameterValues& b);

// The legacy presets' own match: every value within that parameter's absolute tolerance.
bool matchesLegacyPreset (const ParameterValues& values, const ParameterValues& legacyValues);
} // namespace wrenfield
