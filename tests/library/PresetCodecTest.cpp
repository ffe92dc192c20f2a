/*
 * Tests the preset codec against a fresh processor for each test. parsePresetJson turns text into
 * a PresetFileData record, using the parameter state and the fixture's captured defaults, and
 * writePresetJson turns a record back into text in a single-line or multi-line layout. Failures
 * are checked by their exact error text, so any change to a message must be matched here. The
 * helpers exceedsJsonNestingDepth and withParserSafeJson are also tested on their own. Round trips
 * are compared in normalised space, so float rounding in one parameter's units does not decide the
 * result.
 */
#include "library/PresetCodec.h"
#include "tests/support/ProcessorHarness.h"
#include "tests/support/UnicodeLabels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
using namespace wrenfield;

juce::String repeated (const juce::String& text, int count)
{
    return juce::String::repeatedString (text, count);
}

// A valid file; `parameters` is the text between the braces of "parameters", `extra` follows it.
juce::String presetJson (const juce::String& parameters = R"("filterCutoff": 2500.0)", const juce::String& extra = {})
{
    // The default parameters give one known id, filterCutoff at 2500. Passing {} leaves the
    // parameters object empty, so every value must come from the defaults. `extra` is placed
    // inside the top-level object, after the parameters' closing brace.
    return R"({"format": "BriarnookPreset", "schemaVersion": 1, "name": "Glass Harp", "author": "Ann", )"
           R"("pluginVersion": "0.13.0", "parameters": {)" + parameters + "}" + extra + "}";
}

// A file with one top-level field replaced, or removed when `value` is empty.
juce::String presetJsonWith (const juce::String& key, const juce::String& value)
{
    juce::var parsed;
    EXPECT_TRUE (juce::JSON::parse (presetJson(), parsed).wasOk());
    auto* object = parsed.getDynamicObject();
    // Removing the key first means a given value is appended at the end of the object rather than
    // kept in place. Removing an absent key such as metadata does nothing, so this helper also
    // adds new fields.
    object->removeProperty (key);
    // Serialised on one line, so the text ends in the object's closing brace, which the append
    // below drops and then writes again after the new field.
    auto text = juce::JSON::toString (parsed, true);
    if (value.isEmpty())
        return text;
    // `value` is raw JSON text inserted unchecked, so a case can supply a number, a quoted string,
    // an array or malformed text.
    return text.dropLastCharacters (1) + ", \"" + key + "\": " + value + "}";
}

class PresetCodecTest : public ::testing::Test
{
protected:
    // A new processor for each test keeps parameter edits from leaking between tests. `defaults`
    // is captured once, when the fixture is built.
    std::unique_ptr<WrenfieldAudioProcessor> processor = test::makeProcessor();
    juce::AudioProcessorValueTreeState& state = processor->getValueTreeState();
    const ParameterValues defaults = readDefaultParameterValues (state);

    // Maps a plain value into the parameter's 0..1 range, so one tolerance serves parameters whose
    // plain ranges differ in scale.
    float normalised (std::size_t index, float value) const
    {
        return state.getParameter (parameterIds[index])->convertTo0to1 (value);
    }

    // Reading and writing both use the same state, so a written file reads back against the same
    // ranges.
    bool parse (const juce::String& json, PresetFileData& data, juce::String& error) const
    {
        return parsePresetJson (state, defaults, json, data, error);
    }
};

