/*
 * Keeps a catalogue of presets found under one root folder and reads, saves and deletes preset
 * files there. A background thread, woken by requestScan, walks the root: the User folder, pack
 * folders and loose imported files. It publishes the result under catalogLock with a rising
 * generation, and waitForScan lets callers block until it finishes. Saves and deletes touch only
 * the User folder and then request a rescan. Every disk access first calls the optional
 * file-operation hook.
 */
#include "library/WrenfieldPresetManager.h"

#include "library/PresetPlatform.h"
#include "library/UserPresetFiles.h"

#include <algorithm>
#include <cmath>

namespace wrenfield
{
namespace
{
// Upper limit, in characters, for preset names, authors and pack names after trimming.
constexpr int maxTextLength = 80;
// The destructor waits up to this long for the scanner thread to stop.
constexpr int stopTimeoutMs = 5000;
const char* const userFolderName = "User";
const char* const packFileName = "pack.json";

// A default-constructed File means there is no override.
juce::File chooseRoot (const juce::File& rootOverride)
{
    return rootOverride == juce::File() ? getDefaultPresetRoot() : rootOverride;
}

// Lists one level only. Sorting by display name makes scan order, and so which of two same-id
// files wins, independent of the order the disk lists them.
juce::Array<juce::File> listChildrenInDisplayOrder (const juce::File& folder)
{
    auto children = folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*");
    std::sort (children.begin(), children.end(), [] (const juce::File& a, const juce::File& b)
               { return compareNamesForDisplay (a.getFileName(), b.getFileName()) < 0; });
    return children;
}

// Ids and stored paths use forward slashes on every platform, so a Windows path like "User\a"
// becomes "User/a".
juce::String relativePathWithSlashes (const juce::File& file, const juce::File& folder)
{
    return file.getRelativePathFrom (folder).replaceCharacter ('\\', '/');
}

// Catalogue ids ignore case, so on a case-sensitive disk "warm" saved beside "Warm" would make a
// second file under the same id that the scan then skips: the file already there is the target,
// and of several the one the scan keeps (the first in listing order).
juce::File existingFileIgnoringCase (const juce::File& file)
{
    const auto wanted = file.getFileName().toLowerCase();
    // Example: saving "warm" while "Warm" with the preset extension exists returns the existing
    // file, so the overwrite check and the save apply to it.
    for (const auto& sibling : listChildrenInDisplayOrder (file.getParentDirectory()))
        if (sibling.getFileName().toLowerCase() == wanted && sibling.existsAsFile())
            return sibling;
    // No match, or no folder yet, leaves the requested name.
    return file;
}
} // namespace

// The scanner thread is not started here; the first requestScan starts it. Default parameter
// values are read once and used to fill fields a preset file leaves out.
WrenfieldPresetManager::WrenfieldPresetManager (juce::AudioProcessorValueTreeState& state, juce::String version,
                                                juce::File rootOverride) :
    juce::Thread ("Wrenfield Preset Scanner"),
    rootDirectory (chooseRoot (rootOverride)),
    valueTreeState (state),
    writerVersion (std::move (version)),
    defaultValues (readDefaultParameterValues (state)),
    wakeEvent (false),
    scanFinishedEvent (false),
    folderRevealer (revealFolderInFileManager)
{
}

WrenfieldPresetManager::~WrenfieldPresetManager()
{
    // The exit flag is set before the wake, so run(), blocked in wakeEvent.wait(-1), wakes and
    // returns instead of stopThread waiting out its timeout.
    signalThreadShouldExit();
    wakeEvent.signal();
    stopThread (stopTimeoutMs);
}

void WrenfieldPresetManager::requestScan()
{
    if (! isThreadRunning())
        startThread (juce::Thread::Priority::low);

    // The flag is set before the signal and the finished event is reset, so waitForScan cannot
    // return on the signal from an earlier scan.
    scanRequested = true;
    scanFinishedEvent.reset();
    wakeEvent.signal();
}

bool WrenfieldPresetManager::waitForScan (int timeoutMs)
{
    // A negative timeout counts as 0, which checks once and returns.
    const auto deadline = juce::Time::getMillisecondCounterHiRes() + juce::jmax (timeoutMs, 0);

    // Checked again after every wake: a request that reset the event after the scanner signalled
    // it must still be waited for.
    for (;;)
    {
        if (! scanRequested.load() && ! scanning.load())
            return true;

        // Rounds up, so 0.4 ms left waits 1 ms instead of rounding to 0 and giving up early.
        const auto remainingMs = (int) std::ceil (deadline - juce::Time::getMillisecondCounterHiRes());
        if (remainingMs <= 0)
            return false;

        scanFinishedEvent.wait (remainingMs);
    }
}

PresetCatalog WrenfieldPresetManager::getCatalogSnapshot() const
{
    const juce::ScopedLock lock (catalogLock);
    // Returns a copy, so the caller keeps a consistent catalogue while the scanner replaces the
    // shared one.
    return catalog;
}

juce::File WrenfieldPresetManager::getUserDirectory() const
{
    return rootDirectory.getChildFile (userFolderName);
}

bool WrenfieldPresetManager::createPresetDirectories (juce::String& error)
{
    notifyFileOperation();

    // The scanner and a save may both create the folders at once; the framework then reports the
    // loser's "already exists" as a failure, so what counts is that the folder is there afterwards.
    const auto ensureFolder = [] (const juce::File& folder)
    { return folder.createDirectory().wasOk() || folder.isDirectory(); };

    if (! ensureFolder (rootDirectory) || ! ensureFolder (getUserDirectory()))
    {
        error = "Could not create the preset root or User directory.";
        return false;
    }
    return true;
}

bool WrenfieldPresetManager::isInsideRoot (const juce::File& file) const
{
    return isPathInsideFolder (file, rootDirectory);
}

bool WrenfieldPresetManager::isInsideUserDirectory (const juce::File& file) const
{
    return isPathInsideFolder (file, getUserDirectory());
}

juce::File WrenfieldPresetManager::getUserPresetFile (const juce::String& safeName) const
{
    return getUserDirectory().getChildFile (safeName + presetFileExtension);
}

void WrenfieldPresetManager::setFileOperationHook (std::function<void()> hook)
{
    // An empty function is stored as null, which turns the hook off. Holding it as a shared_ptr
    // lets notifyFileOperation copy it under the lock and call it outside.
    auto shared = hook ? std::make_shared<const std::function<void()>> (std::move (hook)) : nullptr;
    const juce::ScopedLock lock (hookLock);
    fileOperationHook = std::move (shared);
}

void WrenfieldPresetManager::setFolderRevealer (FolderRevealer revealer)
{
    folderRevealer = std::move (revealer);
}

void WrenfieldPresetManager::notifyFileOperation()
{
    // Called outside the lock, so a hook may block, or replace itself, without deadlocking.
    std::shared_ptr<const std::function<void()>> hook;
    {
        const juce::ScopedLock lock (hookLock);
        hook = fileOperationHook;
    }
    if (hook != nullptr)
        (*hook)();
}

//==============================================================================
void WrenfieldPresetManager::run()
{
    while (! threadShouldExit())
    {
        // Blocks until requestScan or the destructor signals.
        wakeEvent.wait (-1);
        if (threadShouldExit())
            return;

        // Raised before the request is taken, so waitForScan never sees neither flag set while a
        // scan is still due.
        scanning = true;

        // exchange takes the request atomically. A request that arrives during scanCatalog sets
        // the flag again and causes one more scan, and several such requests merge into it.
        while (scanRequested.exchange (false) && ! threadShouldExit())
        {
            auto next = scanCatalog();
            if (threadShouldExit())
                break;   // possibly cut short; nobody is left to read it

            const juce::ScopedLock lock (catalogLock);
            catalog.entries = std::move (next.entries);
            catalog.skippedFileCount = next.skippedFileCount;
            // Each published catalogue gets a new generation, so readers can compare snapshots to
            // notice a change.
            catalog.generation = ++generationCounter;
        }

        // Cleared before the signal, so a woken waiter sees the scanner idle.
        scanning = false;
        scanFinishedEvent.signal();
    }
}

bool WrenfieldPresetManager::shouldContinueScan (ScanState& scan)
{
    // Once set, stopped stays set, so every later call stops as well. The file cap counts every
    // preset file seen, including skipped ones.
    if (threadShouldExit())
        scan.stopped = true;
    return ! scan.stopped && scan.presetFilesMet < maxPresetFilesPerScan;
}

PresetCatalog WrenfieldPresetManager::scanCatalog()
{
    ScanState scan;

    juce::String ignoredError;
    if (! createPresetDirectories (ignoredError))
    {
        // When the folders cannot be created, an empty catalogue reporting one skipped file is
        // returned.
        scan.catalog.skippedFileCount = 1;
        return std::move (scan.catalog);
    }

    notifyFileOperation();
    for (const auto& child : listChildrenInDisplayOrder (rootDirectory))
    {
        if (! shouldContinueScan (scan))
            break;

        // Symbolic links are counted and not followed. A folder named User in any case is the user
        // category, other folders are packs, and preset files directly in the root are imported.
        // Other files are ignored without being counted.
        if (child.isSymbolicLink())
            ++scan.catalog.skippedFileCount;
        else if (child.isDirectory() && child.getFileName().equalsIgnoreCase (userFolderName))
            scanFolder (child, child, PresetSource::user, userFolderName, 0, scan);
        else if (child.isDirectory())
            scanFolder (child, child, PresetSource::pack, readPackName (child), 0, scan);
        else if (hasPresetFileExtension (child))
            scanPresetFile (child, rootDirectory, PresetSource::imported, "Imported", scan);
    }

    // The final order comes from this sort; display order during the walk only decides which
    // duplicate wins.
    sortCatalogEntries (scan.catalog.entries);
    return std::move (scan.catalog);
}

void WrenfieldPresetManager::scanFolder (const juce::File& folder, const juce::File& categoryRoot,
                                         PresetSource source, const juce::String& category, int depth,
                                         ScanState& scan)
{
    // Rechecks containment, so a folder that resolves outside the root is not listed.
    if (depth > maxFolderDepth || ! shouldContinueScan (scan) || ! isInsideRoot (folder))
        return;

    notifyFileOperation();
    for (const auto& child : listChildrenInDisplayOrder (folder))
    {
        if (! shouldContinueScan (scan))
            return;

        if (child.isSymbolicLink() || ! isInsideRoot (child))
            ++scan.catalog.skippedFileCount;
        else if (child.isDirectory())
        {
            // Folders deeper than maxFolderDepth are passed over without being counted as skipped.
            if (depth < maxFolderDepth)
                scanFolder (child, categoryRoot, source, category, depth + 1, scan);
        }
        else if (hasPresetFileExtension (child))
            scanPresetFile (child, categoryRoot, source, category, scan);
    }
}

void WrenfieldPresetManager::scanPresetFile (const juce::File& file, const juce::File& categoryRoot,
                                             PresetSource source, const juce::String& category, ScanState& scan)
{
    // Counted before reading, so unreadable files also use up the per-scan cap.
    ++scan.presetFilesMet;
    notifyFileOperation();

    juce::String text;
    juce::String ignoredError;
    PresetFileData data;
    if (! readRegularFileAsText (file, maxPresetFileBytes, text)
        || ! parsePresetJson (valueTreeState, defaultValues, text, data, ignoredError))
    {
        ++scan.catalog.skippedFileCount;
        return;
    }

    PresetCatalogEntry entry;
    entry.relativePath = relativePathWithSlashes (file, rootDirectory);
    // The id is the source name, ":" and the lower-cased relative path, so "User/Pad.x" and
    // "user/pad.x" share one id.
    entry.id = presetSourceName (source) + ":" + entry.relativePath.toLowerCase();

    // Two names that differ only in case would share an id; the first in scan order keeps it.
    if (! scan.ids.insert (entry.id).second)
    {
        ++scan.catalog.skippedFileCount;
        return;
    }

    const auto folder = relativePathWithSlashes (file.getParentDirectory(), categoryRoot);
    entry.name = data.name;
    entry.author = data.author;
    entry.category = category;
    // The path is relative to the category root; a file directly in it gives "." and so an empty
    // folder. Example: a pack file at "Keys/Soft/a" gives "Soft".
    entry.folder = folder == "." ? juce::String() : folder;
    entry.file = file;
    entry.source = source;
    entry.editable = source == PresetSource::user;
    entry.values = data.values;
    scan.catalog.entries.push_back (std::move (entry));
}

juce::String WrenfieldPresetManager::readPackName (const juce::File& packFolder)
{
    notifyFileOperation();
    // Any missing or unreadable pack file, or any wrong field, yields the folder name.
    const auto fallback = packFolder.getFileName();

    juce::String text;
    juce::var root;
    if (! readRegularFileAsText (packFolder.getChildFile (packFileName), maxPresetFileBytes, text)
        || ! parseJsonObject (text, root))
        return fallback;

    const auto& object = *root.getDynamicObject();
    const auto& version = object.getProperty ("schemaVersion");
    const auto& packName = object.getProperty ("packName");
    if (object.getProperty ("format").toString() != "BriarnookPack" || ! version.isInt() || (int) version != 1
        || ! packName.isString())
        return fallback;

    const auto name = packName.toString().trim();
    // A name that is empty after trimming, or longer than maxTextLength characters, also falls
    // back.
    return name.isNotEmpty() && name.length() <= maxTextLength ? name : fallback;
}

//==============================================================================
bool WrenfieldPresetManager::loadEntry (const PresetCatalogEntry& entry, PresetFileData& result, juce::String& error)
{
    // An entry from an older snapshot may point anywhere, so its path is checked against the root
    // before reading.
    if (! isInsideRoot (entry.file))
    {
        error = "Preset path is outside the configured root.";
        return false;
    }
    return readPresetFile (entry.file, result, error);
}

bool WrenfieldPresetManager::readPresetFile (const juce::File& file, PresetFileData& result, juce::String& error)
{
    notifyFileOperation();

    juce::String text;
    if (! readRegularFileAsText (file, maxPresetFileBytes, text))
    {
        error = "Preset file is missing or exceeds the 1 MiB limit.";
        return false;
    }
    return parsePresetJson (valueTreeState, defaultValues, text, result, error);
}

// Returns 0 when saved, 1 when the file exists and overwrite is false (error left untouched), 2
// for an unusable name or author, and 3 for any folder, state or write failure.
int WrenfieldPresetManager::saveUserPreset (juce::AudioProcessorValueTreeState& state, juce::String name,
                                            juce::String author, juce::String description, bool overwrite,
                                            PresetCatalogEntry& savedEntry, juce::String& error, juce::File target)
{
    notifyFileOperation();

    name = name.trim();
    author = author.trim();
    // Length is checked after trimming, and an empty author becomes "User".
    if (name.isEmpty() || name.length() > maxTextLength || author.length() > maxTextLength)
    {
        error = "Preset name or author is invalid.";
        return 2;
    }
    if (author.isEmpty())
        author = "User";

    const auto safeName = makeSafePresetFileName (name);
    if (safeName.isEmpty())
    {
        error = "Preset name does not produce a safe Windows filename.";
        return 2;
    }

    if (! createPresetDirectories (error))
        return 3;

    // A target the caller passes in skips the case-insensitive lookup, but it must still lie
    // inside the User folder.
    if (target == juce::File())
        target = existingFileIgnoringCase (getUserPresetFile (safeName));

    if (! isInsideUserDirectory (target))
    {
        error = "Preset target escaped the User directory.";
        return 3;
    }

    if (target.existsAsFile() && ! overwrite)
        return 1;

    const auto values = readParameterValues (state);
    // The JSON is written from values; the canonical copy is used only to validate the state and
    // to fill savedEntry.values.
    auto canonical = values;
    if (! canonicalizeParameterValues (state, canonical))
    {
        error = "Current parameter state is invalid.";
        return 3;
    }

    juce::String json;
    if (! writePresetJson (state, { name, author, writerVersion, description, values }, json, error, false))
        return 3;

    switch (writeFileAtomically (target, json))
    {
        case AtomicWriteResult::written:
            break;
        case AtomicWriteResult::temporaryFileFailed:
            error = "Could not write temporary preset file.";
            return 3;
        case AtomicWriteResult::replaceFailed:
            error = "Could not atomically replace the preset file.";
            return 3;
    }

    savedEntry.relativePath = relativePathWithSlashes (target, rootDirectory);
    // Built the same way as in scanPresetFile, so it matches the id the next scan gives the file.
    savedEntry.id = presetSourceName (PresetSource::user) + ":" + savedEntry.relativePath.toLowerCase();
    savedEntry.name = name;
    savedEntry.author = author;
    savedEntry.category = userFolderName;
    savedEntry.folder = {};
    savedEntry.file = target;
    savedEntry.source = PresetSource::user;
    savedEntry.editable = true;
    savedEntry.values = canonical;

    // The catalogue picks up the new file only after this rescan.
    requestScan();
    return 0;
}

bool WrenfieldPresetManager::deleteUserPreset (const juce::File& file, juce::String& error)
{
    notifyFileOperation();

    // Both tests must pass: the file must exist, and it must lie inside the User folder.
    if (! file.existsAsFile() || ! isInsideUserDirectory (file))
    {
        error = "Only User presets can be deleted.";
        return false;
    }

    // The file goes to the recycle bin rather than being deleted outright.
    if (! moveFileToRecycleBin (file))
    {
        error = "The preset could not be moved to the recycle bin.";
        return false;
    }

    requestScan();
    return true;
}

bool WrenfieldPresetManager::openPresetFolder (juce::String& error)
{
    if (! createPresetDirectories (error))
        return false;
    // Both a missing revealer and one that returns false report the same error.
    if (folderRevealer == nullptr || ! folderRevealer (rootDirectory))
    {
        error = "The preset folder could not be opened.";
        return false;
    }
    return true;
}
} // namespace wrenfield
