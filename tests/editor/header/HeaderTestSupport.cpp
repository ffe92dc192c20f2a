/*
 * Helpers shared by the header tests: they write and read preset files below a rig's preset root,
 * wait for the background catalogue scan, and find and close the alert boxes and menus that JUCE's
 * modal manager holds. The catalogue helpers poll `getPresetCatalog` or
 * `getPresetCatalogGeneration` from the test thread, sleeping between polls. The modal helpers all
 * read the same list from `modalComponents`, with the front component first, and
 * `dismissAllModals` ends menus and alerts and then pumps messages so their callbacks run before
 * the next test.
 */
#include "tests/editor/header/HeaderTestSupport.h"

#include <gtest/gtest.h>

#include <thread>

namespace test
{
namespace
{
// Upper limit for `waitForCatalog`, in milliseconds; past it the wait records a failure instead of
// hanging.
constexpr int scanTimeoutMs = 20000;
} // namespace

EditorRig::Options desktopOptions()
{
    EditorRig::Options options;
    options.onDesktop = true;
    return options;
}

// Builds the preset from the parameter defaults and overwrites only the filter cutoff, so two
// files written here differ only in name, author and cutoff.
juce::File writePresetFile (EditorRig& rig, const juce::String& relativePath, const juce::String& name,
                            const juce::String& author, float filterCutoffHz)
{
    auto& state = rig.getProcessor().getValueTreeState();
    auto values = wrenfield::readDefaultParameterValues (state);
    values[wrenfield::toIndex (wrenfield::ParameterIndex::filterCutoff)] = filterCutoffHz;

    juce::String json, error;
    const bool written = wrenfield::writePresetJson (state, { name, author, "0.13.0", {}, values }, json, error, false);
    // EXPECT rather than ASSERT, because gtest's ASSERT macros compile only in functions that
    // return void; the file is still written when encoding fails.
    EXPECT_TRUE (written) << error;
    const auto file = rig.getPresetRoot().getChildFile (relativePath);
    TemporaryHome::writeFile (file, json);
    return file;
}

wrenfield::PresetFileData readPresetFile (EditorRig& rig, const juce::File& file)
{
    auto& state = rig.getProcessor().getValueTreeState();
    wrenfield::PresetFileData data;
    juce::String error;
    EXPECT_TRUE (wrenfield::parsePresetJson (state, wrenfield::readDefaultParameterValues (state),
                                             file.loadFileAsString(), data, error))
        << file.getFullPathName() << ": " << error;
    return data;
}

juce::StringArray userFiles (EditorRig& rig)
{
    const auto user = rig.getPresetRoot().getChildFile ("User");
    juce::StringArray names;
    // Gives an empty list when User is missing or is not a folder, as in the case that puts a
    // plain file there.
    if (user.isDirectory())
        for (const auto& file : user.findChildFiles (juce::File::findFiles, true, "*"))
            names.add (file.getRelativePathFrom (user).replaceCharacter ('\\', '/'));
    // The sort is case-sensitive, so expected path lists must be given in that same order to
    // compare equal.
    names.sort (false);
    return names;
}

// Polls every 5 ms until the condition holds. On timeout it records a non-fatal failure and
// returns the last catalogue, so the caller's own checks still run and show what was found.
wrenfield::PresetCatalog waitForCatalog (EditorRig& rig, const CatalogCondition& done)
{
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) scanTimeoutMs;
    for (;;)
    {
        auto catalog = rig.getProcessor().getPresetCatalog();
        if (done (catalog))
            return catalog;
        if (juce::Time::getMillisecondCounter() > deadline)
        {
            ADD_FAILURE() << "the catalogue never reached the expected state";
            return catalog;
        }
        std::this_thread::sleep_for (std::chrono::milliseconds (5));
    }
}

// Asks the processor for a fresh scan and then polls, so the condition can be met by the catalogue
// that scan publishes.
wrenfield::PresetCatalog rescanUntil (EditorRig& rig, const CatalogCondition& done)
{
    rig.getProcessor().refreshPresetCatalog();
    return waitForCatalog (rig, done);
}

bool catalogHas (const wrenfield::PresetCatalog& catalog, const juce::String& presetId)
{
    for (const auto& entry : catalog.entries)
        if (entry.id == presetId)
            return true;
    return false;
}

void waitForScansToSettle (EditorRig& rig)
{
    // Any change in the generation restarts the 300 ms quiet window: if it changes at 250 ms, the
    // wait lasts until at least 550 ms.
    auto generation = rig.getProcessor().getPresetCatalogGeneration();
    auto stableSince = juce::Time::getMillisecondCounter();
    while (juce::Time::getMillisecondCounter() - stableSince < 300)
    {
        std::this_thread::sleep_for (std::chrono::milliseconds (10));
        const auto now = rig.getProcessor().getPresetCatalogGeneration();
        if (now != generation)
        {
            generation = now;
            stableSince = juce::Time::getMillisecondCounter();
        }
    }
}

std::vector<juce::Component*> modalComponents()
{
    std::vector<juce::Component*> found;
    auto& manager = *juce::ModalComponentManager::getInstance();
    for (int i = 0; i < manager.getNumModalComponents(); ++i)
        found.push_back (manager.getModalComponent (i));
    return found;
}

// Null when nothing is modal or when the front component is not an alert box, such as an open
// popup menu.
juce::AlertWindow* frontAlert()
{
    const auto modal = modalComponents();
    return modal.empty() ? nullptr : dynamic_cast<juce::AlertWindow*> (modal.front());
}

juce::Component* findPopupMenuWindow (const juce::Component* editor)
{
    // Returns the first match in front-to-back order; the editor itself is skipped because it can
    // appear in the modal list.
    for (auto* component : modalComponents())
        if (component != editor && dynamic_cast<juce::AlertWindow*> (component) == nullptr)
            return component;
    return nullptr;
}

// Depth-first search in child order that returns the first TextButton whose text matches exactly,
// or null.
juce::TextButton* findButtonWithText (juce::Component& root, const juce::String& text)
{
    for (auto* child : root.getChildren())
    {
        auto* button = dynamic_cast<juce::TextButton*> (child);
        if (button != nullptr && button->getButtonText() == text)
            return button;
        if (auto* found = findButtonWithText (*child, text))
            return found;
    }
    return nullptr;
}

// Finds the item through its accessibility handler by role and title, searching child components
// recursively.
bool pressMenuItem (juce::Component& menuWindow, const juce::String& text)
{
    for (auto* child : menuWindow.getChildren())
    {
        auto* handler = child->getAccessibilityHandler();
        if (handler != nullptr && handler->getRole() == juce::AccessibilityRole::menuItem
            && handler->getTitle() == text)
        {
            const bool pressed = handler->getActions().invoke (juce::AccessibilityActionType::press);
            // Pumps messages so the menu's result has been delivered by the time this returns.
            pumpMessages();
            return pressed;
        }
        if (pressMenuItem (*child, text))
            return true;
    }
    return false;
}

void dismissAllModals()
{
    // Menus are closed first; each alert is then ended with result 0, and the final pump lets
    // their callbacks and deletions run.
    juce::PopupMenu::dismissAllActiveMenus();
    for (auto* component : modalComponents())
        if (auto* alert = dynamic_cast<juce::AlertWindow*> (component))
            alert->exitModalState (0);
    pumpMessages();
}
} // namespace test
