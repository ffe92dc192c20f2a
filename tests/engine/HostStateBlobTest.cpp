/*
 * Checks the reader for host state blobs. readHostStateXml takes a blob made of a fixed leading
 * int, a declared length and zero-terminated text, and returns XML or nullptr. isPlainStateXml
 * decides which texts count as acceptable state. The helpers build blobs by hand so that the
 * declared length and the bytes can disagree, which copyXmlToBinary would never produce. The tests
 * show that writer output reads back, that text ends at the first zero byte or at the blob's end,
 * that non-plain or malformed XML is refused, and that setStateInformation with a hostile blob
 * leaves every parameter value as it was.
 */
#include "engine/HostStateBlob.h"
#include "engine/ParameterValues.h"
#include "tests/support/ProcessorHarness.h"

#include <gtest/gtest.h>

namespace
{
using namespace wrenfield;

// Writes the fixed leading int, then declaredLength, then the UTF-8 text and one zero byte. The
// declared length is taken as given, so a caller can make it disagree with the bytes actually
// written. For example, "<a/>" with length 5 gives 4 + 4 + 4 + 1 = 13 bytes.
juce::MemoryBlock blobOf (const juce::String& text, juce::uint32 declaredLength)
{
    juce::MemoryOutputStream out;
    out.writeInt ((int) 0x21324356);
    out.writeInt ((int) declaredLength);
    out.write (text.toRawUTF8(), text.getNumBytesAsUTF8());
    out.writeByte (0);
    return out.getMemoryBlock();
}

// The declared length counts the terminating zero, so "<a/>" declares 5.
juce::MemoryBlock blobOf (const juce::String& text) { return blobOf (text, (juce::uint32) text.getNumBytesAsUTF8() + 1); }

// Byte-level form for content a juce::String cannot carry, such as invalid UTF-8 or embedded
// zeros. The declared length is size + 1 to cover the trailing zero written here.
juce::MemoryBlock blobOfBytes (const char* bytes, std::size_t size)
{
    juce::MemoryOutputStream out;
    out.writeInt ((int) 0x21324356);
    out.writeInt ((int) size + 1);
    out.write (bytes, size);
    out.writeByte (0);
    return out.getMemoryBlock();
}

// Passes the whole blob, including both leading ints. A nullptr result means the blob was refused.
std::unique_ptr<juce::XmlElement> read (const juce::MemoryBlock& blob)
{
    return readHostStateXml (blob.getData(), (int) blob.getSize());
}

// Builds depth nested pairs of elements, for example nested (2) gives "<a><a></a></a>". This is
// used to probe the maxStateNestingDepth boundary from both sides.
juce::String nested (int depth)
{
    return juce::String::repeatedString ("<a>", depth) + juce::String::repeatedString ("</a>", depth);
}

// Each of these made the framework's reader run past the blob or exhaust the stack.
std::vector<std::pair<const char*, juce::MemoryBlock>> hostileBlobs()
{
    // The "sizeof - 1" passed below drops the literal's own terminator, so that blobOfBytes writes
    // exactly one zero byte.
    const char invalidUtf8[] = "<WrenfieldState><PARAM id=\"fxOrder\" value=\"2\"/></W\xff\xffState>";
    const char truncatedSequence[] = "<WrenfieldState>\xf0";
    return {
        { "invalid UTF-8", blobOfBytes (invalidUtf8, sizeof (invalidUtf8) - 1) },
        { "UTF-8 sequence cut by the end", blobOfBytes (truncatedSequence, sizeof (truncatedSequence) - 1) },
        { "character reference cut by the end of an attribute", blobOf ("<WrenfieldState a=\"&#x") },
        { "character reference cut by the end of a text", blobOf ("<WrenfieldState>&#x") },
        { "self-referencing entity",
          blobOf (R"(<!DOCTYPE WrenfieldState [<!ENTITY b "x&b;">]><WrenfieldState a="&b;"/>)") },
        { "exponential entities",
          blobOf (R"(<!DOCTYPE s [<!ENTITY a "aaaaaaaa"><!ENTITY b "&a;&a;&a;&a;&a;&a;&a;&a;">]><s x="&b;"/>)") },
        { "nesting a hundred thousand deep", blobOf (nested (100000)) },
    };
}

TEST (HostStateBlobTest, EverythingTheWriterProducesReadsBack)
{
    juce::XmlElement root ("WrenfieldState");
    // Covers every character class the writer has to escape, including a quote, an ampersand,
    // angle brackets, whitespace and a control character.
    root.setAttribute ("text", "quotes \" ' & <tags> \t tab\nnew line \x01 control");
    root.setAttribute ("unicode", juce::String (juce::CharPointer_UTF8 ("Gr\xc3\xbc\xc3\x9f" "e \xe2\x99\xaa \xf0\x9d\x84\x9e")));
    root.setAttribute ("empty", "");
    auto* level = &root;
    // Root plus maxStateNestingDepth - 1 children gives a depth of exactly maxStateNestingDepth,
    // the deepest that isPlainStateXml still accepts.
    for (int depth = 1; depth < maxStateNestingDepth; ++depth)
        level = level->createNewChildElement ("PARAM");
    level->setAttribute ("id", "outputGain");
    level->setAttribute ("value", -3.5);
    root.createNewChildElement ("PARAM")->addTextElement ("a text child & <more>");

    juce::MemoryBlock blob;
    juce::AudioProcessor::copyXmlToBinary (root, blob);
    const auto readBack = read (blob);
    ASSERT_NE (readBack, nullptr);
    // With false, the order of attributes must also match, not just their values.
    EXPECT_TRUE (readBack->isEquivalentTo (&root, false));

    const auto processor = test::makeProcessor();
    // The processor's own saved state must also pass the reader, not only hand-built XML.
    processor->getStateInformation (blob);
    EXPECT_NE (read (blob), nullptr);
}

TEST (HostStateBlobTest, TextEndsAtTheFirstZeroByteOrAtTheBlobsEnd)
{
    // The embedded \0 ends the text. Using sizeof - 1 keeps the bytes after it in the blob, and
    // those bytes must be ignored.
    const char withTrailingGarbage[] = "<WrenfieldState a=\"1\"/>\0\xff\xff<<<";
    const auto blob = blobOfBytes (withTrailingGarbage, sizeof (withTrailingGarbage) - 1);
    const auto xml = read (blob);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getIntAttribute ("a"), 1);

