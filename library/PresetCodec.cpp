/*
 * Reads and writes preset files as JSON objects holding a format tag, a schema version, name,
 * author, writer version, a parameters object and optional metadata. Text bound for the
 * framework's JSON parser is first screened for nesting depth. It is then rewritten by
 * withParserSafeJson, so surrogate pairs, bare minus signs and over-long integers or exponents
 * become text the parser either handles or refuses by itself. parsePresetJson lays each known
 * numeric parameter over caller-supplied start values and canonicalises the set. writePresetJson
 * canonicalises a copy before writing it, with whole-number parameters as integers.
 */
#include "library/PresetCodec.h"

#include <cmath>
#include <limits>

namespace wrenfield
{
namespace
{
// Names, authors and writer versions are trimmed on reading and limited to 80 characters.
constexpr int maxTextLength = 80;
constexpr int schemaVersion = 1;
const char* const formatTag = "BriarnookPreset";

const juce::Identifier formatKey ("format");
const juce::Identifier schemaVersionKey ("schemaVersion");
const juce::Identifier nameKey ("name");
const juce::Identifier authorKey ("author");
const juce::Identifier pluginVersionKey ("pluginVersion");
const juce::Identifier parametersKey ("parameters");
const juce::Identifier metadataKey ("metadata");
const juce::Identifier descriptionKey ("description");

// Bool, choice and int parameters are written as JSON integers instead of doubles.
bool isWholeNumberParameter (const juce::RangedAudioParameter* parameter)
{
    return dynamic_cast<const juce::AudioParameterBool*> (parameter) != nullptr
           || dynamic_cast<const juce::AudioParameterChoice*> (parameter) != nullptr
           || dynamic_cast<const juce::AudioParameterInt*> (parameter) != nullptr;
}

// A double beyond the float range becomes an infinity on purpose, so canonicalisation refuses it
// instead of the conversion being undefined.
float toFloatOrInfinity (double value)
{
    // 1e39 exceeds the float maximum of about 3.4e38 and becomes +infinity.
    constexpr auto largest = (double) std::numeric_limits<float>::max();
    if (value > largest)
        return std::numeric_limits<float>::infinity();
    if (value < -largest)
        return -std::numeric_limits<float>::infinity();
    return (float) value;
}
} // namespace

// Counts bracket depth only outside strings, where either quote opens a string that only the same
// quote closes. A closing bracket never takes the depth below 0, so stray closers cannot earn
// extra depth; with maxDepth 2, "[[[" returns true on its third bracket.
bool exceedsJsonNestingDepth (const juce::String& text, int maxDepth)
{
    // Bytes, not code points: quotes, backslashes and brackets are ASCII and never occur inside
    // a multi-byte UTF-8 sequence, so the framework's parser sees them at the same places.
    int depth = 0;
    char quote = 0;

    for (auto* c = text.toRawUTF8(); *c != 0; ++c)
    {
        if (quote != 0)
        {
            if (*c == '\\')
            {
                // A backslash skips the next byte, so an escaped quote does not close the string;
                // a backslash that ends the text ends the scan.
                if (*++c == 0)
                    break;
            }
            else if (*c == quote)
            {
                quote = 0;
            }
            continue;
        }

        switch (*c)
        {
            case '"':
            case '\'':
                quote = *c;
                break;
            case '{':
            case '[':
                if (++depth > maxDepth)
                    return true;
                break;
            case '}':
            case ']':
                depth = juce::jmax (0, depth - 1);
                break;
            default:
                break;
        }
    }
    return false;
}

namespace
{
using CharPointer = juce::String::CharPointerType;

// The framework's parser accumulates the integer part in an int64: 18 digits always fit.
constexpr int maxSafeIntegerDigits = 18;

// Its exponent goes into an int. Beyond 8 digits every exponent means infinity or zero, as the
// integer part of a text of at most a few MiB moves it by far less than 10^8.
constexpr int maxExponentDigits = 8;
// Every exponent longer than eight digits is rewritten as this value, with its original sign.
constexpr juce::int64 clampedExponent = 99999999;

bool isAsciiDigit (juce::juce_wchar c) noexcept { return c >= '0' && c <= '9'; }

CharPointer skipDigits (CharPointer p) noexcept
{
    while (isAsciiDigit (*p))
        ++p;
    return p;
}

// "007" gives "7", and "000" gives an empty text.
juce::String withoutLeadingZeros (CharPointer begin, CharPointer end)
{
    while (begin != end && *begin == '0')
        ++begin;
    return { begin, end };
}

// The parser fails on the first of these four characters, as on any other broken escape.
const char* const refusedEscape = "\\uxxxx";

bool isHighSurrogate (juce::juce_wchar c) noexcept { return c >= 0xd800 && c <= 0xdbff; }
bool isLowSurrogate (juce::juce_wchar c) noexcept { return c >= 0xdc00 && c <= 0xdfff; }

// One character of a string as the parser takes it: a raw character, "\u" with four hex digits,
// or a backslash and the character after it, which the parser keeps unless it is an escape letter
// (none of which is a surrogate).
struct StringCharacter
{
    juce::juce_wchar value;
    CharPointer end;
};

StringCharacter readStringCharacter (CharPointer p) noexcept
{
    // The returned end is where the next character starts; an empty input yields value 0 and does
    // not advance.
    if (p.isEmpty())
        return { 0, p };

    if (*p != '\\')
        return { *p, p + 1 };

    const auto escaped = p + 1;
    if (escaped.isEmpty())
        return { 0, escaped };
    if (*escaped != 'u')
        return { *escaped, escaped + 1 };

    juce::juce_wchar value = 0;
    auto digit = escaped + 1;
    for (int i = 0; i < 4; ++i, ++digit)
    {
        const auto digitValue = juce::CharacterFunctions::getHexDigitValue (*digit);
        if (digitValue < 0)
            return { 'u', escaped + 1 };   // a broken escape: the parser refuses it by itself
        value = (value << 4) + (juce::juce_wchar) digitValue;
    }
    return { value, digit };
}
} // namespace

juce::String withParserSafeJson (const juce::String& text)
{
    juce::String result;
    // Unchanged stretches are copied lazily: copiedUpTo marks how much of the input is already in
    // result, and each replacement appends the skipped stretch before its own text.
    auto copiedUpTo = text.getCharPointer();
    bool changed = false;

    const auto replace = [&] (CharPointer begin, CharPointer end, const juce::String& replacement)
    {
        result += juce::String (copiedUpTo, begin) + replacement;
        copiedUpTo = end;
        changed = true;
    };

    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = *p;

        if (c == '"' || c == '\'')
        {
            // The parser would take each half of a surrogate pair for a character of its own.
            for (++p; ! p.isEmpty() && *p != c;)
            {
                const auto character = readStringCharacter (p);
                if (isHighSurrogate (character.value))
                {
                    const auto next = readStringCharacter (character.end);
                    if (isLowSurrogate (next.value))
                    {
                        const auto combined =
                            (juce::juce_wchar) (0x10000 + ((character.value - 0xd800) << 10) + (next.value - 0xdc00));
                        replace (p, next.end, juce::String::charToString (combined));
                        p = next.end;
                        continue;
                    }
                }

                // A surrogate without its partner is swapped for refusedEscape, so the parser
                // fails on it.
                if (isHighSurrogate (character.value) || isLowSurrogate (character.value))
                    replace (p, character.end, refusedEscape);
                p = character.end;
            }
            // Steps over the closing quote; an unterminated string ends the walk.
            if (! p.isEmpty())
                ++p;
            continue;
        }

        if (c == '-')
        {
            // A minus followed, after optional whitespace, by no digit, as in "-true", gets "xx"
            // inserted before that character.
            p = (p + 1).findEndOfWhitespace();
            if (! isAsciiDigit (*p))
                replace (p, p, "xx");   // the parser takes the first x as a digit and fails on the second
            continue;
        }

        // Other characters, including letters, are passed over one at a time.
        if (! isAsciiDigit (c))
        {
            ++p;
            continue;
        }

        // A number: digits, optionally a point and digits, optionally an exponent with digits.
        const auto begin = p;
        const auto integerEnd = skipDigits (p);
        auto fractionBegin = integerEnd, end = integerEnd;
        if (*end == '.')
        {
            fractionBegin = end + 1;
            end = skipDigits (fractionBegin);
        }
        const auto fractionEnd = end;

        juce::String exponentDigits;
        bool negativeExponent = false;
        if (*end == 'e' || *end == 'E')
        {
            auto q = end + 1;
            if (*q == '+' || *q == '-')
            {
                negativeExponent = *q == '-';
                ++q;
            }
            if (isAsciiDigit (*q))
            {
                end = skipDigits (q);
                exponentDigits = withoutLeadingZeros (q, end);
            }
        }
        p = end;

        const auto integer = withoutLeadingZeros (begin, integerEnd);
        // A 20-digit integer such as 12345678901234567890 becomes 1.2345678901234567890e19; its
        // fraction digits follow the moved digits, and any exponent it already had is added to.
        const bool longInteger = integer.length() > maxSafeIntegerDigits;
        const bool longExponent = exponentDigits.length() > maxExponentDigits;
        if (! longInteger && ! longExponent)
            continue;

        // Exponents of up to eight digits keep their value; a nine-digit one becomes 99999999 with
        // its sign.
        auto exponent = longExponent ? clampedExponent : exponentDigits.getLargeIntValue();
        if (negativeExponent)
            exponent = -exponent;

        // When only the exponent is long, the mantissa keeps the original integer, point and
        // fraction text.
        juce::String mantissa (begin, fractionEnd);
        if (longInteger)
        {
            mantissa = integer.substring (0, 1) + "." + integer.substring (1) + juce::String (fractionBegin, fractionEnd);
            exponent += integer.length() - 1;
        }
        replace (begin, end, mantissa + "e" + juce::String (exponent));
    }

