/*
 * Checks a host-supplied state blob before any XML parsing reaches it. readHostStateXml validates
 * the eight-byte header, cuts the text to the bytes actually present and to the first zero byte,
 * and requires valid UTF-8. It then runs PlainXmlScanner over the text through isPlainStateXml,
 * and only text that passes goes to juce::parseXML. The scanner is a single forward cursor over
 * [position, end) that accepts only a restricted element, attribute and entity grammar, counting
 * nesting with an integer instead of recursing. A failure at any step yields false or null, never
 * a partial result.
 */
#include "engine/HostStateBlob.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace wrenfield
{
namespace
{
constexpr std::uint32_t stateBlobMagic = 0x21324356;   // "VC2!", the framework's binary XML marker
// Four bytes of magic followed by four bytes of little-endian text length; a blob no longer than
// this carries no text and is refused.
constexpr std::size_t stateBlobHeaderBytes = 8;
// Numeric character references above this value name no Unicode code point and are rejected.
constexpr std::uint32_t largestCodePoint = 0x10ffff;

// Only the four XML whitespace characters count; other control bytes are plain text inside content
// and make a tag fail.
bool isSpace (char c) noexcept { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// An ASCII-only name set, so any non-ASCII byte ends a name and the tag check that follows then
// fails.
bool isNameChar (char c) noexcept
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-'
        || c == ':' || c == '.';
}

// Returns -1 for a character that is not a digit in the chosen base, which scanEntity treats as a
// malformed reference.
int digitValue (char c, bool hex) noexcept
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (hex && c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (hex && c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Walks the text once, without recursion, so its own depth never depends on the input.
class PlainXmlScanner
{
public:
    PlainXmlScanner (const char* text, std::size_t length) noexcept : position (text), end (text + length) {}

    // Accepts one root element, an optional declaration and surrounding whitespace. The loop
    // starts at the root's "<" with depth 0 and stops once depth is back at 0. "<a/>" ends after
    // one tag at depth 0, while "<a><b/></a>" goes to 1, stays at 1, then returns to 0. Anything
    // after the root fails the final position == end test.
    bool scanDocument() noexcept
    {
        skipSpace();
        // The declaration's body is skipped unchecked up to the first "?>"; without one the
        // document is refused.
        if (startsWith ("<?xml"))
        {
            const auto* close = find ("?>");
            if (close == nullptr)
                return false;
            position = close + 2;
            skipSpace();
        }

        // Any non-whitespace text before the root element is refused here.
        if (! startsWith ("<"))
            return false;

        int depth = 0;
        do
        {
            // Reaching the end while an element is still open means the element was never closed.
            if (position == end)
                return false;

            if (*position == '&')
            {
                if (! scanEntity())
                    return false;
            }
            else if (*position != '<')
            {
                ++position;
            }
            else if (startsWith ("</"))
            {
                // A closing tag at depth 0 can only come first, as in a document starting "</a>",
                // and is refused.
                if (depth == 0 || ! scanClosingTag())
                    return false;
                --depth;
            }
            else
            {
                bool opensElement = false;
                if (! scanOpeningTag (opensElement))
                    return false;
                // Depth is checked as it grows, so with the limit of 32 the 33rd nested opening
                // tag fails at once.
                if (opensElement && ++depth > maxStateNestingDepth)
                    return false;
            }
        } while (depth > 0);

        skipSpace();
        return position == end;
    }

private:
    bool startsWith (const char* literal) const noexcept
    {
        const auto length = std::strlen (literal);
        // Remaining length is compared first, so memcmp never reads past end.
        return static_cast<std::size_t> (end - position) >= length && std::memcmp (position, literal, length) == 0;
    }

    const char* find (const char* literal) const noexcept
    {
        const auto length = std::strlen (literal);
        // Returns the first match at or after position, or null; position itself is not moved.
        for (const auto* p = position; static_cast<std::size_t> (end - p) >= length; ++p)
            if (std::memcmp (p, literal, length) == 0)
                return p;
        return nullptr;
    }

    // Returns whether anything was consumed; scanOpeningTag relies on this to demand whitespace
    // before each attribute.
    bool skipSpace() noexcept
    {
        const auto* start = position;
        while (position != end && isSpace (*position))
            ++position;
        return position != start;
    }

    bool scanName() noexcept
    {
        const auto* start = position;
        while (position != end && isNameChar (*position))
            ++position;
        return position != start;
    }

    // Entered on '&'. Accepts one of five named entities, or a decimal or hex reference ended by
    // ';'. For "&#x41;", hex is set, the digits 4 and 1 give 0x41, and the ';' is consumed.
    // Checking the bound after every digit keeps codePoint at most 0x10ffff before the next
    // multiply, so it cannot wrap; the eight-digit cap also limits runs of leading zeros.
    bool scanEntity() noexcept
    {
        ++position;
        for (const auto* named : { "amp;", "quot;", "apos;", "lt;", "gt;" })
        {
            if (startsWith (named))
            {
                position += std::strlen (named);
                return true;
            }
        }

        if (! startsWith ("#"))
            return false;
        ++position;

        // Only lowercase 'x' starts a hex reference; in "&#X41;" the 'X' fails as a decimal digit.
        const bool hex = startsWith ("x");
        if (hex)
            ++position;

        std::uint32_t codePoint = 0;
        int digits = 0;
        for (; position != end && *position != ';'; ++position)
        {
            const int digit = digitValue (*position, hex);
            if (digit < 0 || ++digits > 8)
                return false;
            codePoint = codePoint * (hex ? 16u : 10u) + static_cast<std::uint32_t> (digit);
            if (codePoint > largestCodePoint)
                return false;
        }

        // Rejects "&#;" with no digits, a reference to code point 0, and a reference cut off by
        // the end of the text.
        if (position == end || digits == 0 || codePoint == 0)
            return false;
        ++position;
        return true;
    }

    // Either quote may delimit a value and the other may appear inside it; a raw '<' is refused,
    // and each '&' must begin a valid reference.
    bool scanQuotedValue() noexcept
    {
        if (position == end || (*position != '"' && *position != '\''))
            return false;
        const char quote = *position++;

        while (position != end && *position != quote)
        {
            if (*position == '<')
                return false;
            if (*position == '&')
            {
                if (! scanEntity())
                    return false;
            }
            else
            {
                ++position;
            }
        }

        if (position == end)
            return false;
        ++position;
        return true;
    }

    // At "<": the name, the attributes, then ">" (opens an element) or "/>" (does not).
    bool scanOpeningTag (bool& opensElement) noexcept
    {
        // Because '!' and '?' are not name characters, comments, CDATA, document types and
        // processing instructions all fail here.
        ++position;
        if (! scanName())
            return false;

        for (;;)
        {
            const bool spaced = skipSpace();
            if (startsWith ("/>"))
            {
                position += 2;
                opensElement = false;
                return true;
            }
            if (startsWith (">"))
            {
                ++position;
                opensElement = true;
                return true;
            }
            // Each attribute needs whitespace before it; in <a x="1"y="2"> the scan fails at y.
            if (! spaced || ! scanName())
                return false;
            skipSpace();
            if (! startsWith ("="))
                return false;
            ++position;
            skipSpace();
            if (! scanQuotedValue())
                return false;
        }
    }

    // Whitespace is allowed after the name but not before it, so "</ a>" fails.
    bool scanClosingTag() noexcept
    {
        position += 2;
        if (! scanName())
            return false;
        skipSpace();
        if (! startsWith (">"))
            return false;
        ++position;
        return true;
    }

    const char* position;
    const char* const end;
};
} // namespace

bool isPlainStateXml (const char* text, std::size_t length) noexcept
{
    // Null text is refused without scanning; empty non-null text fails in scanDocument because it
    // has no "<".
    return text != nullptr && PlainXmlScanner (text, length).scanDocument();
}

std::unique_ptr<juce::XmlElement> readHostStateXml (const void* data, int sizeInBytes)
{
    // At least one byte of text must follow the header; casting the header size to int keeps the
    // comparison signed.
    if (data == nullptr || sizeInBytes <= static_cast<int> (stateBlobHeaderBytes))
        return {};

    const auto* bytes = static_cast<const char*> (data);
    // Both header words are read little-endian whatever the host's byte order.
    if (juce::ByteOrder::littleEndianInt (bytes) != stateBlobMagic)
        return {};

    const auto declaredLength = juce::ByteOrder::littleEndianInt (bytes + 4);
    // The upper cap keeps every later length representable as int for the UTF-8 check and
    // fromUTF8.
    if (declaredLength == 0 || declaredLength > 0x7fffffffu)
        return {};

    const auto* text = bytes + stateBlobHeaderBytes;
    // The declared length may exceed what was supplied; only the bytes present are read. With
    // sizeInBytes 20 and a declared 100, length = min(100, 12) = 12.
    auto length = std::min (static_cast<std::size_t> (declaredLength),
                            static_cast<std::size_t> (sizeInBytes) - stateBlobHeaderBytes);
    // Text ends at the first zero byte, so a terminator counted in the declared length is dropped.
    if (const auto* zero = static_cast<const char*> (std::memchr (text, 0, length)))
        length = static_cast<std::size_t> (zero - text);

    // A blob whose text starts with a zero byte is left with length 0 and refused.
    if (length == 0 || ! juce::CharPointer_UTF8::isValidString (text, static_cast<int> (length))
        || ! isPlainStateXml (text, length))
        return {};

    // parseXML can still return null if it rejects text that the scanner accepted.
    return juce::parseXML (juce::String::fromUTF8 (text, static_cast<int> (length)));
}
} // namespace wrenfield
