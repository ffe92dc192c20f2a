/*
 * Moves one file into a freedesktop.org home trash on Linux and BSD, and hands it to the
 * framework's trash on other systems. The move first makes the files and info folders with
 * owner-only permissions. It then tries the names "a.txt", "a (2).txt", "a (3).txt" and so on,
 * claiming each one with an exclusively created .trashinfo record before the file is moved under
 * that same name. Any failure after a claim deletes that record again.
 */
#include "library/FreedesktopTrash.h"

#include <cstring>

#if JUCE_LINUX || JUCE_BSD
    #include <cerrno>
    #include <fcntl.h>
    #include <sys/stat.h>
    #include <unistd.h>
#endif

namespace wrenfield
{
namespace
{
// RFC 2396 unreserved characters and the path separator stay; every other UTF-8 byte is escaped.
juce::String percentEncodePath (const juce::String& path)
{
    juce::String encoded;
    // Works on UTF-8 bytes, so a two-byte character becomes two escapes and a space becomes "%20";
    // the padding writes byte 0x0A as "%0A", not "%A".
    for (auto* c = path.toRawUTF8(); *c != 0; ++c)
    {
        const auto byte = (unsigned char) *c;
        const bool keep = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9')
                          || std::strchr ("/-_.!~*'()", byte) != nullptr;
        if (keep)
            encoded << (char) byte;
        else
            encoded << "%" << juce::String::toHexString ((int) byte).paddedLeft ('0', 2).toUpperCase();
    }
    return encoded;
}

juce::String trashNameCandidate (const juce::File& file, int attempt)
{
    if (attempt == 1)
        return file.getFileName();
    return file.getFileNameWithoutExtension() + " (" + juce::String (attempt) + ")" + file.getFileExtension();
}

#if JUCE_LINUX || JUCE_BSD
// The trash holds other people's deleted files, so its folders are private.
bool createPrivateDirectory (const juce::File& folder)
{
    if (folder.isDirectory())
        return true;
    const auto parent = folder.getParentDirectory();
    // Missing ancestors are made first, from the root down; the recursion stops at the root, whose
    // parent is itself.
    if (parent != folder && ! createPrivateDirectory (parent))
        return false;
    // EEXIST together with an existing folder accepts a folder that another process made between
    // the check and mkdir.
    return ::mkdir (folder.getFullPathName().toRawUTF8(), 0700) == 0 || (errno == EEXIST && folder.isDirectory());
}

bool writeAll (int fd, const char* data, size_t size)
{
    while (size > 0)
    {
        const auto written = ::write (fd, data, size);
        // write may store fewer bytes than asked or be interrupted, so the loop resumes; a zero
        // result counts as failure so the loop cannot spin forever.
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        data += written;
        size -= (size_t) written;
    }
    return true;
}

// Creates the record exclusively, so two deletions racing for one name never share it.
enum class Reservation
{
    reserved,
    nameTaken,
    failed
};

Reservation reserveInfoFile (const juce::File& infoFile, const juce::String& text)
{
    // O_EXCL makes the open fail with EEXIST when the record already exists, which the caller
    // takes as the cue to try the next name.
    const int fd = ::open (infoFile.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return errno == EEXIST ? Reservation::nameTaken : Reservation::failed;

    const auto* utf8 = text.toRawUTF8();
    // The record is synced, so it is on disk before the file is moved.
    const bool ok = writeAll (fd, utf8, std::strlen (utf8)) && ::fsync (fd) == 0;
    // On a failed write, sync or close, the partial record is removed, so no record without a file
    // is left behind.
    if (::close (fd) != 0 || ! ok)
    {
        ::unlink (infoFile.getFullPathName().toRawUTF8());
        return Reservation::failed;
    }
    return Reservation::reserved;
}
#endif
} // namespace

juce::File getFreedesktopTrashDirectory()
{
    const auto dataHome = juce::SystemStats::getEnvironmentVariable ("XDG_DATA_HOME", {});
    // An empty or relative value falls back to the path under the home folder.
    if (juce::File::isAbsolutePath (dataHome))
        return juce::File (dataHome).getChildFile ("Trash");
    return juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".local/share/Trash");
}

juce::String makeTrashInfoText (const juce::File& original, juce::Time deletionTime)
{
    return "[Trash Info]\nPath=" + percentEncodePath (original.getFullPathName())
           + "\nDeletionDate=" + deletionTime.formatted ("%Y-%m-%dT%H:%M:%S") + "\n";
}

bool moveFileToFreedesktopTrash (const juce::File& file, const juce::File& trashDirectory, juce::Time deletionTime)
{
#if JUCE_LINUX || JUCE_BSD
    if (! file.existsAsFile())
        return false;

    const auto filesFolder = trashDirectory.getChildFile ("files");
    const auto infoFolder = trashDirectory.getChildFile ("info");
    if (! createPrivateDirectory (filesFolder) || ! createPrivateDirectory (infoFolder))
        return false;

    const auto infoText = makeTrashInfoText (file, deletionTime);
    // After 10000 taken names the move gives up and returns false.
    constexpr int maxAttempts = 10000;

    for (int attempt = 1; attempt <= maxAttempts; ++attempt)
    {
        const auto name = trashNameCandidate (file, attempt);
        const auto trashedFile = filesFolder.getChildFile (name);
        const auto infoFile = infoFolder.getChildFile (name + ".trashinfo");

        // A dangling link reports that it does not exist, so links are checked separately; a taken
        // name skips to the next attempt.
        if (trashedFile.exists() || trashedFile.isSymbolicLink())
            continue;

        switch (reserveInfoFile (infoFile, infoText))
        {
            case Reservation::nameTaken: continue;
            case Reservation::failed: return false;
            case Reservation::reserved: break;
        }

        // Checked again after the claim, since a file with this name may have appeared in files
        // meanwhile; the claim is then released.
        if (trashedFile.exists() || trashedFile.isSymbolicLink())
        {
            infoFile.deleteFile();
            continue;
        }

        // If the move fails, the record is removed and nothing is left in the trash.
        if (file.moveFileTo (trashedFile))
            return true;

        infoFile.deleteFile();
        return false;
    }
    return false;
#else
    juce::ignoreUnused (trashDirectory, deletionTime);
    return file.moveToTrash();
#endif
}
} // namespace wrenfield
