/*
 * Checks the text conversions for parameter values. formatParameterValue picks a unit and a
 * precision for each id. formatNumber and formatSignedNumber do the number part. readParameterText
 * and readLeadingNumber read only a leading number, plus an optional unit. parseParameterText is
 * the same as readParameterText, with 0 when nothing was read. The tests also check that huge or
 * non-finite input stays finite, that every float and int parameter reproduces its text, and that
 * a comma-decimal C locale changes neither output nor parsing.
 */
#include "engine/ParameterText.h"
#include "tests/support/ProcessorHarness.h"

#include <gtest/gtest.h>

#include <optional>

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace
{
using namespace wrenfield;

struct DisplayCase { const char* id; float value; const char* text; };

// Times under one second are shown in ms. Cutoff and tone values of 1000 Hz or more are shown in
// kHz with two decimals. Bipolar amounts carry an explicit sign, including "+0". NaN and infinity
// are shown as zero, and an unknown id falls back to a bare number.
const DisplayCase displayCases[] = {
    { "ampAttack", 0.003f, "3 ms" },        { "ampAttack", 0.0155f, "15.5 ms" },
    { "ampAttack", 0.1234567f, "123.457 ms" }, { "ampDecay", 0.32f, "320 ms" },
    { "ampRelease", 1.5f, "1.5 s" },        { "ampAttack", 1.0f, "1 s" },
    { "delayTime", 0.375f, "0.375 s" },     { "delayTime", 0.5f, "0.5 s" },
    { "reverbPreDelay", 0.018f, "18 ms" },  { "filterCutoff", 632.4555f, "632.456 Hz" },
    { "filterCutoff", 1800.0f, "1.80 kHz" }, { "filterCutoff", 20000.0f, "20.00 kHz" },
    { "delayTone", 6000.0f, "6.00 kHz" },   { "masterTune", 440.0f, "440.0 Hz" },
    { "lfoRate", 12.0f, "12.00 Hz" },       { "outputGain", -3.0f, "-3.0 dB" },
    { "outputGain", -0.04f, "0.0 dB" },     { "filterResonance", 0.18f, "18 %" },
    { "chorusWidth", 0.65f, "65 %" },       { "lfoSpreadAmount", 0.25f, "+25 %" },
    { "lfoSpreadAmount", -0.5f, "-50 %" },  { "lfoSpreadAmount", 0.0004f, "+0 %" },
    { "filterEnvAmount", 2.5f, "+2.50 oct" }, { "lfoFilterAmount", 0.0f, "0.00 oct" },
    { "osc2FineTune", -7.0f, "-7 ct" },     { "lfoPitchAmount", 0.02f, "+0 ct" },
    { "unisonDetune", 4.0f, "4.0 ct" },     { "osc2Octave", 1.0f, "+1 oct" },
    { "osc2Semitone", 7.0f, "+7 st" },      { "unisonVoices", 2.0f, "2" },
    { "filterCutoff", std::numeric_limits<float>::quiet_NaN(), "0 Hz" },
    { "masterTune", std::numeric_limits<float>::infinity(), "0.0 Hz" },
    { "fxOrder", 2.0f, "2" },               { "noSuchParameter", 0.12345f, "0.123" },
};

TEST (ParameterTextTest, DisplayTexts)
{
    for (const auto& c : displayCases)
    {
        SCOPED_TRACE (juce::String (c.id) + " " + juce::String (c.value));
        EXPECT_EQ (formatParameterValue (c.id, c.value), c.text);
    }
}

TEST (ParameterTextTest, NumberFormatting)
{
    struct NumberCase { double value; int decimals; bool keep; const char* text; };
    // With 0 decimals, the output keeps six significant digits, as in "632.456" and "1.23457e+06".
    // With keep set, trailing zeros stay ("1.500"), and -0.004 at two decimals loses its minus
    // sign and gives "0.00".
    const NumberCase cases[] = {
        { 632.456, 0, false, "632.456" }, { 1234567.0, 0, false, "1.23457e+06" }, { 0.00001234, 0, false, "0" },
        { 12.5, 0, false, "12.5" },       { -0.004, 2, true, "0.00" },            { 1.5, 3, true, "1.500" },
        { 1.5, 3, false, "1.5" },         { 2.0, 2, false, "2" },                 { -7.25, 1, false, "-7.2" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.value);
        EXPECT_EQ (formatNumber (c.value, c.decimals, c.keep), c.text);
    }
    EXPECT_EQ (formatSignedNumber (0.0004, 1, false), "+0");
    // The value rounds to zero, so it gets neither a plus nor a minus sign.
    EXPECT_EQ (formatSignedNumber (-0.0004, 1, false), "0");
    EXPECT_EQ (formatSignedNumber (3.0, 0, false), "+3");
}

TEST (ParameterTextTest, ParsedTexts)
{
    struct ParseCase { const char* id; const char* text; float value; };
    // A unit scales the value: "25 ms" reads as 0.025, while a bare number is taken in the base
    // unit. A comma works as the decimal point. For percent parameters a bare number is a
    // percentage, so "0.5" gives 0.005. "12k" reads 12, because only a full "kHz" scales the
    // value.
    const ParseCase cases[] = {
        { "ampAttack", "25 ms", 0.025f },     { "ampAttack", "0.5", 0.5f },          { "ampRelease", "1,5 s", 1.5f },
        { "delayTime", "375ms", 0.375f },     { "reverbPreDelay", "18 ms", 0.018f }, { "reverbPreDelay", "18", 18.0f },
        { "filterCutoff", "2,5 KHZ", 2500.0f }, { "filterCutoff", "12k", 12.0f },    { "masterTune", "0.44 khz", 440.0f },
        { "filterResonance", "50 %", 0.5f },  { "filterResonance", "50", 0.5f },     { "filterResonance", "0.5", 0.005f },
        { "osc2Semitone", "+7 st", 7.0f },    { "lfoRate", "abc", 0.0f },            { "lfoRate", "inf", 0.0f },
        { "lfoRate", "nan", 0.0f },           { "lfoRate", "-inf", 0.0f },           { "outputGain", "  -6.5 dB ", -6.5f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.id) + " |" + c.text + "|");
        EXPECT_NEAR (parseParameterText (c.id, c.text), c.value, std::abs (c.value) * 1e-6f);
    }
}