    // Text with nothing to rewrite is returned as the same string.
    if (! changed)
        return text;

    return result + juce::String (copiedUpTo, copiedUpTo.findTerminatingNull());
}

bool parseJsonObject (const juce::String& text, juce::var& result)
{
    // The depth is checked on the raw text; the rewrite adds no brackets, so the limit also holds
    // for the parsed text.
    if (exceedsJsonNestingDepth (text, maxJsonNestingDepth))
        return false;

    juce::var parsed;
    // A root that parses but is not an object, such as an array or a number, is refused.
    if (juce::JSON::parse (withParserSafeJson (text), parsed).failed() || parsed.getDynamicObject() == nullptr)
        return false;

    result = std::move (parsed);
    return true;
}

bool isNumericVar (const juce::var& value)
{
    // Bools count as numbers, so true reads as 1.
    return value.isInt() || value.isInt64() || value.isDouble() || value.isBool();
}

bool readRequiredStringField (const juce::DynamicObject& object, const juce::Identifier& field,
                              juce::String& result, bool allowEmpty, juce::String& error)
{
    if (! object.hasProperty (field))
    {
        error = "Missing required field: " + field.toString();
        return false;
    }

    const auto& value = object.getProperty (field);
    if (! value.isString())
    {
        error = "Invalid string field: " + field.toString();
        return false;
    }

    // The text is trimmed before the length check, so "  pad  " is stored and measured as "pad".
    result = value.toString().trim();
    if ((! allowEmpty && result.isEmpty()) || result.length() > maxTextLength)
    {
        error = "Invalid length for field: " + field.toString();
        return false;
    }
    return true;
}