TEST_F (PresetCodecTest, RefusesBadFilesWithTheirTexts)
{
    struct ErrorCase { juce::String json; juce::String expectedError; };
    // The enclosing object adds one level: 1 + 64 brackets makes 65, one past the limit of 64.
    const juce::String nested65 = "{\"deep\": " + repeated ("[", 64) + repeated ("]", 64) + "}";
    // 60000 unclosed brackets or keys must fail with the plain invalid-JSON text. 4294967297 is
    // 2^32 + 1, so a reader that narrowed it to 32 bits would see 1, the supported version. Of the
    // version values, only a plain integer 1 passes: 1.0, a string "1" and true are all refused.
    // Three spaces fail on length because trimming leaves nothing. 1e999 overflows to infinity,
    // while 1e300 is finite yet still refused with the general invalid-values text.
    const ErrorCase cases[] = {
        { "not json", "Preset JSON is invalid." },
        { "", "Preset JSON is invalid." },
        { "[1, 2]", "Preset JSON is invalid." },
        { repeated ("[", 60000), "Preset JSON is invalid." },
        { repeated ("{\"a\":", 60000), "Preset JSON is invalid." },
        { presetJson ({}, ", \"deep\": " + repeated ("[", 64) + repeated ("]", 64)), "Preset JSON is invalid." },
        { nested65, "Preset JSON is invalid." },
        { presetJsonWith ("format", "\"briarnookpreset\""), "Preset format or schema version is not supported." },
        { presetJsonWith ("format", {}), "Preset format or schema version is not supported." },
        { presetJsonWith ("schemaVersion", "1.0"), "Preset format or schema version is not supported." },
        { presetJsonWith ("schemaVersion", "\"1\""), "Preset format or schema version is not supported." },
        { presetJsonWith ("schemaVersion", "2"), "Preset format or schema version is not supported." },
        { presetJsonWith ("schemaVersion", "true"), "Preset format or schema version is not supported." },
        { presetJsonWith ("schemaVersion", "4294967297"), "Preset format or schema version is not supported." },
        { presetJsonWith ("name", {}), "Missing required field: name" },
        { presetJsonWith ("name", "null"), "Invalid string field: name" },
        { presetJsonWith ("name", "7"), "Invalid string field: name" },
        { presetJsonWith ("name", "\"   \""), "Invalid length for field: name" },
        { presetJsonWith ("name", "\"" + repeated ("n", 81) + "\""), "Invalid length for field: name" },
        { presetJsonWith ("author", {}), "Missing required field: author" },
        { presetJsonWith ("author", "\"" + repeated ("a", 81) + "\""), "Invalid length for field: author" },
        { presetJsonWith ("pluginVersion", "\" \""), "Invalid length for field: pluginVersion" },
        { presetJsonWith ("parameters", {}), "Preset parameters object is missing." },
        { presetJsonWith ("parameters", "[]"), "Preset parameters object is missing." },
        { presetJson (R"("filterCutoff": "1000")"), "Known parameter is not numeric: filterCutoff" },
        { presetJson (R"("filterCutoff": null)"), "Known parameter is not numeric: filterCutoff" },
        { presetJson (R"("filterCutoff": {})"), "Known parameter is not numeric: filterCutoff" },
        { presetJson (R"("filterCutoff": "x", "ampAttack": [])"), "Known parameter is not numeric: ampAttack" },
        { presetJson (R"("filterCutoff": 1e999)"), "Known parameter is not finite: filterCutoff" },
        { presetJson (R"("filterCutoff": -1e999)"), "Known parameter is not finite: filterCutoff" },
        { presetJson (R"("filterCutoff": 1e300)"), "Preset contains invalid parameter values." },
    };

    for (const auto& c : cases)
    {
        // The trace is cut to 200 characters because some cases run to 60000.
        SCOPED_TRACE (c.json.substring (0, 200));
        PresetFileData data;
        juce::String error;
        // Only the result and the message are checked. This test makes no claim about what `data`
        // holds after a failure.
        EXPECT_FALSE (parse (c.json, data, error));
        EXPECT_EQ (error, c.expectedError);
    }
}

