#include "editor/WrenfieldGuiPreferences.h"

namespace wrenfield::gui
{
WrenfieldGuiPreferences::WrenfieldGuiPreferences (juce::File preferencesFile) : file (std::move (preferencesFile)) {}

std::shared_ptr<WrenfieldGuiPreferences> WrenfieldGuiPreferences::getShared()
{
    static std::shared_ptr<WrenfieldGuiPreferences> sharedGuiPreferencesSlot;
    if (sharedGuiPreferencesSlot == nullptr)
        sharedGuiPreferencesSlot = std::make_shared<WrenfieldGuiPreferences> (getDefaultFile());
    return sharedGuiPreferencesSlot;
}

juce::File WrenfieldGuiPreferences::getDefaultFile()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
        .getChildFile ("Orbisant")
        .getChildFile ("Wrenfield")
        .getChildFile ("GUI.properties");
}

WrenfieldGuiPreferences::Snapshot WrenfieldGuiPreferences::getSnapshot() const
{
    const juce::ScopedLock sl (lock);
    return { hoverHelp, welcomeEnabled, welcomeSeen };
}

bool WrenfieldGuiPreferences::shouldShowWelcome() const
{
    const juce::ScopedLock sl (lock);
    return welcomeEnabled && ! welcomeSeen;
}

void WrenfieldGuiPreferences::setHoverHelpEnabled (bool enabled)
{
    const juce::ScopedLock sl (lock);
    hoverHelp = enabled;
    save();
}

void WrenfieldGuiPreferences::setWelcomeEnabled (bool enabled)
{
    const juce::ScopedLock sl (lock);
    welcomeEnabled = enabled;
    if (enabled)
        welcomeSeen = false;
    save();
}

void WrenfieldGuiPreferences::markWelcomeSeen()
{
    const juce::ScopedLock sl (lock);
    welcomeSeen = true;
    save();
}

void WrenfieldGuiPreferences::requestWelcome()
{
    const juce::ScopedLock sl (lock);
    welcomeEnabled = true;
    welcomeSeen = false;
    save();
}

void WrenfieldGuiPreferences::save() {}
} // namespace wrenfield::gui