bool parsePresetJson (const juce::AudioProcessorValueTreeState& state, const ParameterValues& startValues,
                      const juce::String& json, PresetFileData& result, juce::String& error)
{
    juce::var root;
    if (! parseJsonObject (json, root))
    {
        error = "Preset JSON is invalid.";
        return false;
    }
    const auto& object = *root.getDynamicObject();

    const auto& version = object.getProperty (schemaVersionKey);
    // The version must be a JSON integer equal to 1; 1.0 parses as a double and is refused.
    if (object.getProperty (formatKey).toString() != formatTag || ! version.isInt() || (int) version != schemaVersion)
    {
        error = "Preset format or schema version is not supported.";
        return false;
    }

    // Name and writer version must not be empty; author may be empty.
    if (! readRequiredStringField (object, nameKey, result.name, false, error)
        || ! readRequiredStringField (object, authorKey, result.author, true, error)
        || ! readRequiredStringField (object, pluginVersionKey, result.pluginVersion, false, error))
        return false;

    const auto* parameters = object.getProperty (parametersKey).getDynamicObject();
    if (parameters == nullptr)
    {
        error = "Preset parameters object is missing.";
        return false;
    }

    // Parameters absent from the file keep the caller's start values, and keys that are not
    // parameter ids are ignored.
    result.values = startValues;
    for (std::size_t i = 0; i < result.values.size(); ++i)
    {
        const juce::Identifier id (parameterIds[i]);
        if (! parameters->hasProperty (id))
            continue;

        const auto& value = parameters->getProperty (id);
        if (! isNumericVar (value))
        {
            error = "Known parameter is not numeric: " + id.toString();
            return false;
        }

        const auto number = (double) value;
        if (! std::isfinite (number))
        {
            error = "Known parameter is not finite: " + id.toString();
            return false;
        }
        // 1e39 passes the finiteness test as a double but becomes infinity here, which
        // canonicalisation then refuses.
        result.values[i] = toFloatOrInfinity (number);
    }

    // Any value canonicalizeParameterValues refuses fails the whole preset, with name, author and
    // version already written into result.
    if (! canonicalizeParameterValues (state, result.values))
    {
        error = "Preset contains invalid parameter values.";
        return false;
    }

    // The description is optional and has no length limit; a description that is not a string is
    // ignored.
    if (const auto* metadata = object.getProperty (metadataKey).getDynamicObject())
        if (const auto& description = metadata->getProperty (descriptionKey); description.isString())
            result.description = description.toString();

    return true;
}