TEST_F (PresetCodecTest, ReadsFieldsTrimmedAndFillsMissingValuesFromTheStart)
{
    PresetFileData data;
    juce::String error;
    // The keys are out of the writer's order, and the text adds unknown top-level fields, nested
    // unknown values and an unknown parameter id with a non-numeric value. None of these may cause
    // a refusal.
    const auto json = R"({"pluginVersion": " 0.13.0 ", "name": "  Glass Harp ", "author": "", "schemaVersion": 1,)"
                      R"( "format": "BriarnookPreset", "extra": [1, {"x": 2}], "metadata": {"description": "  warm  ",)"
                      R"( "other": 3}, "parameters": {"filterEnabled": true, "noiseEnabled": false, "noSuchId": "x",)"
                      R"( "outputGain": 1000, "filterCutoff": 20, "osc2Semitone": -2.4}})";
    ASSERT_TRUE (parse (json, data, error)) << error;

    // Name and writer version are trimmed and an empty author is allowed, but the description
    // keeps its surrounding spaces.
    EXPECT_EQ (data.name, "Glass Harp");
    EXPECT_EQ (data.author, "");
    EXPECT_EQ (data.pluginVersion, "0.13.0");
    EXPECT_EQ (data.description, "  warm  ");

    // JSON booleans read as 1 and 0.
    EXPECT_EQ (data.values[toIndex (ParameterIndex::filterEnabled)], 1.0f);
    EXPECT_EQ (data.values[toIndex (ParameterIndex::noiseEnabled)], 0.0f);
    // 1000 is clamped to the range maximum rather than refused.
    EXPECT_EQ (data.values[toIndex (ParameterIndex::outputGain)], specOf (ParameterIndex::outputGain).maximum);
    EXPECT_NEAR (data.values[toIndex (ParameterIndex::filterCutoff)], 20.0f, 1.0e-3f);
    // -2.4 on an integer parameter rounds to -2.
    EXPECT_EQ (data.values[toIndex (ParameterIndex::osc2Semitone)], -2.0f);

    // Parameters absent from the file take the defaults captured by the fixture.
    for (auto index : { ParameterIndex::ampAttack, ParameterIndex::lfoRate, ParameterIndex::fxOrder })
        EXPECT_EQ (data.values[toIndex (index)], defaults[toIndex (index)]) << parameterIds[toIndex (index)];
}

TEST_F (PresetCodecTest, AcceptsTheEdgesOfItsLimits)
{
    // Each entry sits just inside a limit. Name and author are 80 characters (81 is refused
    // above). The 63 nested brackets plus the outer object make 64 levels. Metadata is not an
    // object, or its description is not a string. The last entry puts 70 brackets inside a string
    // value whose escaped quote does not close the string.
    const juce::String accepted[] = {
        presetJson ({}),
        presetJsonWith ("name", "\"" + repeated ("n", 80) + "\""),
        presetJsonWith ("author", "\"" + repeated ("a", 80) + "\""),
        presetJsonWith ("metadata", "\"a string\""),
        presetJsonWith ("metadata", R"({"description": 5})"),
        presetJson ({}, ", \"deep\": " + repeated ("[", 63) + repeated ("]", 63)),
        presetJson ("\"notAParameter\": \"" + repeated ("[", 70) + " \\\" [\""),
    };

    for (const auto& json : accepted)
    {
        SCOPED_TRACE (json.substring (0, 200));
        PresetFileData data;
        juce::String error;
        EXPECT_TRUE (parse (json, data, error)) << error;
        // None of these carries a usable description, so an ignored metadata reads as empty.
        EXPECT_EQ (data.description, "");
    }

    PresetFileData data;
    juce::String error;
    ASSERT_TRUE (parse (presetJson ({}), data, error));
    // Parsed values come back in canonical form, so the empty-parameters file is compared with
    // canonicalised defaults, not the raw ones.
    auto canonicalDefaults = defaults;
    ASSERT_TRUE (canonicalizeParameterValues (state, canonicalDefaults));
    EXPECT_EQ (data.values, canonicalDefaults);
}

TEST_F (PresetCodecTest, NestingGuardCountsOnlyBracketsOutsideStrings)
{
    struct DepthCase { juce::String text; bool tooDeep; };
    // The limit is 64, so 64 brackets pass and 65 fail. Brackets inside double- or single-quoted
    // strings do not count, and an escaped quote keeps the string open. An escaped backslash
    // followed by a quote closes the string, so the 100 brackets after it count and go past the
    // limit. A thousand sibling pairs never go deeper than one level.
    const DepthCase cases[] = {
        { repeated ("[", 64) + repeated ("]", 64), false },
        { repeated ("[", 65), true },
        { "[\"" + repeated ("[", 100) + "\"]", false },
        { "['" + repeated ("{", 100) + "']", false },
        { "[\"\\\"" + repeated ("[", 100) + "\"]", false },
        { "[\"\\\\\"" + repeated ("[", 100) + "]", true },
        { repeated ("[]", 1000), false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text.substring (0, 40));
        EXPECT_EQ (exceedsJsonNestingDepth (c.text, 64), c.tooDeep);
    }
}

