#pragma once

// The freedesktop.org home trash, written by hand: the framework's Linux moveToTrash fails when
// no trash folder exists yet and leaves no .trashinfo, so the desktop could not restore the file.

#include <juce_core/juce_core.h>

namespace wrenfield
{
// Any thread. $XDG_DATA_HOME/Trash when that variable holds an absolute path, else
// ~/.local/share/Trash.
juce::File getFreedesktopTrashDirectory();

// Any thread. The .trashinfo text: original path percent-encoded, local deletion time.
juce::String makeTrashInfoText (const juce::File& original, juce::Time deletionTime);

// Any thread. Moves a file (not a folder) into trashDirectory/files under a name that is free
// there, after reserving that name with its trashDirectory/info record; creates the folders
// with private permissions when missing. On failure nothing is left in the trash.
bool moveFileToFreedesktopTrash (const juce::File& file, const juce::File& trashDirectory, juce::Time deletionTime);
} // namespace wrenfield
