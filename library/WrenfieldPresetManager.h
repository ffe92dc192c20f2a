#pragma once

// The on-disk preset library below one root folder: a scanner thread that rebuilds the catalogue
// of user presets, packs and imported files on request, and the single-file operations (load,
// atomic save, delete to the trash, reveal) that the processor runs on the message thread.

#include "library/PresetCatalog.h"
#include "library/PresetCodec.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>
#include <memory>
#include <set>

namespace wrenfield
{
class WrenfieldPresetManager : public juce::Thread
{
public:
    static constexpr juce::int64 maxPresetFileBytes = 1024 * 1024;
    static constexpr int maxPresetFilesPerScan = 2000;
    static constexpr int maxFolderDepth = 8;

    // Message thread. An empty rootOverride selects the default root. Creates no folder and starts
    // no thread: the first requestScan does.
    WrenfieldPresetManager (juce::AudioProcessorValueTreeState& state, juce::String writerVersion,
                            juce::File rootOverride);

    // Message thread. A scan under way stops before its next file.
    ~WrenfieldPresetManager() override;

    // Any thread.
    void requestScan();

    // Any thread. True once no scan is requested or running; false when that takes longer than
    // timeoutMs (a negative time-out does not wait).
    bool waitForScan (int timeoutMs);

    // Any thread. A full copy of the last published catalogue.
    PresetCatalog getCatalogSnapshot() const;
    juce::int64 getCatalogGeneration() const noexcept { return generationCounter.load(); }

    // Any thread; fixed at construction.
    const juce::File& getRootDirectory() const noexcept { return rootDirectory; }
    juce::File getUserDirectory() const;

    // Any thread. Creates root and root/User.
    bool createPresetDirectories (juce::String& error);

    // Any thread. Path tests on text only.
    bool isInsideRoot (const juce::File& file) const;
    bool isInsideUserDirectory (const juce::File& file) const;

    // Message thread. The file is read afresh, so changes since the scan count.
    bool loadEntry (const PresetCatalogEntry& entry, PresetFileData& result, juce::String& error);
    bool readPresetFile (const juce::File& file, PresetFileData& result, juce::String& error);

    // Message thread. 0 saved (savedEntry filled, rescan requested), 1 the target exists and
    // overwrite is false, 2 unusable name or author, 3 any other failure. An empty target saves a
    // new file named after the preset.
    int saveUserPreset (juce::AudioProcessorValueTreeState& state, juce::String name, juce::String author,
                        juce::String description, bool overwrite, PresetCatalogEntry& savedEntry, juce::String& error,
                        juce::File target);

    // Message thread. Moves a user preset to the trash.
    bool deleteUserPreset (const juce::File& file, juce::String& error);

    // Message thread. Opens the root in the file manager.
    bool openPresetFolder (juce::String& error);

    // Any thread. root/User/<safeName>.wrenfieldpreset.
    juce::File getUserPresetFile (const juce::String& safeName) const;

    // Any thread; for tests. Called before each file-system operation, on the thread that runs it.
    void setFileOperationHook (std::function<void()> hook);

    // Message thread; for tests, so none starts a file manager. Returns whether it was started.
    using FolderRevealer = std::function<bool (const juce::File&)>;
    void setFolderRevealer (FolderRevealer revealer);

    // Scanner thread only.
    PresetCatalog scanCatalog();
    juce::String readPackName (const juce::File& packFolder);

private:
    // The scan's working record, shared by the whole recursion.
    struct ScanState
    {
        PresetCatalog catalog;
        int presetFilesMet = 0;
        std::set<juce::String> ids;
        bool stopped = false;   // the thread was asked to exit: the result is thrown away
    };

    void run() override;

    void scanFolder (const juce::File& folder, const juce::File& categoryRoot, PresetSource source,
                     const juce::String& category, int depth, ScanState& scan);
    void scanPresetFile (const juce::File& file, const juce::File& categoryRoot, PresetSource source,
                         const juce::String& category, ScanState& scan);
    bool shouldContinueScan (ScanState& scan);
    void notifyFileOperation();

    const juce::File rootDirectory;
    juce::AudioProcessorValueTreeState& valueTreeState;
    const juce::String writerVersion;
    const ParameterValues defaultValues;

    mutable juce::CriticalSection catalogLock;
    PresetCatalog catalog;

    std::atomic<juce::int64> generationCounter { 0 };
    std::atomic<bool> scanRequested { false };
    std::atomic<bool> scanning { false };
    juce::WaitableEvent wakeEvent;
    juce::WaitableEvent scanFinishedEvent;

    juce::CriticalSection hookLock;
    std::shared_ptr<const std::function<void()>> fileOperationHook;

    FolderRevealer folderRevealer;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WrenfieldPresetManager)
};
} // namespace wrenfield