    // A declared length of 1000 is larger than the bytes present, so reading must stop at the
    // blob's end instead of trusting the declared length.
    const auto longerThanPresent = blobOf ("<WrenfieldState a=\"2\"/>", 1000);
    ASSERT_NE (read (longerThanPresent), nullptr);
    EXPECT_EQ (read (longerThanPresent)->getIntAttribute ("a"), 2);
}

TEST (HostStateBlobTest, RefusesWhatTheWriterNeverProduces)
{
    // Each entry is text the writer never emits: empty text, an unclosed or extra root, comments,
    // CDATA, processing instructions, malformed attributes and bad character references.
    const char* const refused[] = {
        "",
        "   ",
        "</WrenfieldState>",
        "<WrenfieldState>",
        "<WrenfieldState></WrenfieldState><second/>",
        "<WrenfieldState/> trailing text",
        "<WrenfieldState><!-- comment --></WrenfieldState>",
        "<WrenfieldState><![CDATA[x]]></WrenfieldState>",
        "<WrenfieldState><?pi x?></WrenfieldState>",
        "<WrenfieldState a=\"1\"b=\"2\"/>",
        "<WrenfieldState a=1/>",
        "<WrenfieldState a=\"<\"/>",
        "<WrenfieldState a=\"&unknown;\"/>",
        "<WrenfieldState a=\"&#0;\"/>",
        "<WrenfieldState a=\"&#x110000;\"/>",
        "<WrenfieldState a=\"&#12a;\"/>",
        "<WrenfieldState a=\"&#;\"/>",
        "<WrenfieldState a=\"&#000000065;\"/>",
        "<?xml version=\"1.0\" <WrenfieldState/>",
    };
    for (const auto* text : refused)
    {
        SCOPED_TRACE (text);
        EXPECT_FALSE (isPlainStateXml (text, std::strlen (text)));
    }

    EXPECT_TRUE (isPlainStateXml ("<a/>", 4));
    const auto deepest = nested (maxStateNestingDepth);
    // nested (maxStateNestingDepth) is the deepest accepted input. One level more is refused
    // below.
    EXPECT_TRUE (isPlainStateXml (deepest.toRawUTF8(), deepest.getNumBytesAsUTF8()));
    const auto tooDeep = nested (maxStateNestingDepth + 1);
    EXPECT_FALSE (isPlainStateXml (tooDeep.toRawUTF8(), tooDeep.getNumBytesAsUTF8()));

    for (const auto& [name, blob] : hostileBlobs())
    {
        SCOPED_TRACE (name);
        EXPECT_EQ (read (blob), nullptr);
    }
}

TEST (HostStateBlobTest, HostileProjectsChangeNothing)
{
    const auto processor = test::makeProcessor();
    // Moves filterCutoff off its default, so that a blob which reset the state to defaults would
    // also be detected as a change.
    test::setPlain (*processor, "filterCutoff", 777.0f);
    const auto before = readParameterValues (processor->getValueTreeState());

    for (const auto& [name, blob] : hostileBlobs())
    {
        SCOPED_TRACE (name);
        processor->setStateInformation (blob.getData(), (int) blob.getSize());
        EXPECT_EQ (readParameterValues (processor->getValueTreeState()), before);
    }
}
} // namespace
