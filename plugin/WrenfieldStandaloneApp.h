#pragma once

// The standalone program's application: the framework's own standalone window and holder, with the
// same title bar, Options menu and settings file as the framework's default application, and one
// way out. Closing the window, SIGINT, SIGTERM, a closed terminal and the system's quit request all
// save the sound, dismiss every menu and dialog while what they point at is alive, then quit, so no
// dialog is left to be deleted after the device manager it listens to. Between quits the sound is
// kept as it changes, for the sessions that end without one. Built into the program only.

#include "plugin/QueuedXEventPump.h"
#include "plugin/QuitSignals.h"
#include "plugin/SoundChangeWatcher.h"

#include <juce_audio_utils/juce_audio_utils.h>
// Needs the modules above; the framework's standalone window and holder, used as they are.
#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

#include <memory>

namespace wrenfield
{
class WrenfieldStandaloneApp final : public juce::JUCEApplication
{
public:
    WrenfieldStandaloneApp();

    const juce::String getApplicationName() override;
    const juce::String getApplicationVersion() override;
    bool moreThanOneInstanceAllowed() override { return true; }
    void anotherInstanceStarted (const juce::String&) override {}

    void initialise (const juce::String& commandLine) override;
    void shutdown() override;

    // The one way out, whoever asks.
    void systemRequestedQuit() override;

private:
    juce::ApplicationProperties appProperties;
    std::unique_ptr<QuitSignals> quitSignals;
    std::unique_ptr<QueuedXEventPump> queuedXEventPump;
    std::unique_ptr<juce::StandaloneFilterWindow> mainWindow;
    std::unique_ptr<SoundChangeWatcher> soundChangeWatcher;
    bool quitting = false;
};
} // namespace wrenfield
