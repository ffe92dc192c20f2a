#pragma once

// The one preset file format shared by user, pack, imported and factory presets: JSON text in,
// a validated record with canonical values out, and back. Stateless; safe on any thread.

#include "engine/ParameterValues.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace wrenfield
{
struct PresetFileData
{
    juce::String name;
    juce::String author;
    juce::String pluginVersion;
    juce::String description;
    ParameterValues values {};
};

// The framework's JSON parser recurses once per bracket, so hostile nesting would overflow the
// stack of whichever thread reads the file. Real presets nest two levels deep.
constexpr int maxJsonNestingDepth = 64;

// True when the text nests objects or arrays deeper than maxDepth, counted the way the
// framework's parser reads it (brackets inside quoted strings do not count). Any thread.
bool exceedsJsonNestingDepth (const juce::String& text, int maxDepth);

// The framework's JSON parser gathers the digits of a number in fixed-size integers, which a
// hostile number overflows (an integer part of 19 digits or more, an exponent of 10 digits), and it
// takes whatever follows a minus sign as a digit, even the end of the text. It also reads each
// half of a surrogate pair (the writer's escape for a character beyond U+FFFF) as a character of
// its own. This returns the text the way the parser reads it safely and as JSON means it:
// - outside strings, such numbers become the same value with one digit before the point, an
//   exponent of more than 8 digits is clamped (still infinite or zero), and a minus sign that no
//   digit follows is made a syntax error;
// - inside strings, a high surrogate directly followed by a low one becomes the one character they
//   encode, and a surrogate without its partner becomes an escape the parser refuses; either half
//   may be an escape or a raw character, as the framework decodes a UTF-16 file into halves.
// Other texts come back unchanged. Any thread.
juce::String withParserSafeJson (const juce::String& text);

// juce::JSON::parse behind the nesting guard and withParserSafeJson; false for an error, a guard
// refusal or a top level that is not an object. Any thread.
bool parseJsonObject (const juce::String& text, juce::var& result);

// Any thread. On false, error holds the reason and result may hold fields already read.
bool parsePresetJson (const juce::AudioProcessorValueTreeState& state, const ParameterValues& startValues,
                      const juce::String& json, PresetFileData& result, juce::String& error);

// Any thread. On false, json is untouched and error holds the reason.
bool writePresetJson (const juce::AudioProcessorValueTreeState& state, const PresetFileData& data,
                      juce::String& json, juce::String& error, bool multiLine);

// Any thread. Reads a required string property, trimmed, of at most 80 characters.
bool readRequiredStringField (const juce::DynamicObject& object, const juce::Identifier& field,
                              juce::String& result, bool allowEmpty, juce::String& error);

// Any thread. An int, an int64, a double or a bool.
bool isNumericVar (const juce::var& value);
} // namespace wrenfield
