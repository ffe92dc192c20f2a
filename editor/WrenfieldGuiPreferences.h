#pragma once

// The user's interface preferences (hover help, welcome screen), shared by every editor window of
// the process and written to disk on every change.

#include <juce_core/juce_core.h>

#include <memory>

namespace wrenfield::gui
{
class WrenfieldGuiPreferences
{
public:
    struct Snapshot
    {
        bool hoverHelp = true;
        bool welcomeEnabled = true;
        bool welcomeSeen = false;
    };

    // Message thread. Reads the file once; a missing, unreadable or foreign file gives the defaults.
    explicit WrenfieldGuiPreferences (juce::File preferencesFile);

    // The process-wide instance for the user's GUI.properties; message thread.
    static std::shared_ptr<WrenfieldGuiPreferences> getShared();
    static juce::File getDefaultFile();

    Snapshot getSnapshot() const;
    bool shouldShowWelcome() const;

    // Each setter saves at once, also when nothing changed; a failed save keeps the change in memory.
    void setHoverHelpEnabled (bool enabled);
    void setWelcomeEnabled (bool enabled);
    void markWelcomeSeen();
    void requestWelcome();

    const juce::File& getFile() const noexcept { return file; }

private:
    // Called with `lock` held; takes the process-wide save lock after it. Failures are silent.
    void save();

    juce::File file;
    juce::CriticalSection lock;
    bool hoverHelp = true;
    bool welcomeEnabled = true;
    bool welcomeSeen = false;
};
} // namespace wrenfield::gui