// The framework's parser overflows its integers on such numbers (undefined behaviour, and in
// practice a wrapped, plausible-looking value): they must read as the numbers they are.
TEST_F (PresetCodecTest, ReadsNumbersThatWouldOverflowTheFrameworksParser)
{
    struct NumberCase { juce::String parameters; juce::String expectedError; float outputGain; };
    // 18446744073709551617 is 2^64 + 1. Read at its real size, it lies far above the range and
    // clamps to the maximum of 6. A 1 followed by 42 zeros is beyond float range and is refused
    // with the invalid-values text. An exponent of 2^32 overflows to infinity. A huge negative
    // exponent underflows to zero. 4e21 times 1e-21 gives 4. A huge number on an unknown id must
    // leave the known one alone, and a minus sign with no digits is invalid JSON.
    const NumberCase cases[] = {
        { R"("outputGain": 18446744073709551617)", {}, 6.0f },
        { "\"outputGain\": 1" + repeated ("0", 42), "Preset contains invalid parameter values.", 0.0f },
        { R"("outputGain": 1e4294967296)", "Known parameter is not finite: outputGain", 0.0f },
        { R"("outputGain": -1e-4294967297)", {}, 0.0f },
        { R"("outputGain": 4000000000000000000000.0e-21)", {}, 4.0f },
        { R"("outputGain": -2.5, "notAParameter": 123456789012345678901234567890)", {}, -2.5f },
        { R"("outputGain": -x5)", "Preset JSON is invalid.", 0.0f },
        { R"("outputGain": -)", "Preset JSON is invalid.", 0.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.parameters);
        PresetFileData data;
        juce::String error;
        const bool parsed = parse (presetJson (c.parameters), data, error);
        // Success is expected exactly when no error text is given, and on success `error` must
        // also stay empty.
        EXPECT_EQ (parsed, c.expectedError.isEmpty());
        EXPECT_EQ (error, c.expectedError);
        if (parsed)
        {
            EXPECT_FLOAT_EQ (data.values[toIndex (ParameterIndex::outputGain)], c.outputGain);
        }
    }
}

TEST_F (PresetCodecTest, RewritesOnlyWhatTheFrameworksParserCannotRead)
{
    // Makes a one-character string from a single UTF-16 surrogate unit, so the tests can place a
    // raw unpaired half in the text.
    const auto rawHalf = [] (juce::juce_wchar c) { return juce::String::charToString (c); };

    struct RewriteCase { juce::String text; juce::String expected; };
    // Long integers become a mantissa with one leading digit plus an exponent: 20 digits give
    // 1.2345678901234567890e19. With .5e-3 the digits run on and the exponent falls to 19 - 3 =
    // 16. Oversized exponents are clamped to eight nines. A lone minus gains "xx" so the parser
    // refuses it. A minus followed by spaces, 18-digit integers, zero-padded exponents,
    // leading-zero numbers and anything inside strings are left alone.
    const RewriteCase cases[] = {
        { "[12345678901234567890]", "[1.2345678901234567890e19]" },
        { "[12345678901234567890.5e-3]", "[1.23456789012345678905e16]" },
        { "[1e1234567890, 2.5E-99999999999]", "[1e99999999, 2.5e-99999999]" },
        { "[-  1]", "[-  1]" },
        { "[-]", "[-xx]" },
        { "[-\"1\"]", "[-xx\"1\"]" },
        { "[123456789012345678, 1e-000000000012, 00000000000000000000001]",
          "[123456789012345678, 1e-000000000012, 00000000000000000000001]" },
        { R"(["12345678901234567890", '1e1234567890', "\"12345678901234567890"])",
          R"(["12345678901234567890", '1e1234567890', "\"12345678901234567890"])" },
        { R"(["\ud83c\udfb8", '\uD834\uDD1E', "\\ud83c\\udfb8"])",
          test::fromUtf8 ("[\"\xf0\x9f\x8e\xb8\", '\xf0\x9d\x84\x9e', \"\\\\ud83c\\\\udfb8\"]") },
        { "[\"" + rawHalf (0xd83c) + rawHalf (0xdfb8) + "\", \"\\" + rawHalf (0xd83c) + "\\udfb8\"]",
          test::fromUtf8 ("[\"\xf0\x9f\x8e\xb8\", \"\xf0\x9f\x8e\xb8\"]") },
        { R"(["\ud83c", "\udfb8", "\ud83c\u0041", "x\udfb8\ud83cx"])",
          R"(["\uxxxx", "\uxxxx", "\uxxxx\u0041", "x\uxxxx\uxxxxx"])" },
        { "[\"" + rawHalf (0xdfb8) + "\"]", R"(["\uxxxx"])" },
        { R"([\ud83c\udfb8, "\ud83", 1])", R"([\ud83c\udfb8, "\ud83", 1])" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        EXPECT_EQ (withParserSafeJson (c.text), c.expected);
    }
}

