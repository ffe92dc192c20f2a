#include "plugin/WrenfieldStandaloneApp.h"

#include "plugin/ModalDismissal.h"

#include <utility>

namespace wrenfield
{
namespace
{
// The framework's window quits straight from its close button, with whatever is open left alive;
// this one asks the application, like every other way out.
class WrenfieldStandaloneWindow final : public juce::StandaloneFilterWindow
{
public:
    using juce::StandaloneFilterWindow::StandaloneFilterWindow;

    void closeButtonPressed() override
    {
        if (auto* application = juce::JUCEApplicationBase::getInstance())
            application->systemRequestedQuit();
    }
};
} // namespace

WrenfieldStandaloneApp::WrenfieldStandaloneApp()
{
    // The framework's default application's settings, so that a file either one wrote loads into
    // the other: ~/.config/Wrenfield.settings.
    juce::PropertiesFile::Options options;
    options.applicationName = getApplicationName();
    options.filenameSuffix = ".settings";
    options.osxLibrarySubFolder = "Application Support";
    options.folderName = "~/.config";
    appProperties.setStorageParameters (options);
}

const juce::String WrenfieldStandaloneApp::getApplicationName() { return juce::CharPointer_UTF8 (JucePlugin_Name); }

const juce::String WrenfieldStandaloneApp::getApplicationVersion() { return JucePlugin_VersionString; }

void WrenfieldStandaloneApp::initialise (const juce::String&)
{
    // First, so that a signal during start-up is a request like any other, not the framework's
    // own Ctrl+C, which quits without saving the sound.
    quitSignals = std::make_unique<QuitSignals> ([this] { systemRequestedQuit(); });
    queuedXEventPump = std::make_unique<QueuedXEventPump>();

    mainWindow = std::make_unique<WrenfieldStandaloneWindow> (
        getApplicationName(),
        juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId),
        appProperties.getUserSettings(), false);
    mainWindow->setVisible (true);

    // A changed sound goes into the settings, whose own delayed save writes the file a few seconds
    // after the last change, through a temporary file and a rename: a kill or a lost display then
    // finds the sound of a few seconds before, and nothing is written at rest.
    auto& holder = *mainWindow->pluginHolder;
    soundChangeWatcher = std::make_unique<SoundChangeWatcher> ([&holder] { return holder.processor.get(); },
                                                               [&holder] { holder.savePluginState(); });
}

void WrenfieldStandaloneApp::shutdown()
{
    // The window's holder saves the device settings and the window's place as it goes. Signals
    // stay requests (which find the quit under way) until everything is on disk; after that there
    // is nothing left for one to do, and they are ignored to the end.
    soundChangeWatcher = nullptr;
    queuedXEventPump = nullptr;
    mainWindow = nullptr;
    appProperties.saveIfNeeded();
    if (quitSignals != nullptr)
        quitSignals->ignoreFromNowOn();
    quitSignals = nullptr;
}

void WrenfieldStandaloneApp::systemRequestedQuit()
{
    // A second request (another signal, another close) finds the first under way, which ends in
    // well under a second; it neither restarts nor hurries it.
    if (std::exchange (quitting, true))
        return;

    if (mainWindow != nullptr)
    {
        auto& holder = *mainWindow->pluginHolder;
        holder.savePluginState();
        // The state file chooser goes while the holder it writes into lives: the framework's own
        // dialog with it, or the desktop's (zenity, kdialog), whose process it ends.
        holder.stateFileChooser = nullptr;
    }
    dismissModalComponentsThen ([] { quit(); });
}
} // namespace wrenfield

juce::JUCEApplicationBase* juce_CreateApplication();
juce::JUCEApplicationBase* juce_CreateApplication() { return new wrenfield::WrenfieldStandaloneApp(); }