bool writePresetJson (const juce::AudioProcessorValueTreeState& state, const PresetFileData& data,
                      juce::String& json, juce::String& error, bool multiLine)
{
    // Emptiness is tested on the trimmed text, but length on the text as given.
    if (data.name.trim().isEmpty() || data.name.length() > maxTextLength || data.author.length() > maxTextLength
        || data.pluginVersion.trim().isEmpty() || data.pluginVersion.length() > maxTextLength)
    {
        error = "Invalid preset name, author or writer version.";
        return false;
    }

    // A copy is canonicalised, so the caller's data stays untouched.
    auto canonical = data.values;
    if (! canonicalizeParameterValues (state, canonical))
    {
        error = "Preset contains invalid parameter values.";
        return false;
    }

    juce::DynamicObject::Ptr parameters (new juce::DynamicObject());
    for (std::size_t i = 0; i < canonical.size(); ++i)
    {
        const auto value = (double) canonical[i];
        // A whole-number parameter holding 2.6 after canonicalisation would be written as 3.
        if (isWholeNumberParameter (state.getParameter (parameterIds[i])))
            parameters->setProperty (parameterIds[i], (int) std::round (value));
        else
            parameters->setProperty (parameterIds[i], value);
    }

    juce::DynamicObject::Ptr object (new juce::DynamicObject());
    object->setProperty (formatKey, formatTag);
    object->setProperty (schemaVersionKey, schemaVersion);
    object->setProperty (nameKey, data.name);
    object->setProperty (authorKey, data.author);
    object->setProperty (pluginVersionKey, data.pluginVersion);
    object->setProperty (parametersKey, parameters.get());

    if (data.description.isNotEmpty())
    {
        juce::DynamicObject::Ptr metadata (new juce::DynamicObject());
        metadata->setProperty (descriptionKey, data.description);
        object->setProperty (metadataKey, metadata.get());
    }

    // Written on one line unless multiLine is set, with up to 15 decimal places for doubles.
    auto text = juce::JSON::toString (object.get(), ! multiLine, 15);
    // Multi-line output uses "\n" on every platform, so a file written on Windows matches the
    // others.
    json = multiLine ? text.replace ("\r\n", "\n") : std::move (text);
    return true;
}
} // namespace wrenfield