TEST_F (PresetCodecTest, KeepsNamesAndAuthorsBeyondTheBasicPlaneThroughWriteAndRead)
{
    // Each label is written in both layouts and read back. The description gets the name as well,
    // so the metadata path sees the same characters.
    for (const auto& c : test::unicodeLabelCases())
    {
        SCOPED_TRACE (c.name);
        for (const bool multiLine : { false, true })
        {
            juce::String json, error;
            // The aggregate order is name, author, writer version, description, values.
            const PresetFileData written { c.name, c.author, "0.13.0", c.name, defaults };
            ASSERT_TRUE (writePresetJson (state, written, json, error, multiLine)) << error;

            PresetFileData read;
            ASSERT_TRUE (parse (json, read, error)) << error;
            EXPECT_EQ (read.name, c.name);
            EXPECT_EQ (read.author, c.author);
            EXPECT_EQ (read.description, c.name);
        }
    }
}

// Files from other tools: raw UTF-8, pairs of escapes in either letter case, both in one string,
// and the halves a UTF-16 file decodes into.
TEST_F (PresetCodecTest, ReadsCharactersBeyondTheBasicPlaneHoweverTheyAreWritten)
{
    // The bytes of one character beyond the basic plane. rawHalves holds the same character as two
    // separate UTF-16 units.
    const auto guitar = test::fromUtf8 ("\xf0\x9f\x8e\xb8");
    const auto rawHalves = juce::String::charToString (0xd83c) + juce::String::charToString (0xdfb8);

    struct ReadCase { juce::String nameJson; juce::String expected; };
    // 79 plain characters plus one beyond the plane make exactly the 80-character limit.
    // Acceptance therefore shows the length counts characters, not UTF-16 units, which would total
    // 81. Escaped backslashes keep the escape text as literal characters.
    const ReadCase cases[] = {
        { "\"Pluck " + guitar + "\"", "Pluck " + guitar },
        { R"("Pluck \ud83c\udfb8")", "Pluck " + guitar },
        { R"("\uD834\uDD1E Clef")", test::fromUtf8 ("\xf0\x9d\x84\x9e Clef") },
        { test::mixedEscapesJson(), test::mixedEscapesName() },
        { "\"" + repeated ("x", 79) + R"(\ud83c\udfb8")", repeated ("x", 79) + guitar },
        { "\"Pluck " + rawHalves + "\"", "Pluck " + guitar },
        { R"("Pluck \\ud83c\\udfb8")", R"(Pluck \ud83c\udfb8)" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.nameJson);
        PresetFileData data;
        juce::String error;
        // Only the name is swapped, so every other field stays valid and a failure points at the
        // name.
        ASSERT_TRUE (parse (presetJsonWith ("name", c.nameJson), data, error)) << error;
        EXPECT_EQ (data.name, c.expected);
    }
}

