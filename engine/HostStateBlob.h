#pragma once

// Reads the host's state blob without trusting it. The framework's own reader hands the bytes to its
// XML parser as they are: text that is not valid UTF-8 or ends inside a character reference makes it
// read past the blob, a document type can define entities that expand without end, and every
// nesting level costs the parser a stack frame. A damaged or hostile project must not crash the host.

#include <juce_core/juce_core.h>

#include <cstddef>
#include <memory>

namespace wrenfield
{
// The deepest element nesting a state may have; the state the processor writes nests two deep.
constexpr int maxStateNestingDepth = 32;

// Any thread; pure. True when `text` (UTF-8, `length` bytes, no zero byte) is one XML element in the
// plain form the framework's writer produces: an optional XML declaration; elements with quoted
// attributes; text; the five named entities and numeric character references of valid code points;
// nesting no deeper than maxStateNestingDepth. Comments, CDATA, processing instructions and document
// types are refused: the writer never produces them.
bool isPlainStateXml (const char* text, std::size_t length) noexcept;

// Any thread. The blob format of juce::AudioProcessor::copyXmlToBinary: the magic, the text length
// (1 to 2^31 - 1), then the text, of which at most the bytes present are read, up to the first zero
// byte. Null unless that text is valid UTF-8, passes isPlainStateXml and parses.
std::unique_ptr<juce::XmlElement> readHostStateXml (const void* data, int sizeInBytes);
} // namespace wrenfield
