#pragma once

// What the header tests share: preset files on the rig's root, waiting for the scanner, and the
// boxes and menus the modal manager holds.

#include "library/PresetCodec.h"
#include "tests/support/EditorRig.h"

#include <functional>
#include <vector>

namespace test
{
test::EditorRig::Options desktopOptions();

// A preset file at a path below the rig's root, holding the default sound with this cutoff.
juce::File writePresetFile (EditorRig& rig, const juce::String& relativePath, const juce::String& name,
                            const juce::String& author, float filterCutoffHz);

// The file read back through the codec; fails the test when it does not parse.
wrenfield::PresetFileData readPresetFile (EditorRig& rig, const juce::File& file);

// Every file below root/User, as paths relative to User with "/", sorted.
juce::StringArray userFiles (EditorRig& rig);

// Asks for a rescan and waits until a published catalogue satisfies the condition.
using CatalogCondition = std::function<bool (const wrenfield::PresetCatalog&)>;
wrenfield::PresetCatalog rescanUntil (EditorRig& rig, const CatalogCondition& done);
wrenfield::PresetCatalog waitForCatalog (EditorRig& rig, const CatalogCondition& done);
bool catalogHas (const wrenfield::PresetCatalog& catalog, const juce::String& presetId);

// Waits until no scan has published for a while, so a test can rely on the generation staying.
void waitForScansToSettle (EditorRig& rig);

// Modal components, front first.
std::vector<juce::Component*> modalComponents();
juce::AlertWindow* frontAlert();
// A desktop window that is neither an alert box nor the given editor: an open popup menu.
juce::Component* findPopupMenuWindow (const juce::Component* editor);

juce::TextButton* findButtonWithText (juce::Component& root, const juce::String& text);

// Presses the popup menu item with this text, as a screen reader or the keyboard would.
bool pressMenuItem (juce::Component& menuWindow, const juce::String& text);

// Ends and deletes whatever a failed test left modal, so the next test starts unblocked.
void dismissAllModals();
} // namespace test