// A surrogate without its partner encodes no character: the file is broken, wherever it stands.
TEST_F (PresetCodecTest, RefusesASurrogateWithoutItsPartner)
{
    // Each entry puts one unpaired half somewhere different: at the end, at the start, before a
    // plain escape, split from its partner by a space, in reversed order, raw, in the author, in
    // the description and in a parameter key. All must fail as invalid JSON, not as a field error.
    const juce::String cases[] = {
        presetJsonWith ("name", R"("Pluck \ud83c")"),
        presetJsonWith ("name", R"("\udfb8 Pluck")"),
        presetJsonWith ("name", R"("Pluck \ud83c\u0041")"),
        presetJsonWith ("name", R"("Pluck \ud83c \udfb8")"),
        presetJsonWith ("name", R"("Pluck \udfb8\ud83c")"),
        presetJsonWith ("name", "\"Pluck " + juce::String::charToString (0xd83c) + "\""),
        presetJsonWith ("author", R"("\uDBFF")"),
        presetJson ({}, R"(, "metadata": {"description": "\udc00"})"),
        presetJson (R"("\ud800x": 1)"),
    };

    for (const auto& json : cases)
    {
        SCOPED_TRACE (json.substring (0, 200));
        PresetFileData data;
        juce::String error;
        EXPECT_FALSE (parse (json, data, error));
        EXPECT_EQ (error, "Preset JSON is invalid.");
    }
}

TEST_F (PresetCodecTest, WritesBothFormsAndReadsBackTheSameRecord)
{
    // fxOrder 2 and filterEnabled 0 are whole values, and -7.4 must round to -7. A gain of 50 lies
    // above the range and clamps to 6. The attack value checks that a float printed as text reads
    // back within tolerance.
    PresetFileData written { "Glass Harp", "Ann", "0.13.0", "bright\nand \"glassy\"", defaults };
    written.values[toIndex (ParameterIndex::fxOrder)] = 2.0f;
    written.values[toIndex (ParameterIndex::osc2Semitone)] = -7.4f;
    written.values[toIndex (ParameterIndex::filterEnabled)] = 0.0f;
    written.values[toIndex (ParameterIndex::ampRelease)] = 2.0f;
    written.values[toIndex (ParameterIndex::ampAttack)] = 0.0038259294f;
    written.values[toIndex (ParameterIndex::outputGain)] = 50.0f;

    // The read-back is compared with the canonical form, not with the raw inputs.
    auto expected = written.values;
    ASSERT_TRUE (canonicalizeParameterValues (state, expected));

    for (const bool multiLine : { false, true })
    {
        SCOPED_TRACE (multiLine ? "multi-line" : "single-line");
        juce::String json, error;
        ASSERT_TRUE (writePresetJson (state, written, json, error, multiLine)) << error;

        // Both layouts use LF line endings only and end at the closing brace, with no trailing
        // newline.
        EXPECT_FALSE (json.containsChar ('\r'));
        EXPECT_FALSE (json.endsWithChar ('\n'));
        if (multiLine)
        {
            // Top-level fields are indented by two spaces and parameters by four. fxOrder is the
            // last parameter, and metadata follows the parameters object.
            EXPECT_TRUE (json.startsWith ("{\n  \"format\": \"BriarnookPreset\",\n  \"schemaVersion\": 1,\n"));
            EXPECT_TRUE (json.contains ("\n    \"filterEnabled\": 0,\n"));
            EXPECT_TRUE (json.contains ("\n    \"fxOrder\": 2\n  },\n  \"metadata\": {\n"));
            EXPECT_TRUE (json.endsWith ("\n}"));
        }
        else
        {
            EXPECT_FALSE (json.containsChar ('\n'));
            // Header fields keep a fixed order, and the parameters start with outputGain, the
            // first id.
            EXPECT_TRUE (json.startsWith (R"({"format": "BriarnookPreset", "schemaVersion": 1, "name": "Glass Harp", )"
                                          R"("author": "Ann", "pluginVersion": "0.13.0", "parameters": {"outputGain": )"));
        }

        juce::var parsed;
        ASSERT_TRUE (juce::JSON::parse (json, parsed).wasOk());
        auto* parameters = parsed["parameters"].getDynamicObject();
        ASSERT_NE (parameters, nullptr);
        // Every parameter is written, in parameterIds order. Non-floating kinds are written as
        // JSON integers, so a reader sees 2 rather than 2.0.
        ASSERT_EQ (parameters->getProperties().size(), numParameters);
        for (int i = 0; i < numParameters; ++i)
        {
            const auto& name = parameters->getProperties().getName (i);
            EXPECT_EQ (name.toString(), parameterIds[(std::size_t) i]);
            const auto kind = parameterSpecs[(std::size_t) i].kind;
            EXPECT_EQ (parameters->getProperty (name).isInt(), kind != ParameterKind::floating) << parameterIds[(std::size_t) i];
        }
        EXPECT_EQ ((int) parameters->getProperty ("fxOrder"), 2);
        EXPECT_EQ ((int) parameters->getProperty ("osc2Semitone"), -7);
        // A floating parameter with a whole value is still written as a double.
        EXPECT_TRUE (parameters->getProperty ("ampRelease").isDouble());
        EXPECT_EQ ((double) parameters->getProperty ("ampRelease"), 2.0);
        EXPECT_EQ ((double) parameters->getProperty ("outputGain"), 6.0);

        PresetFileData read;
        ASSERT_TRUE (parse (json, read, error)) << error;
        EXPECT_EQ (read.name, written.name);
        EXPECT_EQ (read.author, written.author);
        EXPECT_EQ (read.pluginVersion, written.pluginVersion);
        EXPECT_EQ (read.description, written.description);
        for (std::size_t i = 0; i < expected.size(); ++i)
            EXPECT_NEAR (normalised (i, read.values[i]), normalised (i, expected[i]), 1.0e-6f) << parameterIds[i];
    }
}

