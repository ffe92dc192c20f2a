/*
 * Parses the plain-text factory design table into a FactoryDesign. readRecords turns lines into
 * records: a line starting in its first column opens an archetype or a preset with its key and
 * intent, and indented lines add id=value settings to the last record. parseFactoryDesign then
 * walks the records in order. An archetype starts from the parameters' defaults and becomes its
 * category's base; a preset copies its category's archetype, which must come earlier, and applies
 * its own settings. Any error stops the parse with a message naming the line.
 */
#include "resources/tools/FactoryDesign.h"

#include "library/FactoryLibrary.h"

#include <cmath>
#include <map>
#include <set>

namespace wrenfield
{
namespace
{
constexpr double gridTolerance = 1e-6;

struct Record
{
    bool isArchetype = false;
    juce::String key;      // category id or preset name
    juce::String intent;
    int line = 0;
    std::vector<std::pair<juce::String, int>> settings;   // "id=value" with its line
};

// Choice texts compare without spaces or case, so "Low Pass" matches "lowpass".
juce::String squeezed (const juce::String& text)
{
    return text.removeCharacters (" ").toLowerCase();
}

bool parseNumber (const juce::String& text, double& value)
{
    // Only digits, signs, points and e or E, with at least one digit, reach the conversion, so
    // "-", "e" or "abc" fail; a non-finite result fails too.
    if (text.isEmpty() || ! text.containsOnly ("0123456789.-+eE") || ! text.containsAnyOf ("0123456789"))
        return false;
    value = text.getDoubleValue();
    return std::isfinite (value);
}

// The plain value a table entry stands for; switches read on/off, choices their text without spaces.
bool parseSetting (const juce::AudioProcessorValueTreeState& state, const juce::String& id, const juce::String& text,
                   float& value, juce::String& error)
{
    // Rejected both when the id is not in the list and when the state lacks it.
    const int index = findParameterIndex (id);
    auto* parameter = index >= 0 ? state.getParameter (id) : nullptr;
    if (parameter == nullptr)
    {
        error = "unknown parameter " + id;
        return false;
    }
    if (index == (int) toIndex (ParameterIndex::outputGain))
    {
        error = "outputGain is set by the levelling, not by the table";
        return false;
    }

    const auto& spec = parameterSpecs[(std::size_t) index];
    double number = 0.0;
    switch (spec.kind)
    {
        // Exactly on or off, in lower case.
        case ParameterKind::toggle:
            if (text != "on" && text != "off")
            {
                error = id + " takes on or off";
                return false;
            }
            value = text == "on" ? 1.0f : 0.0f;
            return true;

        case ParameterKind::choice:
        {
            const auto choices = getChoiceTexts ((ParameterIndex) index);
            // The value is the choice's position; the first squeezed match wins.
            for (int i = 0; i < choices.size(); ++i)
            {
                if (squeezed (choices[i]) == squeezed (text))
                {
                    value = (float) i;
                    return true;
                }
            }
            error = id + " has no choice " + text + " (choices: " + choices.joinIntoString (", ") + ")";
            return false;
        }

        // Numbers fall through to the parsing and grid checks below.
        case ParameterKind::integer:
        case ParameterKind::floating:
            break;
    }

    if (! parseNumber (text, number))
    {
        error = id + "=" + text + " is not a number";
        return false;
    }

    const auto& range = parameter->getNormalisableRange();
    value = (float) number;
    // The range is checked in plain units, before any snapping.
    if (value < range.start || value > range.end)
    {
        error = id + "=" + text + " lies outside " + juce::String (range.start) + ".." + juce::String (range.end);
        return false;
    }

    // The parameter snaps to its step when it normalises, so compare the value it would hold.
    const float held = parameter->convertFrom0to1 (parameter->convertTo0to1 (value));
    // The tolerance is relative, 1e-6 times the larger of 1 and the value. On a range stepping by
    // 0.1, 0.25 would be held 0.05 away and fails, while 0.3 passes.
    if (std::abs ((double) held - number) > gridTolerance * std::max (1.0, std::abs (number)))
    {
        error = id + "=" + text + " is off the parameter's grid (it would become " + juce::String (held) + ")";
        return false;
    }
    // The snapped value is kept, so the table's rounding does not reach the preset.
    value = held;
    return true;
}

// A name is a category's namePrefix, "_" and exactly three digits; a name without "_", with two or
// four digits, or with an unknown prefix gives -1.
int categoryOfPresetName (const juce::String& name)
{
    const auto prefix = name.upToFirstOccurrenceOf ("_", false, false);
    const auto number = name.fromFirstOccurrenceOf ("_", false, false);
    if (number.length() != 3 || ! number.containsOnly ("0123456789"))
        return -1;
    for (int i = 0; i < numFactoryCategories; ++i)
        if (prefix == factoryCategories[(std::size_t) i].namePrefix)
            return i;
    return -1;
}

bool applySettings (const juce::AudioProcessorValueTreeState& state, const Record& record, ParameterValues& values,
                    int& changed, juce::String& error)
{
    // Ids already seen in this record, so setting one twice fails.
    std::set<juce::String> seen;
    for (const auto& [setting, line] : record.settings)
    {
        const auto id = setting.upToFirstOccurrenceOf ("=", false, false);
        const auto text = setting.fromFirstOccurrenceOf ("=", false, false);
        juce::String reason;
        float value = 0.0f;
        // A token without "=" or a repeated id sets its own reason; otherwise parseSetting fills
        // reason on failure.
        if (! setting.containsChar ('=') || ! seen.insert (id).second)
            reason = setting.containsChar ('=') ? id + " is set twice" : "expected parameterId=value, not " + setting;
        else
            parseSetting (state, id, text, value, reason);

        if (reason.isNotEmpty())
        {
            error = "line " + juce::String (line) + " (" + record.key + "): " + reason;
            return false;
        }
        // Reached only with an empty reason, so the index is valid; changed counts the settings
        // written, even one equal to the archetype's value.
        values[(std::size_t) findParameterIndex (id)] = value;
        ++changed;
    }
    return true;
}

bool readRecords (const juce::String& text, std::vector<Record>& records, juce::String& error)
{
    const auto lines = juce::StringArray::fromLines (text);
    for (int i = 0; i < lines.size(); ++i)
    {
        const auto& line = lines[i];
        const auto trimmed = line.trim();
        if (trimmed.isEmpty() || trimmed.startsWithChar ('#'))
            continue;

        // Only record headers may start in column one; anything indented is settings.
        if (! juce::CharacterFunctions::isWhitespace (line[0]))
        {
            const auto kind = trimmed.upToFirstOccurrenceOf (" ", false, false);
            const auto rest = trimmed.fromFirstOccurrenceOf (" ", false, false).trim();
            if (kind != "archetype" && kind != "preset")
            {
                error = "line " + juce::String (i + 1) + ": a record starts with archetype or preset";
                return false;
            }
            Record record;
            record.isArchetype = kind == "archetype";
            record.key = rest.upToFirstOccurrenceOf (" ", false, false);
            record.intent = rest.fromFirstOccurrenceOf (" ", false, false).trim();
            record.line = i + 1;
            if (record.key.isEmpty() || record.intent.isEmpty())
            {
                error = "line " + juce::String (i + 1) + ": a record needs a name and a line of intent";
                return false;
            }
            records.push_back (record);
            continue;
        }

        if (records.empty())
        {
            error = "line " + juce::String (i + 1) + ": settings before the first record";
            return false;
        }
        juce::StringArray tokens;
        // Several settings may share a line, split on spaces and tabs, and each keeps its line
        // number.
        tokens.addTokens (trimmed, " \t", {});
        tokens.removeEmptyStrings();
        for (const auto& token : tokens)
            records.back().settings.emplace_back (token, i + 1);
    }
    return true;
}
} // namespace

bool parseFactoryDesign (const juce::AudioProcessorValueTreeState& state, const juce::String& text,
                         FactoryDesign& design, juce::String& error)
{
    // Cleared first; after an error it holds the presets accepted before it.
    design = {};
    std::vector<Record> records;
    if (! readRecords (text, records, error))
        return false;

    const auto defaults = readDefaultParameterValues (state);
    std::map<int, ParameterValues> archetypes;
    std::set<juce::String> names;

    for (const auto& record : records)
    {
        const auto where = "line " + juce::String (record.line) + ": ";
        if (record.isArchetype)
        {
            // An archetype's key is a category id, and each category takes one archetype.
            const int category = findFactoryCategory (record.key);
            if (category < 0 || archetypes.count (category) != 0)
            {
                error = where + "unknown or repeated archetype " + record.key;
                return false;
            }
            auto values = defaults;
            int changed = 0;
            if (! applySettings (state, record, values, changed, error))
                return false;
            archetypes[category] = values;
            continue;
        }

        PresetDesign preset;
        preset.name = record.key;
        preset.intent = record.intent;
        preset.categoryIndex = categoryOfPresetName (record.key);
        // Preset names must be unique across the table.
        if (preset.categoryIndex < 0 || ! names.insert (record.key).second)
        {
            error = where + "bad or repeated preset name " + record.key;
            return false;
        }
        if (archetypes.count (preset.categoryIndex) == 0)
        {
            error = where + record.key + " comes before its category's archetype";
            return false;
        }
        preset.values = archetypes[preset.categoryIndex];
        if (! applySettings (state, record, preset.values, preset.changedParameters, error))
            return false;
        design.presets.push_back (preset);
    }
    return true;
}
} // namespace wrenfield
