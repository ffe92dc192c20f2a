// The processor's preset and randomisation glue: everything the editor asks of the sound library
// goes through here, on the message thread, and reaches the audio thread only as parameter changes
// and the effects rack's reset request.

#include "plugin/WrenfieldAudioProcessor.h"

#include "library/LegacyPresets.h"

#include <cstring>

namespace
{
using namespace wrenfield;

// The share of a control's travel within which two sounds count as the same preset.
constexpr float presetMatchTolerance = 1.0e-5f;

// Legacy preset ids take the form "factory:<index>", for example "factory:3".
const juce::String legacyIdPrefix ("factory:");

juce::String legacyPresetId (int index) { return legacyIdPrefix + juce::String (index); }

LoadedPreset makeLegacyRecord (const juce::String& id, int index, const ParameterValues& values)
{
    LoadedPreset preset;
    preset.info.id = id;
    // The index must lie in 0..numLegacyPresets-1; both callers check it or obtain it from a
    // successful match.
    preset.info.name = legacyFactoryPresets[(std::size_t) index].name;
    preset.info.isCustom = false;
    preset.values = values;
    preset.hasValues = true;
    return preset;
}

// Bit for bit, so a NaN equals itself and any other difference counts.
bool sameBits (const ParameterValues& a, const ParameterValues& b) noexcept
{
    // The values are compared as raw bytes over the whole array. As a result, +0 and -0 differ,
    // while identical NaNs are equal.
    return std::memcmp (a.data(), b.data(), sizeof (ParameterValues)) == 0;
}

bool sameRecord (const LoadedPreset& a, const LoadedPreset& b)
{
    // Every field takes part in the comparison, so any change to the remembered preset invalidates
    // the label memo.
    return a.hasValues == b.hasValues && a.info.isCustom == b.info.isCustom && a.info.isEditable == b.info.isEditable
           && a.info.id == b.info.id && a.info.name == b.info.name && a.info.author == b.info.author
           && a.info.file == b.info.file && sameBits (a.values, b.values);
}
} // namespace

wrenfield::LoadedPreset WrenfieldAudioProcessor::makeLoadedPresetFromFactoryEntry (const FactoryPresetEntry& entry) const
{
    LoadedPreset preset;
    preset.info.id = entry.id;
    preset.info.name = entry.name;
    preset.info.author = entry.author;
    preset.info.isCustom = false;
    preset.values = entry.values;
    preset.hasValues = true;
    return preset;
}

void WrenfieldAudioProcessor::setCurrentPresetFromEntry (const PresetCatalogEntry& entry)
{
    currentPreset.info.id = entry.id;
    currentPreset.info.name = entry.name;
    currentPreset.info.author = entry.author;
    currentPreset.info.file = entry.file;
    currentPreset.info.isCustom = false;
    currentPreset.info.isEditable = entry.editable;
    currentPreset.values = entry.values;
    currentPreset.hasValues = true;
}

wrenfield::LoadedPreset WrenfieldAudioProcessor::getCurrentLoadedPreset() const
{
    // The raw values are read before the search and again after it. The memo answers only if both
    // those values and the remembered preset are unchanged.
    const auto rawBefore = parameterReader.readRaw();
    if (presetLabelMemo.has_value() && sameBits (presetLabelMemo->rawValues, rawBefore)
        && sameRecord (presetLabelMemo->remembered, currentPreset))
        return presetLabelMemo->found;

    auto found = findCurrentLoadedPreset();

    // Automation that moved a value during the search leaves nothing to remember: the next request
    // searches again.
    if (sameBits (parameterReader.readRaw(), rawBefore))
        presetLabelMemo = PresetLabelMemo { rawBefore, currentPreset, found };
    else
        presetLabelMemo.reset();
    return found;
}