// Text that does not start with a number holds none, however many digits follow: the editor keeps
// its value for it, while hosts still read 0.
TEST (ParameterTextTest, OnlyALeadingNumberIsANumber)
{
    // An empty value means no number was read, as opposed to a number that reads as 0.
    struct ReadCase { const char* id; const char* text; std::optional<float> value; };
    const ReadCase cases[] = {
        { "outputGain", "gain 6", std::nullopt },       { "outputGain", "x5", std::nullopt },
        { "outputGain", "~3 dB", std::nullopt },        { "filterCutoff", "approx 2 kHz", std::nullopt },
        { "outputGain", "+", std::nullopt },            { "outputGain", "-.", std::nullopt },
        { "outputGain", ".", std::nullopt },            { "outputGain", "", std::nullopt },
        { "outputGain", "+-1", std::nullopt },          { "lfoRate", "inf", std::nullopt },
        { "lfoRate", "nan", std::nullopt },             { "outputGain", "e5", std::nullopt },
        { "outputGain", ".5", 0.5f },                   { "outputGain", "-7", -7.0f },
        { "filterCutoff", "1e3", 1000.0f },             { "outputGain", " +.5 dB", 0.5f },
        { "ampDecay", ",25 s", 0.25f },                 { "ampDecay", "250 ms", 0.25f },
        { "filterCutoff", "2 kHz", 2000.0f },           { "lfoRate", "1e999", 0.0f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.id) + " |" + c.text + "|");
        const auto read = readParameterText (c.id, c.text);
        ASSERT_EQ (read.has_value(), c.value.has_value());
        if (c.value.has_value())
        {
            EXPECT_NEAR (*read, *c.value, std::abs (*c.value) * 1e-6f);
        }
        // parseParameterText must be exactly readParameterText with missing values mapped to 0.
        EXPECT_EQ (parseParameterText (c.id, c.text), read.value_or (0.0f));
    }
}

