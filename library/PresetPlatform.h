#pragma once

// What the preset library needs from the operating system: where the presets live, reading a
// file that anyone may have put there without hanging or exhausting memory, an atomic rename,
// the trash and the file manager.

#include <juce_core/juce_core.h>

namespace wrenfield
{
// Any thread. <Documents>/Orbisant/Briarnook Synth/Presets.
juce::File getDefaultPresetRoot();

// Any thread. Reads a regular file that is not a link, of at most maxBytes bytes, reading no
// more than maxBytes + 1 bytes whatever the file claims. FIFOs, devices, folders and links are
// refused without blocking.
bool readRegularFileAsText (const juce::File& file, juce::int64 maxBytes, juce::String& text);

// Any thread. One rename system call, replacing an existing target atomically; never the
// framework's copy-and-delete fallback, which could leave a half-written target behind.
bool renameFileReplacing (const juce::File& source, const juce::File& target);

// Any thread. The desktop's trash (freedesktop.org on Linux), restorable by the user.
bool moveFileToRecycleBin (const juce::File& file);

// Any thread. The first executable file of this name in a folder of PATH, or an empty file (always
// empty off Linux).
juce::File findExecutableOnPath (const juce::String& name);

// Message thread. Opens the folder in the system's file manager (xdg-open on Linux, started
// without a shell so no character of the path is interpreted); false when no opener could start.
bool revealFolderInFileManager (const juce::File& folder);
} // namespace wrenfield