// The label is found by matching: the remembered preset first, then the factory presets in library
// order, then the legacy presets.
wrenfield::LoadedPreset WrenfieldAudioProcessor::findCurrentLoadedPreset() const
{
    // The remembered preset wins, so a user preset whose values equal a factory preset keeps its
    // own name.
    if (currentPreset.hasValues && parameterValuesMatch (valueTreeState, currentPreset.values, presetMatchTolerance))
        return currentPreset;

    for (const auto& entry : factoryLibrary.entries)
        if (parameterValuesMatch (valueTreeState, entry.values, presetMatchTolerance))
            return makeLoadedPresetFromFactoryEntry (entry);

    // The legacy record takes its values from the live parameters, which matched within tolerance,
    // not from the legacy table.
    if (const int legacyIndex = findMatchingLegacyPreset (valueTreeState); legacyIndex >= 0)
        return makeLegacyRecord (legacyPresetId (legacyIndex), legacyIndex, readParameterValues (valueTreeState));

    // A default LoadedPreset is Custom: empty id, the name "Custom", and no values.
    return {};
}

wrenfield::PresetInfo WrenfieldAudioProcessor::getCurrentPresetInfo() const { return getCurrentLoadedPreset().info; }

void WrenfieldAudioProcessor::markSoundAsCustom()
{
    // Callers set currentPreset only after this call. Setting it before the call would have it
    // wiped here.
    currentPreset = {};
    presetBeforeRandomization = {};
    randomizer.clearUndo();
    effectsRack.requestReset();
}

bool WrenfieldAudioProcessor::loadPresetById (const juce::String& presetId, juce::String& error)
{
    for (const auto& entry : factoryLibrary.entries)
    {
        if (entry.id != presetId)
            continue;
        // If applying the values fails, currentPreset, the undo record and the rack are left as
        // they were.
        if (! applyParameterValues (valueTreeState, entry.values))
        {
            error = "Factory parameters could not be applied.";
            return false;
        }
        markSoundAsCustom();
        currentPreset = makeLoadedPresetFromFactoryEntry (entry);
        return true;
    }

    if (presetId.startsWith (legacyIdPrefix))
    {
        // "factory:7" parses to 7. "factory:07" also parses to 7 but differs from "factory:7", so
        // it is rejected. "factory:x" parses to 0 and is rejected the same way.
        const int index = presetId.fromFirstOccurrenceOf (":", false, false).getIntValue();
        if (index < 0 || index >= numLegacyPresets || presetId != legacyPresetId (index))
        {
            error = "Factory preset is not available.";
            return false;
        }
        applyLegacyPreset (valueTreeState, index);
        markSoundAsCustom();
        currentPreset = makeLegacyRecord (presetId, index, readParameterValues (valueTreeState));
        return true;
    }

    const auto catalog = presetManager.getCatalogSnapshot();
    for (const auto& entry : catalog.entries)
    {
        if (entry.id != presetId)
            continue;

        PresetFileData file;
        if (! presetManager.loadEntry (entry, file, error))
            return false;
        if (! applyParameterValues (valueTreeState, file.values))
        {
            error = "Preset parameters could not be applied.";
            return false;
        }
        markSoundAsCustom();
        auto loaded = entry;
        loaded.values = file.values;
        setCurrentPresetFromEntry (loaded);
        return true;
    }

    error = "Preset is no longer present in the catalog.";
    return false;
}

bool WrenfieldAudioProcessor::stepPreset (int direction, juce::String& error)
{
    if (direction == 0)
        return false;

    juce::StringArray ids;
    // The step order is legacy presets (in legacy mode, or when the factory library is empty) or
    // factory presets, followed by the user catalogue in its published order.
    if (factoryLibrary.legacyMode || factoryLibrary.entries.empty())
    {
        for (int i = 0; i < numLegacyPresets; ++i)
            ids.add (legacyPresetId (i));
    }
    else
    {
        for (const auto& entry : factoryLibrary.entries)
            ids.add (entry.id);
    }
    for (const auto& entry : presetManager.getCatalogSnapshot().entries)
        ids.add (entry.id);

    const int count = ids.size();
    if (count == 0)
        return false;

    const auto info = getCurrentPresetInfo();
    // A Custom sound, or an id missing from the list, has no position. Stepping backward then goes
    // to the last entry and stepping forward to the first.
    const int position = info.isCustom ? -1 : ids.indexOf (info.id);

    int target = direction < 0 ? count - 1 : 0;
    // Only the sign of direction counts, and stepping wraps around. With 5 ids at position 0,
    // going back gives (5+0-1)%5 = 4; at position 4, going forward gives 0.
    if (position >= 0)
        target = direction < 0 ? (count + position - 1) % count : (position + 1) % count;

    return loadPresetById (ids[target], error);
}

