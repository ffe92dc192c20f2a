#pragma once

// Names and authors that presets and packs must keep character for character. Characters beyond
// U+FFFF are the ones at risk: JSON writes each as a pair of escapes, and the framework's parser
// reads the halves apart.

#include <juce_core/juce_core.h>

#include <vector>

namespace test
{
inline juce::String fromUtf8 (const char* text) { return juce::String::fromUTF8 (text); }

struct LabelCase
{
    juce::String name, author;
};

inline std::vector<LabelCase> unicodeLabelCases()
{
    const auto guitar = fromUtf8 ("\xf0\x9f\x8e\xb8");   // U+1F3B8
    return {
        { "Glass Harp", "Ann" },
        { fromUtf8 ("N\xc3\xa4me \xe2\x98\x83"), fromUtf8 ("J\xc3\xb6rg") },
        { "Pluck " + guitar, guitar },
        { fromUtf8 ("\xf0\x9d\x84\x9e Clef"), fromUtf8 ("Ann \xf0\x9d\x84\x9e") },
        // The longest names: read as halves they would be too long.
        { juce::String::repeatedString ("x", 79) + guitar, juce::String::repeatedString (guitar, 80) },
        // U+0001 and U+800C5, as a fuzzer met them in a pack name.
        { fromUtf8 ("\x01\xf2\x80\x83\x85"), fromUtf8 ("\xf2\x80\x83\x85") },
    };
}

// A name as another tool may write it, one character escaped as a pair and one in raw UTF-8,
// in JSON (quotes included), and the name it means.
inline juce::String mixedEscapesJson() { return fromUtf8 (R"("Pluck \ud83c\udfb8 and )" "\xf0\x9f\x8e\xb8" R"(")"); }
inline juce::String mixedEscapesName() { return fromUtf8 ("Pluck \xf0\x9f\x8e\xb8 and \xf0\x9f\x8e\xb8"); }
} // namespace test