// Exponents longer than the framework's int arithmetic can hold must still read as what they are.
TEST (ParameterTextTest, LongExponentsReadAsHugeOrTinyNumbers)
{
    struct NumberCase { const char* text; double value; };
    // Reading stops at the first character that cannot continue the number. "1e5e999…" reads 1e5,
    // and a space before the exponent leaves 3. Exponents too long for an int overflow to 0 or to
    // ±HUGE_VAL, not to a wrapped value.
    const NumberCase cases[] = {
        { "1e-99999999999", 0.0 },        { "-2e+123456789012", -HUGE_VAL }, { "5e99999999999 Hz", HUGE_VAL },
        { "5e0000000000000001", 50.0 },   { "2.5E-00003", 0.0025 },          { "7e12345", HUGE_VAL },
        { "1e5e99999999999", 100000.0 },  { "3 e99999999999", 3.0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        EXPECT_EQ (readLeadingNumber (c.text), c.value);
    }
    EXPECT_EQ (readLeadingNumber ("e99999999999"), std::nullopt);

    EXPECT_EQ (parseParameterText ("filterCutoff", "1e-99999999999 khz"), 0.0f);
    // An infinite reading ends up as 0 for the parameter, just like the non-finite text cases
    // above.
    EXPECT_EQ (parseParameterText ("lfoRate", "4e99999999999"), 0.0f);
}

TEST (ParameterTextTest, HugeNumbersStayFiniteAndIntsStayInRange)
{
    for (const char* text : { "3e9", "1e300", "-1e300", "1e39" })
    {
        SCOPED_TRACE (text);
        EXPECT_TRUE (std::isfinite (parseParameterText ("masterTune", text)));
        EXPECT_TRUE (std::isfinite (parseParameterText ("filterResonance", text)));
    }

    auto processor = test::makeProcessor();
    auto& state = processor->getValueTreeState();
    struct IntCase { const char* id; const char* text; float normalised; };
    // Int parameters clamp and round to their range. For unisonVoices (1..4), "2.5" becomes 3, and
    // (3 - 1) / 3 = 2/3 normalised. For osc2Octave, "inf" becomes 0, which is the middle of -1..1.
    const IntCase cases[] = {
        { "osc2Semitone", "3e9", 1.0f }, { "osc2Semitone", "-1e300", 0.0f }, { "unisonVoices", "1e300", 1.0f },
        { "unisonVoices", "2.5", 2.0f / 3.0f }, { "osc2Octave", "inf", 0.5f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.id) + " " + c.text);
        EXPECT_NEAR (state.getParameter (c.id)->getValueForText (c.text), c.normalised, 1e-6f);
    }
}

TEST (ParameterTextTest, EveryFloatAndIntParameterRoundTripsThroughItsText)
{
    auto processor = test::makeProcessor();
    for (auto* parameter : processor->getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
        // Every host parameter must have a spec. A -1 index here would read out of bounds.
        const auto& spec = parameterSpecs[(size_t) findParameterIndex (ranged->getParameterID())];
        // Only float and int parameters are checked, since switch and choice texts are not numbers
        // to read back.
        if (spec.kind != ParameterKind::floating && spec.kind != ParameterKind::integer)
            continue;

        for (const float position : { 0.0f, 0.13f, 0.5f, 0.77f, 1.0f })
        {
            SCOPED_TRACE (ranged->getParameterID() + " at " + juce::String (position));
            const auto text = ranged->getText (position, 100);
            const float reparsed = ranged->getValueForText (text);
            // Display rounding may move the value, but never by more than the text can show.
            EXPECT_EQ (ranged->getText (reparsed, 100), text);
            const float shown = ranged->convertFrom0to1 (position);
            // The tolerance allows for the precision lost in display, 0.05 plus 0.5 % of the shown
            // value.
            EXPECT_NEAR (ranged->convertFrom0to1 (reparsed), shown, 0.05f + 0.005f * std::abs (shown));
        }
    }
}

// The host's locale must not leak into the texts it shows or parses.
TEST (ParameterTextTest, CommaDecimalLocaleChangesNothing)
{
    const juce::TemporaryFile localeFolder;
    localeFolder.getFile().createDirectory();
    // localedef builds de_DE into a temporary folder, and LOCPATH makes setlocale look for locales
    // there.
    const auto command = "localedef -i de_DE -c -f UTF-8 '" + localeFolder.getFile().getFullPathName()
                       + "/de_DE.UTF-8' >/dev/null 2>&1";
    std::system (command.toRawUTF8());
    setenv ("LOCPATH", localeFolder.getFile().getFullPathName().toRawUTF8(), 1);
    // The string is copied because the next setlocale call may overwrite the buffer it returned.
    const std::string previous = std::setlocale (LC_ALL, nullptr);
    ASSERT_NE (std::setlocale (LC_ALL, "de_DE.UTF-8"), nullptr) << "no comma-decimal locale could be made";

    char probe[16];
    // This probe shows that printf-style formatting really uses the comma, so the checks below are
    // meaningful.
    std::snprintf (probe, sizeof (probe), "%.1f", 1.5);
    EXPECT_STREQ (probe, "1,5");   // the locale really is active

    EXPECT_EQ (formatParameterValue ("masterTune", 440.0f), "440.0 Hz");
    EXPECT_EQ (formatParameterValue ("filterCutoff", 632.4555f), "632.456 Hz");
    EXPECT_FLOAT_EQ (parseParameterText ("delayTime", "0.375"), 0.375f);

    std::setlocale (LC_ALL, previous.c_str());
    unsetenv ("LOCPATH");
}
} // namespace
