#include "library/PresetPlatform.h"

#include "library/FreedesktopTrash.h"

#include <cstdio>
#include <vector>

#if JUCE_LINUX || JUCE_BSD
    #include <cerrno>
    #include <fcntl.h>
    #include <sys/stat.h>
    #include <unistd.h>
#endif

namespace wrenfield
{
juce::File getDefaultPresetRoot()
{
    return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory)
        .getChildFile ("Orbisant")
        .getChildFile ("Briarnook Synth")
        .getChildFile ("Presets");
}

bool readRegularFileAsText (const juce::File& file, juce::int64 maxBytes, juce::String& text)
{
#if JUCE_LINUX || JUCE_BSD
    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer forever.
    const int fd = ::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;

    struct stat info {};
    bool ok = ::fstat (fd, &info) == 0 && S_ISREG (info.st_mode) && info.st_size >= 0 && info.st_size <= maxBytes;

    // The size can change between fstat and read, so the read itself is bounded too.
    std::vector<char> bytes;
    if (ok)
    {
        const auto limit = (size_t) maxBytes + 1;
        bytes.resize (juce::jmin ((size_t) info.st_size + 1, limit));
        size_t total = 0;

        for (;;)
        {
            if (total == bytes.size())
            {
                if (bytes.size() >= limit)
                    break;
                bytes.resize (juce::jmin (bytes.size() * 2, limit));
            }

            const auto got = ::read (fd, bytes.data() + total, bytes.size() - total);
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0)
            {
                ok = false;
                break;
            }
            if (got == 0)
                break;
            total += (size_t) got;
        }

        ok = ok && total <= (size_t) maxBytes;
        bytes.resize (total);
    }
    ::close (fd);

    if (! ok)
        return false;

    // The framework's decoder looks one byte past a text that is nothing but a byte-order mark.
    const auto size = (int) bytes.size();
    bytes.push_back (0);
    text = juce::String::createStringFromData (bytes.data(), size);
    return true;
#else
    if (! file.existsAsFile() || file.isSymbolicLink() || file.getSize() > maxBytes)
        return false;

    juce::FileInputStream stream (file);
    if (! stream.openedOk())
        return false;

    juce::MemoryBlock bytes;
    if (stream.readIntoMemoryBlock (bytes, (ssize_t) maxBytes + 1) > (size_t) maxBytes)
        return false;

    // The framework's decoder looks one byte past a text that is nothing but a byte-order mark.
    const auto size = (int) bytes.getSize();
    bytes.append ("", 1);
    text = juce::String::createStringFromData (bytes.getData(), size);
    return true;
#endif
}

bool renameFileReplacing (const juce::File& source, const juce::File& target)
{
#if JUCE_WINDOWS
    return source.replaceFileIn (target);
#else
    return std::rename (source.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) == 0;
#endif
}

bool moveFileToRecycleBin (const juce::File& file)
{
#if JUCE_LINUX || JUCE_BSD
    return moveFileToFreedesktopTrash (file, getFreedesktopTrashDirectory(), juce::Time::getCurrentTime());
#else
    return file.moveToTrash();
#endif
}

juce::File findExecutableOnPath (const juce::String& name)
{
#if JUCE_LINUX || JUCE_BSD
    for (const auto& folder : juce::StringArray::fromTokens (juce::SystemStats::getEnvironmentVariable ("PATH", {}),
                                                             ":", {}))
    {
        // An empty entry means the working folder, which is no place to take a program from.
        if (! juce::File::isAbsolutePath (folder))
            continue;
        const auto candidate = juce::File (folder).getChildFile (name);
        if (candidate.existsAsFile() && ::access (candidate.getFullPathName().toRawUTF8(), X_OK) == 0)
            return candidate;
    }
#else
    juce::ignoreUnused (name);
#endif
    return {};
}

bool revealFolderInFileManager (const juce::File& folder)
{
#if JUCE_LINUX || JUCE_BSD
    // The framework's revealToUser runs the path through /bin/sh inside double quotes, where a
    // "$", a backquote or a quote in a folder name would be interpreted; an argument list is not.
    // Starting a process succeeds once fork does, so a missing opener is looked up first.
    const auto opener = findExecutableOnPath ("xdg-open");
    if (opener == juce::File())
        return false;

    juce::ChildProcess process;
    return process.start (juce::StringArray { opener.getFullPathName(), folder.getFullPathName() }, 0);
#else
    folder.revealToUser();
    return true;
#endif
}
} // namespace wrenfield
