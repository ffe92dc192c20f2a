/*
 * Keeps three interface flags in memory under a per-instance lock, and rewrites them all to an XML
 * file after every setter. The constructor reads the file once and keeps the defaults for a
 * missing file, an unparsable file, a different root tag, or any missing attribute. save writes a
 * temporary file beside the target and replaces the target only after a complete write. It does
 * this under a lock shared by all instances.
 */
#include "editor/WrenfieldGuiPreferences.h"

namespace wrenfield::gui
{
namespace
{
constexpr const char* rootTag = "WrenfieldGuiPreferences";

// Every instance's writes of every file go through this one lock, so two instances made for the
// same file never interleave their temporary files and replacements.
juce::CriticalSection& getSaveLock()
{
    // A function-local static, created on first use and shared by every instance.
    static juce::CriticalSection saveLock;
    return saveLock;
}
} // namespace

WrenfieldGuiPreferences::WrenfieldGuiPreferences (juce::File preferencesFile) : file (std::move (preferencesFile))
{
    const juce::ScopedLock sl (lock);
    hoverHelp = true;
    welcomeEnabled = true;
    welcomeSeen = false;

    if (! file.existsAsFile())
        return;
    const auto xml = juce::parseXML (file);
    // A file that parses but has another root tag is ignored whole, not read in part.
    if (xml == nullptr || ! xml->hasTagName (rootTag))
        return;
    hoverHelp = xml->getBoolAttribute ("hoverHelp", true);
    welcomeEnabled = xml->getBoolAttribute ("welcomeEnabled", true);
    welcomeSeen = xml->getBoolAttribute ("welcomeSeen", false);
}

std::shared_ptr<WrenfieldGuiPreferences> WrenfieldGuiPreferences::getShared()
{
    // Created on first call and kept for the life of the process; later calls return the same
    // instance.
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
    // Example: enabled but already seen gives false, until requestWelcome or setWelcomeEnabled
    // (true) clears the seen flag.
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
    // Re-enabling also clears the seen flag, so the welcome shows again. Disabling leaves the seen
    // flag as it was.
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

void WrenfieldGuiPreferences::save()
{
    juce::XmlElement element (rootTag);
    // The constructor does not read format back.
    element.setAttribute ("format", 1);
    // Written as 1 or 0, which getBoolAttribute reads back as true or false.
    element.setAttribute ("hoverHelp", hoverHelp ? 1 : 0);
    element.setAttribute ("welcomeEnabled", welcomeEnabled ? 1 : 0);
    element.setAttribute ("welcomeSeen", welcomeSeen ? 1 : 0);

    // The lock order is always the instance lock first, then this one.
    const juce::ScopedLock saving (getSaveLock());
    // Creates the folders on the first save. If that fails, the stream below does not open and
    // nothing is written.
    file.getParentDirectory().createDirectory();

    // The old file stays whole until the new one is complete; a failed write leaves no trace.
    const juce::TemporaryFile temporary (file);
    bool written = false;
    {
        juce::FileOutputStream out (temporary.getFile());
        if (out.openedOk())
        {
            element.writeTo (out, {});
            out.flush();
            written = out.getStatus().wasOk();
        }
    }
    // The target is replaced only after the whole document was written and flushed without error.
    // Otherwise the temporary file is deleted when it leaves scope.
    if (written)
        temporary.overwriteTargetFileWithTemporary();
}
} // namespace wrenfield::gui
