#include "engine/SavedStateMigration.h"

#include "engine/ParameterText.h"

#include <cmath>
#include <limits>
#include <optional>
#include <set>

namespace wrenfield
{
namespace
{
const juce::Identifier idProperty ("id");
const juce::Identifier valueProperty ("value");

// Sections added after the first release; an old state that lacks every parameter of a section
// gets it switched off (or reduced to a single copy), so the project sounds as it did.
enum class Group
{
    none,
    transientAndNoise,
    secondOscillator,
    unison
};

struct CompatibilityRow
{
    const char* id;
    Group group;
    double valueWhenSeen;      // also the value of rows without a group
    double valueWhenNotSeen;
};

constexpr CompatibilityRow compatibilityRows[] = {
    { "transientEnabled", Group::transientAndNoise, 1.0, 0.0 },
    { "transientLevel", Group::transientAndNoise, -18.0, -18.0 },
    { "transientDecay", Group::transientAndNoise, 0.012, 0.012 },
    { "transientTone", Group::transientAndNoise, 0.55, 0.55 },
    { "noiseEnabled", Group::transientAndNoise, 1.0, 0.0 },
    { "noiseLevel", Group::transientAndNoise, -27.0, -27.0 },
    { "noiseDecay", Group::transientAndNoise, 0.12, 0.12 },
    { "noiseTone", Group::transientAndNoise, 0.35, 0.35 },
    { "osc2Enabled", Group::secondOscillator, 1.0, 0.0 },
    { "osc2Level", Group::secondOscillator, -15.0, -15.0 },
    { "osc2Octave", Group::secondOscillator, 0.0, 0.0 },
    { "osc2Semitone", Group::secondOscillator, 0.0, 0.0 },
    { "osc2FineTune", Group::secondOscillator, -7.0, -7.0 },
    { "unisonVoices", Group::unison, 2.0, 1.0 },
    { "unisonDetune", Group::unison, 4.0, 0.0 },
    { "stereoSpread", Group::unison, 0.35, 0.0 },
    { "lfoRate", Group::none, 0.25, 0.25 },
    { "lfoSync", Group::none, 0.0, 0.0 },
    { "lfoSyncDivision", Group::none, 4.0, 4.0 },
    { "lfoWaveform", Group::none, 0.0, 0.0 },
    { "lfoRestartMode", Group::none, 1.0, 1.0 },
    { "lfoFilterAmount", Group::none, 0.0, 0.0 },
    { "lfoPitchAmount", Group::none, 0.0, 0.0 },
    { "lfoSpreadAmount", Group::none, 0.0, 0.0 },
    { "osc1Waveform", Group::none, 0.0, 0.0 },
    { "osc1PulseWidth", Group::none, 0.5, 0.5 },
    { "osc2Waveform", Group::none, 0.0, 0.0 },
    { "osc2PulseWidth", Group::none, 0.5, 0.5 },
    { "chorusBypass", Group::none, 1.0, 1.0 },
    { "chorusRate", Group::none, 0.35, 0.35 },
    { "chorusDepth", Group::none, 0.25, 0.25 },
    { "chorusWidth", Group::none, 0.65, 0.65 },
    { "chorusMix", Group::none, 0.2, 0.2 },
    { "delayBypass", Group::none, 1.0, 1.0 },
    { "delaySync", Group::none, 1.0, 1.0 },
    { "delayTime", Group::none, 0.375, 0.375 },
    { "delaySyncDivision", Group::none, 1.0, 1.0 },
    { "delayFeedback", Group::none, 0.32, 0.32 },
    { "delayTone", Group::none, 6000.0, 6000.0 },
    { "delayMix", Group::none, 0.22, 0.22 },
    { "reverbBypass", Group::none, 1.0, 1.0 },
    { "reverbSize", Group::none, 0.55, 0.55 },
    { "reverbPreDelay", Group::none, 0.018, 0.018 },
    { "reverbDamping", Group::none, 0.55, 0.55 },
    { "reverbMix", Group::none, 0.18, 0.18 },
    { "fxOrder", Group::none, 0.0, 0.0 },
};

struct GroupsSeen
{
    bool transientAndNoise = false;
    bool secondOscillator = false;
    bool unison = false;

