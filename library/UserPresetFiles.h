#pragma once

// File names of user presets and the atomic write that saves them: a save either leaves the
// complete new file under the final name or the old file untouched, never a truncated preset.

#include <juce_core/juce_core.h>

namespace wrenfield
{
// Any thread. A file name stem that every desktop system accepts (characters Windows forbids
// replaced by "_", no trailing dots or spaces, reserved device names prefixed); may be empty.
juce::String makeSafePresetFileName (juce::String name);

// Any thread. The sibling a save writes first: "<file name>.tmp-<random hex>", an extension the
// scan never lists.
juce::File makeTemporarySibling (const juce::File& target, juce::int64 randomValue);

enum class AtomicWriteResult
{
    written,
    temporaryFileFailed,   // nothing of the save is left behind
    replaceFailed          // the temporary file has been removed again
};

// Any thread. Writes the UTF-8 bytes of text (no byte-order mark) to a fresh temporary sibling
// through a stream, flushes it to the disk, checks the stream status and the size on disk, and
// only then renames it over target.
AtomicWriteResult writeFileAtomically (const juce::File& target, const juce::String& text);
} // namespace wrenfield
