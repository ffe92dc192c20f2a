#include "tests/support/EditorRig.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

namespace juce
{
// The Linux message loop's own step; declared here because the framework keeps it internal.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace test
{
void pumpMessages (int milliseconds)
{
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) juce::jmax (0, milliseconds);
    for (;;)
    {
        while (juce::dispatchNextMessageOnSystemQueue (true))
        {
        }
        if (juce::Time::getMillisecondCounter() >= deadline)
            return;
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }
}

juce::Component* findComponentById (juce::Component& root, const juce::String& id)
{
    if (root.getComponentID() == id)
        return &root;
    for (auto* child : root.getChildren())
        if (auto* found = findComponentById (*child, id))
            return found;
    return nullptr;
}

juce::Image snapshotOf (juce::Component& component)
{
    return component.createComponentSnapshot (component.getLocalBounds(), true, 1.0f);
}

EditorRig::EditorRig() : EditorRig (Options {}) {}

EditorRig::EditorRig (Options rigOptions) : options (rigOptions)
{
    presetRoot = home.getFolder().getChildFile ("Presets");
    preferencesFile = home.getFolder().getChildFile ("prefs").getChildFile ("GUI.properties");
    if (options.welcomeSeen)
        TemporaryHome::writeFile (preferencesFile,
                                  "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<WrenfieldGuiPreferences format=\"1\" "
                                  "hoverHelp=\"1\" welcomeEnabled=\"1\" welcomeSeen=\"1\"/>\r\n");
    preferences = std::make_shared<wrenfield::gui::WrenfieldGuiPreferences> (preferencesFile);

    if (options.standalone)
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Standalone);
    processor = std::make_unique<WrenfieldAudioProcessor> (presetRoot, options.presetFileAccess);
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    processor->prepareToPlay (44100.0, 512);

    openEditor();
}

EditorRig::~EditorRig()
{
    closeEditor();
    processor.reset();
    pumpMessages();
}

void EditorRig::openEditor()
{
    editor = std::make_unique<WrenfieldAudioProcessorEditor> (*processor, preferences, options.keyboardListener);
    if (options.onDesktop)
    {
        editor->addToDesktop (juce::ComponentPeer::windowIsTemporary);
        editor->setVisible (true);
        editor->toFront (true);
    }
    pumpMessages();
}

void EditorRig::closeEditor()
{
    editor.reset();
    pumpMessages();
}

juce::Component& EditorRig::find (const juce::String& id)
{
    auto* found = editor != nullptr ? findComponentById (*editor, id) : nullptr;
    if (found == nullptr)
        throw std::runtime_error ("no component with id " + id.toStdString());
    return *found;
}

void EditorRig::tick()
{
    editor->timerCallback();
}
} // namespace test
