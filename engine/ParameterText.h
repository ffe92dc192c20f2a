#pragma once

// Display text and typed-text parsing of the float and int parameters, shared by the host (through
// the parameter attributes) and the editor's sliders. Both directions are total and ignore the
// process locale: the decimal point is always ".".

#include <juce_core/juce_core.h>

namespace wrenfield
{
juce::String formatNumber (double value, int decimals, bool keepTrailingZeros);
juce::String formatSignedNumber (double value, int decimals, bool keepTrailingZeros);

juce::String formatParameterValue (const juce::String& parameterId, float value);

// Never returns a non-finite value; does not clamp to the parameter's range.
float parseParameterText (const juce::String& parameterId, const juce::String& text);

// Any thread. The leading number of a text exactly as juce::String::getDoubleValue reads it, except
// that an exponent too long for the framework's int arithmetic reads as the huge or tiny number it is
// (so infinity or 0) instead of overflowing. Every text from outside is read through this.
double readLeadingNumber (const juce::String& text);

bool isTimeParameter (const juce::String& parameterId);
bool isPercentParameter (const juce::String& parameterId);
} // namespace wrenfield