int WrenfieldAudioProcessor::saveUserPreset (const juce::String& name, const juce::String& author,
                                             bool overwriteExisting, bool overwriteCurrent, juce::String& error)
{
    juce::File target;
    if (overwriteCurrent)
    {
        const auto info = getCurrentPresetInfo();
        // Overwriting requires the matched label to be an editable user preset with a file;
        // otherwise the result is code 3.
        if (! info.isEditable || info.file == juce::File())
        {
            error = "The current sound is not an editable User preset.";
            return 3;
        }
        target = info.file;
    }

    PresetCatalogEntry saved;
    const int result = presetManager.saveUserPreset (valueTreeState, name, author, {}, overwriteExisting, saved, error,
                                                     target);
    // After a save, the label follows the saved entry, so it no longer shows Custom.
    if (result == 0)
        setCurrentPresetFromEntry (saved);
    return result;
}

bool WrenfieldAudioProcessor::deleteCurrentUserPreset (juce::String& error)
{
    const auto info = getCurrentPresetInfo();
    if (! info.isEditable || info.file == juce::File())
    {
        error = "The current preset is not editable.";
        return false;
    }

    if (! presetManager.deleteUserPreset (info.file, error))
        return false;

    // After a delete, only the remembered preset is forgotten; the label may still match a factory
    // preset.
    currentPreset = {};
    return true;
}

void WrenfieldAudioProcessor::refreshPresetCatalog()
{
    // Without file access, no scan is ever requested.
    if (presetFileAccessEnabled)
        presetManager.requestScan();
}

void WrenfieldAudioProcessor::ensurePresetScanStarted()
{
    if (! presetFileAccessEnabled || presetScanStarted)
        return;
    // The flag is set before the request, so later calls from the constructor or editor do
    // nothing.
    presetScanStarted = true;
    presetManager.requestScan();
}

bool WrenfieldAudioProcessor::openPresetFolder (juce::String& error)
{
    // When file access is disabled, this returns false without writing any error text.
    return presetFileAccessEnabled && presetManager.openPresetFolder (error);
}

wrenfield::PresetCatalog WrenfieldAudioProcessor::getPresetCatalog() const { return presetManager.getCatalogSnapshot(); }

bool WrenfieldAudioProcessor::recordRandomization (bool changed, LoadedPreset taken)
{
    // The pre-randomisation identity is replaced only when the randomiser changed something.
    if (changed)
        presetBeforeRandomization = std::move (taken);
    return changed;
}

bool WrenfieldAudioProcessor::randomizeAll()
{
    // The label is taken before randomising, so it describes the sound that undo brings back.
    auto taken = getCurrentLoadedPreset();
    return recordRandomization (randomizer.randomizeAll(), std::move (taken));
}

bool WrenfieldAudioProcessor::randomizeModule (RandomizationModule module)
{
    auto taken = getCurrentLoadedPreset();
    return recordRandomization (randomizer.randomizeModule (module), std::move (taken));
}

bool WrenfieldAudioProcessor::undoRandomization()
{
    if (! randomizer.undo())
        return false;

    // The earlier identity is restored only if the undone values match it again; otherwise the
    // sound stays Custom.
    const bool identityStillFits = presetBeforeRandomization.hasValues
                                && parameterValuesMatch (valueTreeState, presetBeforeRandomization.values,
                                                         presetMatchTolerance);
    currentPreset = identityStillFits ? presetBeforeRandomization : LoadedPreset {};
    presetBeforeRandomization = {};
    return true;
}

void WrenfieldAudioProcessor::toggleRandomizationLock (RandomizationModule module)
{
    // Module values outside the known range are ignored.
    if (static_cast<int> (module) < numRandomizationModules)
        randomizer.toggleLock (module);
}
