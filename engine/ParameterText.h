#pragma once

// Display text and typed-text parsing of the float and int parameters, shared by the host (through
// the parameter attributes) and the editor's sliders. Both directions are total and ignore the
// process locale: the decimal point is always ".".

#include <juce_core/juce_core.h>

#include <optional>

namespace wrenfield
{
juce::String formatNumber (double value, int decimals, bool keepTrailingZeros);
juce::String formatSignedNumber (double value, int decimals, bool keepTrailingZeros);

juce::String formatParameterValue (const juce::String& parameterId, float value);

// The plain value of typed text, or nothing when the text, trimmed, does not start with a number:
// an optional sign, then a digit, or a point followed by a digit ("gain 6", "x5", "-", "inf" do
// not). Never a non-finite value; does not clamp to the parameter's range.
std::optional<float> readParameterText (const juce::String& parameterId, const juce::String& text);

// What hosts get: the same reading, with 0 for text that does not start with a number.
float parseParameterText (const juce::String& parameterId, const juce::String& text);

// Any thread. The leading number of a text exactly as juce::String::getDoubleValue reads it, or
// nothing where the text (after leading white space) does not start with a number as above. An
// exponent too long for the framework's int arithmetic reads as the huge or tiny number it is (so
// infinity or 0) instead of overflowing. Every text from outside is read through this.
std::optional<double> readLeadingNumber (const juce::String& text);

bool isTimeParameter (const juce::String& parameterId);
bool isPercentParameter (const juce::String& parameterId);
} // namespace wrenfield
