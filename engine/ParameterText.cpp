/*
 * Converts between parameter values and display text, keyed by parameter id. formatParameterValue
 * picks a unit and precision from id lists and builds numbers with formatNumber, which uses
 * std::to_chars, so output does not depend on locale. readParameterText goes the other way: it
 * normalises the text, extracts a leading number with readLeadingNumber, scales it by a unit found
 * in the text or implied by the id, and clamps it to float range. parseParameterText collapses
 * unreadable text to 0. Ids not named in any list fall through to a plain three-decimal number.
 */
#include "engine/ParameterText.h"

#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace wrenfield
{
namespace
{
// Exact comparison of the juce::String against each C string, linear in the length of the list.
bool isOneOf (const juce::String& id, std::initializer_list<const char*> ids)
{
    for (const auto* candidate : ids)
        if (id == candidate)
            return true;
    return false;
}

bool isFrequencyParameter (const juce::String& id) { return isOneOf (id, { "filterCutoff", "delayTone" }); }
bool isRateParameter (const juce::String& id) { return isOneOf (id, { "lfoRate", "chorusRate" }); }
bool isLevelParameter (const juce::String& id)
{
    return isOneOf (id, { "outputGain", "filterDrive", "transientLevel", "noiseLevel", "osc2Level" });
}
bool isOctaveAmount (const juce::String& id) { return isOneOf (id, { "filterEnvAmount", "lfoFilterAmount" }); }
bool isCentAmount (const juce::String& id) { return isOneOf (id, { "osc2FineTune", "lfoPitchAmount" }); }

juce::String withUnit (const juce::String& number, const char* unit) { return number + " " + unit; }

juce::String toChars (double value, std::chars_format format, int precision)
{
    std::array<char, 64> text {};
    // to_chars does not zero-terminate its output, so the returned end pointer gives the length.
    const auto result = std::to_chars (text.data(), text.data() + text.size(), value, format, precision);
    return juce::String (text.data(), (size_t) (result.ptr - text.data()));
}
} // namespace

// Non-finite input becomes 0. With decimals 0, general format with six significant digits is used,
// so 1234567 gives "1.23457e+06".
juce::String formatNumber (double value, int decimals, bool keepTrailingZeros)
{
    if (! std::isfinite (value))
        value = 0.0;

    decimals = std::max (0, decimals);
    const double step = std::pow (10.0, -decimals);
    // Values that would round to zero are forced to exactly 0, so "-0.00" never appears; with 2
    // decimals the step is 0.01, and -0.004 prints as "0.00".
    if (std::abs (value) < step / 2.0)
        value = 0.0;

    auto text = decimals > 0 ? toChars (value, std::chars_format::fixed, decimals)
                             : toChars (value, std::chars_format::general, 6);

    // Trimming only applies when there is a point and no exponent: "1.50" becomes "1.5", "2.00"
    // becomes "2", while "100" and "1e+06" keep their zeros.
    if (! keepTrailingZeros && text.containsChar ('.') && ! text.containsChar ('e'))
        text = text.trimCharactersAtEnd ("0").trimCharactersAtEnd (".");

    return text;
}

juce::String formatSignedNumber (double value, int decimals, bool keepTrailingZeros)
{
    const auto text = formatNumber (value, decimals, keepTrailingZeros);
    // Only strictly positive values gain '+': 7 gives "+7", -7 gives "-7", and 0 gives "0".
    return value > 0.0 ? "+" + text : text;
}

bool isTimeParameter (const juce::String& parameterId)
{
    return isOneOf (parameterId, { "ampAttack", "ampDecay", "ampRelease", "filterAttack", "filterDecay",
                                   "filterRelease", "transientDecay", "noiseDecay" });
}

bool isPercentParameter (const juce::String& parameterId)
{
    return isOneOf (parameterId, { "ampSustain", "filterResonance", "filterKeyTracking", "filterSustain",
                                   "transientTone", "noiseTone", "stereoSpread", "lfoSpreadAmount", "osc1PulseWidth",
                                   "osc2PulseWidth", "chorusDepth", "chorusWidth", "chorusMix", "delayFeedback",
                                   "delayMix", "reverbSize", "reverbDamping", "reverbMix" });
}

// The first matching branch wins. An ampAttack of 0.003 is 3 ms, formatted with 2 decimals as
// "3.00" and trimmed to "3 ms". 0.32 is 320 ms, formatted with 0 decimals as "320 ms". 1.5 gives
// "1.5 s". A filterCutoff of 1800 keeps its zeros as "1.80 kHz".
juce::String formatParameterValue (const juce::String& id, float value)
{
    const double v = std::isfinite (value) ? (double) value : 0.0;
    constexpr bool trimmed = false;
    constexpr bool kept = true;

    if (isTimeParameter (id))
    {
        if (v < 1.0)
        {
            const double ms = v * 1000.0;
            // Decimals shrink as milliseconds grow, so the text keeps roughly three significant
            // digits.
            const int decimals = ms < 10.0 ? 2 : (ms < 100.0 ? 1 : 0);
            return withUnit (formatNumber (ms, decimals, trimmed), "ms");
        }
        return withUnit (formatNumber (v, 2, trimmed), "s");
    }
    if (id == "delayTime")
        return withUnit (formatNumber (v, 3, trimmed), "s");
    if (id == "reverbPreDelay")
        return withUnit (formatNumber (v * 1000.0, 1, trimmed), "ms");
    if (isFrequencyParameter (id))
        return v < 1000.0 ? withUnit (formatNumber (v, 0, trimmed), "Hz")
                          : withUnit (formatNumber (v / 1000.0, 2, kept), "kHz");
    if (id == "masterTune")
        return withUnit (formatNumber (v, 1, kept), "Hz");
    if (isRateParameter (id))
        return withUnit (formatNumber (v, 2, kept), "Hz");
    if (isLevelParameter (id))
        return withUnit (formatNumber (v, 1, kept), "dB");
    if (isPercentParameter (id))
    {
        const double percent = v * 100.0;
        // Among the percent parameters only lfoSpreadAmount is bipolar, so only it shows a sign.
        const auto number = id == "lfoSpreadAmount" ? formatSignedNumber (percent, 1, trimmed)
                                                    : formatNumber (percent, 1, trimmed);
        return withUnit (number, "%");
    }
    if (isOctaveAmount (id))
        return withUnit (formatSignedNumber (v, 2, kept), "oct");
    if (isCentAmount (id))
        return withUnit (formatSignedNumber (v, 1, trimmed), "ct");
    if (id == "unisonDetune")
        return withUnit (formatNumber (v, 1, kept), "ct");
    if (id == "osc2Octave")
        return withUnit (formatSignedNumber (v, 0, trimmed), "oct");
    if (id == "osc2Semitone")
        return withUnit (formatSignedNumber (v, 0, trimmed), "st");
    if (id == "unisonVoices")
        return formatNumber (v, 0, trimmed);
    return formatNumber (v, 3, trimmed);
}

// Returns nullopt when no digit follows an optional sign, either directly or after a point, as in
// "abc", "-", ".x" or "inf".
std::optional<double> readLeadingNumber (const juce::String& text)
{
    // Texts the framework reads as 0 for want of a digit, or as "inf" or "nan", hold no number.
    const auto start = text.trimStart();
    const int n = start[0] == '+' || start[0] == '-' ? 1 : 0; // past the sign
    const bool startsWithNumber = juce::CharacterFunctions::isDigit (start[n])
                                  || (start[n] == '.' && juce::CharacterFunctions::isDigit (start[n + 1]));
    if (! startsWithNumber)
        return std::nullopt;

    // Five significant exponent digits already put any double out of range; longer runs would
    // overflow the framework's exponent accumulator.
    constexpr std::size_t maxExponentDigits = 5;
    const auto bytes = text.toStdString();
    std::string bounded;
    bounded.reserve (bytes.size());

    // Copies the whole text. After each 'e' or 'E' it copies an optional sign and any leading
    // zeros, then replaces a run of more than five significant digits with "99999". "1e0000123"
    // passes unchanged, "1e1234567" becomes "1e99999", which is beyond double range, and
    // "1e-1234567" becomes "1e-99999".
    std::size_t i = 0;
    while (i < bytes.size())
    {
        const char c = bytes[i++];
        bounded += c;
        if (c != 'e' && c != 'E')
            continue;

        if (i < bytes.size() && (bytes[i] == '+' || bytes[i] == '-'))
            bounded += bytes[i++];

        const auto runStart = i;
        while (i < bytes.size() && bytes[i] == '0')
            ++i;
        const auto significantStart = i;
        while (i < bytes.size() && bytes[i] >= '0' && bytes[i] <= '9')
            ++i;

        if (i - significantStart > maxExponentDigits)
            bounded += "99999";
        else
            bounded.append (bytes, runStart, i - runStart);
    }

    // getDoubleValue reads the leading number and ignores any unit text after it.
    return juce::String::fromUTF8 (bounded.data(), (int) bounded.size()).getDoubleValue();
}

std::optional<float> readParameterText (const juce::String& id, const juce::String& text)
{
    // Lowercasing lets "MS" and "kHz" match, and the comma-to-point swap accepts decimal commas:
    // "1,5 kHz" becomes "1.5 khz".
    const auto t = text.trim().toLowerCase().replaceCharacter (',', '.');
    const auto number = readLeadingNumber (t);
    if (! number.has_value())
        return std::nullopt;
    double x = *number;

    // Only one branch applies. A time id read with "ms" becomes seconds, e.g. "12 ms" → 0.012, and
    // without it the number is already in seconds. Percent ids always scale, so "35" and "35 %"
    // both give 0.35.
    if ((isTimeParameter (id) || id == "delayTime" || id == "reverbPreDelay") && t.contains ("ms"))
        x *= 0.001;
    else if ((isFrequencyParameter (id) || id == "masterTune" || isRateParameter (id)) && t.contains ("khz"))
        x *= 1000.0;
    else if (isPercentParameter (id))
        x *= 0.01;

    // An overflowed number such as "1e99999" reads as non-finite and yields 0 here.
    if (! std::isfinite (x))
        return 0.0f;

    // A number beyond float range would become infinity on conversion.
    constexpr double largest = std::numeric_limits<float>::max();
    // Limits the value to ±FLT_MAX, so the float conversion stays finite.
    return (float) juce::jlimit (-largest, largest, x);
}

float parseParameterText (const juce::String& id, const juce::String& text)
{
    // Unreadable text becomes 0, which intAttributes then clamps into the parameter's range.
    return readParameterText (id, text).value_or (0.0f);
}
} // namespace wrenfield
