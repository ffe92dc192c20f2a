/*
 * Turns preset names into file-name stems that desktop systems accept, and saves text by writing a
 * temporary sibling and renaming it over the target. writeFileAtomically picks an unused random
 * sibling name, writeTemporaryFile fills and checks it, and only a checked file is passed to
 * renameFileReplacing. Every failure after the temporary is created deletes it again.
 */
#include "library/UserPresetFiles.h"

#include "library/PresetPlatform.h"

#include <cstring>

namespace wrenfield
{
namespace
{
constexpr int maxFileNameLength = 80;

bool isForbiddenInFileName (juce::juce_wchar c)
{
    // Catches control characters and the ASCII characters Windows rejects. Characters from 128 up
    // pass, and the c < 128 test keeps them out of strchr.
    return c < 32 || (c < 128 && std::strchr ("<>:\"/\\|?*", (int) c) != nullptr);
}

bool isReservedDeviceName (const juce::String& name)
{
    const auto upper = name.toUpperCase();
    if (upper == "CON" || upper == "PRN" || upper == "AUX" || upper == "NUL")
        return true;

    const auto prefix = upper.substring (0, 3);
    // Example: "lpt3" upper-cases to "LPT3", which has length 4, prefix LPT and digit 3, so it is
    // reserved. "COM0" and "COM10" are not.
    return upper.length() == 4 && (prefix == "COM" || prefix == "LPT") && upper[3] >= '1' && upper[3] <= '9';
}

bool writeTemporaryFile (const juce::File& temporary, const juce::String& text)
{
    const auto* utf8 = text.toRawUTF8();
    const auto numBytes = std::strlen (utf8);

    {
        juce::FileOutputStream stream (temporary);
        // FileOutputStream appends to a file that already exists, so a start position other than 0
        // means the name was not empty, and nothing is written into it.
        if (! stream.openedOk() || stream.getPosition() != 0)
            return false;

        // flush() also syncs the file to the disk; a short or failed write shows in the status.
        const bool written = stream.write (utf8, numBytes);
        stream.flush();
        if (! written || stream.getStatus().failed())
            return false;
    }

    // The size read back must equal the UTF-8 byte count, for example 12 bytes written and 12 on
    // disk.
    return temporary.getSize() == (juce::int64) numBytes;
}
} // namespace

juce::String makeSafePresetFileName (juce::String name)
{
    name = name.trim();

    juce::String safe;
    for (auto c = name.getCharPointer(); ! c.isEmpty(); ++c)
        safe << (isForbiddenInFileName (*c) ? juce::juce_wchar ('_') : *c);

    // Example: "  Pad / Soft.. " trims to "Pad / Soft..", becomes "Pad _ Soft..", and then loses
    // its trailing dots, giving "Pad _ Soft".
    while (safe.endsWithChar ('.') || safe.endsWithChar (' '))
        safe = safe.dropLastCharacters (1);

    safe = safe.substring (0, maxFileNameLength);

    if (isReservedDeviceName (safe))
        safe = "_" + safe;

    return safe.substring (0, maxFileNameLength);
}

juce::File makeTemporarySibling (const juce::File& target, juce::int64 randomValue)
{
    return target.getSiblingFile (target.getFileName() + ".tmp-" + juce::String::toHexString (randomValue));
}

AtomicWriteResult writeFileAtomically (const juce::File& target, const juce::String& text)
{
    // A name already taken (a leftover, or a link someone planted) is never written through.
    auto temporary = makeTemporarySibling (target, juce::Random::getSystemRandom().nextInt64());
    // Up to eight more random names are tried before the save gives up.
    for (int attempt = 0; attempt < 8 && (temporary.exists() || temporary.isSymbolicLink()); ++attempt)
        temporary = makeTemporarySibling (target, juce::Random::getSystemRandom().nextInt64());

    if (temporary.exists() || temporary.isSymbolicLink())
        return AtomicWriteResult::temporaryFileFailed;

    if (! writeTemporaryFile (temporary, text))
    {
        temporary.deleteFile();
        return AtomicWriteResult::temporaryFileFailed;
    }

    if (! renameFileReplacing (temporary, target))
    {
        temporary.deleteFile();
        return AtomicWriteResult::replaceFailed;
    }
    return AtomicWriteResult::written;
}
} // namespace wrenfield