    void raiseFor (const juce::String& id) noexcept
    {
        for (const auto& row : compatibilityRows)
        {
            if (id != row.id)
                continue;
            switch (row.group)
            {
                case Group::transientAndNoise: transientAndNoise = true; break;
                case Group::secondOscillator: secondOscillator = true; break;
                case Group::unison: unison = true; break;
                case Group::none: break;
            }
            return;
        }
    }

    bool contains (Group group) const noexcept
    {
        switch (group)
        {
            case Group::transientAndNoise: return transientAndNoise;
            case Group::secondOscillator: return secondOscillator;
            case Group::unison: return unison;
            case Group::none: break;
        }
        return true;
    }
};

// A number, or plain numeric text as the host's XML carries it. Texts that the framework would
// silently read as 0 (words, "1,5", empty) are not numbers.
std::optional<double> readStoredNumber (const juce::var& value)
{
    if (value.isInt() || value.isInt64() || value.isDouble())
        return static_cast<double> (value);

    if (value.isString())
    {
        const auto text = value.toString().trim();
        // A digit that comes too late ("e5", "+-1") reads 0, as the framework reads it.
        if (text.isNotEmpty() && text.containsAnyOf ("0123456789") && text.containsOnly ("+-0123456789.eE"))
            return readLeadingNumber (text).value_or (0.0);
    }
    return std::nullopt;
}

// The parameters hold floats, so a double beyond the float range would arrive as infinity.
bool isUsableNumber (const std::optional<double>& number) noexcept
{
    return number.has_value() && std::isfinite (*number)
        && std::abs (*number) <= static_cast<double> (std::numeric_limits<float>::max());
}

// An attack outside 1 ms..2 s clicks or stalls the note, so old and damaged states are brought back
// into that range; anything unreadable gets the attack's default.
double repairedAttackSeconds (const juce::var& value, float fallbackSeconds) noexcept
{
    const auto number = readStoredNumber (value);
    if (! number.has_value() || ! std::isfinite (*number))
        return fallbackSeconds;
    return static_cast<double> (static_cast<float> (juce::jlimit (0.001, 2.0, *number)));
}

std::optional<float> attackFallbackFor (const juce::String& id) noexcept
{
    if (id == "ampAttack")
        return 0.003f;
    if (id == "filterAttack")
        return 0.002f;
    return std::nullopt;
}
} // namespace

juce::ValueTree migrateSavedState (const juce::ValueTree& current, const juce::ValueTree& loaded)
{
    if (! current.isValid() || ! loaded.isValid() || ! loaded.hasType (current.getType()))
        return {};

    auto result = current.createCopy();
    result.copyPropertiesFrom (loaded, nullptr);

    GroupsSeen seen;
    std::set<juce::String> loadedIds;

    for (const auto& child : loaded)
    {
        if (! child.hasProperty (idProperty))
            continue;

        const auto id = child.getProperty (idProperty).toString();
        seen.raiseFor (id);
        loadedIds.insert (id);

        auto target = result.getChildWithProperty (idProperty, child.getProperty (idProperty));
        if (! target.isValid())
            continue;

        target.copyPropertiesFrom (child, nullptr);
        if (! child.hasProperty (valueProperty))
            continue;

        const auto& storedValue = child.getProperty (valueProperty);
        if (const auto fallback = attackFallbackFor (id))
            target.setProperty (valueProperty, repairedAttackSeconds (storedValue, *fallback), nullptr);
        else if (const auto number = readStoredNumber (storedValue); isUsableNumber (number))
            target.setProperty (valueProperty, *number, nullptr);   // the parameter state never parses stored text
        else
            target.removeProperty (valueProperty, nullptr);   // a corrupt project must not spread NaN
    }

    for (const auto& row : compatibilityRows)
    {
        if (loadedIds.count (row.id) != 0)
            continue;

        auto target = result.getChildWithProperty (idProperty, juce::String (row.id));
        if (target.isValid())
            target.setProperty (valueProperty, seen.contains (row.group) ? row.valueWhenSeen : row.valueWhenNotSeen,
                                nullptr);
    }

    return result;
}
} // namespace wrenfield
