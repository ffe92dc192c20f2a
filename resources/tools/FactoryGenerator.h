#pragma once

// Turns the design table into the 116 factory preset files and their catalogue: levels each
// sound by an offline render, checks every rule the shipped library must keep, runs the real
// loader over the result, and only then hands the files out for writing.

#include <juce_core/juce_core.h>

#include <utility>
#include <vector>

namespace wrenfield
{
struct GeneratedFactoryLibrary
{
    std::vector<std::pair<juce::String, juce::String>> files;   // file name and exact text, catalogue first
    juce::StringArray report;                                     // the check by numbers, one line each
};

// Message thread (it builds processors). False, with the reason, when any check fails; the
// result then holds no files.
bool generateFactoryLibrary (const juce::String& designText, GeneratedFactoryLibrary& result, juce::String& error);

// Writes files whose bytes changed and removes preset files the library no longer holds.
bool writeFactoryLibrary (const GeneratedFactoryLibrary& library, const juce::File& folder, juce::String& error);
} // namespace wrenfield