TEST_F (PresetCodecTest, WriterLeavesOutAnEmptyDescription)
{
    juce::String json, error;
    // An empty author is accepted when writing too.
    ASSERT_TRUE (writePresetJson (state, { "Glass Harp", "", "0.13.0", {}, defaults }, json, error, false));
    juce::var parsed;
    ASSERT_TRUE (juce::JSON::parse (json, parsed).wasOk());
    EXPECT_FALSE (parsed.getDynamicObject()->hasProperty ("metadata"));
    // With no metadata, the text ends right after fxOrder, the last parameter.
    EXPECT_TRUE (json.endsWith (R"("fxOrder": 0}})"));
}

TEST_F (PresetCodecTest, WriterRefusesBadRecordsAndLeavesTheTextAlone)
{
    // NaN in a single parameter must make the whole write fail.
    auto nanValues = defaults;
    nanValues[toIndex (ParameterIndex::delayMix)] = std::numeric_limits<float>::quiet_NaN();

    struct WriteCase { PresetFileData data; juce::String expectedError; };
    // Empty, spaces-only or 81-character names, 81-character authors, and blank or 81-character
    // versions all give the same shared message, so it does not say which field failed.
    const WriteCase cases[] = {
        { { "", "", "0.13.0", {}, defaults }, "Invalid preset name, author or writer version." },
        { { "   ", "", "0.13.0", {}, defaults }, "Invalid preset name, author or writer version." },
        { { repeated ("n", 81), "", "0.13.0", {}, defaults }, "Invalid preset name, author or writer version." },
        { { "Name", repeated ("a", 81), "0.13.0", {}, defaults }, "Invalid preset name, author or writer version." },
        { { "Name", "", " ", {}, defaults }, "Invalid preset name, author or writer version." },
        { { "Name", "", repeated ("1", 81), {}, defaults }, "Invalid preset name, author or writer version." },
        { { "Name", "", "0.13.0", {}, nanValues }, "Preset contains invalid parameter values." },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.data.name);
        // Pre-filled so the test can show a failed write never touches the output string.
        juce::String json = "untouched", error;
        EXPECT_FALSE (writePresetJson (state, c.data, json, error, false));
        EXPECT_EQ (error, c.expectedError);
        EXPECT_EQ (json, "untouched");
    }
}
} // namespace
