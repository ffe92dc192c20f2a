/*
 * Moves parameter values between the parameter state and flat plain-unit arrays in parameter-index
 * order. On the audio thread, ParameterReader::bind resolves each parameter's atomic once; read()
 * then passes every raw value through sanitiseRawValue, and makeSnapshot copies the array byte for
 * byte into the named-field ParameterSnapshot. On the message thread, the free functions look
 * parameters up by parameterIds, write and compare in normalised 0..1 space, and report a missing
 * parameter or non-finite value with false. The static_asserts tie the snapshot's field offsets to
 * the index order so those byte copies line up.
 */
#include "engine/ParameterValues.h"

#include <cmath>
#include <cstddef>
#include <cstring>
#include <type_traits>

namespace wrenfield
{
// The memcpy in makeSnapshot and operator[] relies on these two facts: the struct can be copied as
// bytes and is exactly the array's size.
static_assert (std::is_standard_layout_v<ParameterSnapshot> && std::is_trivially_copyable_v<ParameterSnapshot>);
static_assert (sizeof (ParameterSnapshot) == sizeof (ParameterValues));
// These spot checks cover the first field of several sections. A field added to or moved within
// the struct without the same change to ParameterIndex shifts these offsets and fails the build.
static_assert (offsetof (ParameterSnapshot, filterEnabled) == sizeof (float) * toIndex (ParameterIndex::filterEnabled));
static_assert (offsetof (ParameterSnapshot, osc2Enabled) == sizeof (float) * toIndex (ParameterIndex::osc2Enabled));
static_assert (offsetof (ParameterSnapshot, lfoRate) == sizeof (float) * toIndex (ParameterIndex::lfoRate));
static_assert (offsetof (ParameterSnapshot, chorusBypass) == sizeof (float) * toIndex (ParameterIndex::chorusBypass));
static_assert (offsetof (ParameterSnapshot, fxOrder) == sizeof (float) * toIndex (ParameterIndex::fxOrder));

namespace
{
juce::RangedAudioParameter* findParameter (const juce::AudioProcessorValueTreeState& state, std::size_t index)
{
    // Gives null when the state has no parameter with that id, and every caller checks for that.
    return state.getParameter (parameterIds[index]);
}

float normalised (const juce::RangedAudioParameter& parameter, float plainValue)
{
    // The clamp keeps the result inside 0..1 whatever convertTo0to1 returns, so writes and
    // tolerance comparisons never leave the control's travel.
    return juce::jlimit (0.0f, 1.0f, parameter.convertTo0to1 (plainValue));
}

void setNotifyingHost (juce::RangedAudioParameter& parameter, float normalisedValue)
{
    // The begin and end calls frame the single write as one complete gesture for the host.
    parameter.beginChangeGesture();
    parameter.setValueNotifyingHost (normalisedValue);
    parameter.endChangeGesture();
}
} // namespace

float ParameterSnapshot::operator[] (ParameterIndex index) const noexcept
{
    // Reads the field by copying the whole snapshot into an array and indexing it, which works
    // only because the layouts are identical.
    ParameterValues values;
    std::memcpy (values.data(), this, sizeof (values));
    return values[toIndex (index)];
}

float sanitiseRawValue (const ParameterSpec& spec, const std::atomic<float>* raw) noexcept
{
    // A missing atomic reads as NaN, so it takes the same non-finite branch as a corrupt value.
    const float value = raw != nullptr ? raw->load (std::memory_order_relaxed)
                                       : std::numeric_limits<float>::quiet_NaN();
    const bool bad = ! std::isfinite (value);

    // For example: clampToRange turns 1.7 into the maximum when the range is 0..1. twoState turns
    // 0.7 into 1 and 0.4 into 0. wholeNumber with range 1..8 turns 3.6 into 4 and 9.2 into 8. A
    // non-finite value gives the default, except for section switches, which give 1.
    switch (spec.snapshotRule)
    {
        case SnapshotRule::clampToRange:
            return bad ? spec.defaultValue : juce::jlimit (spec.minimum, spec.maximum, value);
        case SnapshotRule::sectionSwitch:
            return bad ? 1.0f : juce::jlimit (0.0f, 1.0f, value);
        case SnapshotRule::twoState:
            return bad ? spec.defaultValue : (juce::jlimit (0.0f, 1.0f, value) >= 0.5f ? 1.0f : 0.0f);
        case SnapshotRule::wholeNumber:
            return bad ? spec.defaultValue : std::round (juce::jlimit (spec.minimum, spec.maximum, value));
    }
    // Reached only when snapshotRule holds a value outside the listed enumerators.
    return spec.defaultValue;
}

ParameterSnapshot makeSnapshot (const ParameterValues& cleanValues) noexcept
{
    ParameterSnapshot snapshot;
    // Performs no checks; the caller must pass values that are already sanitised.
    std::memcpy (&snapshot, cleanValues.data(), sizeof (snapshot));
    return snapshot;
}

void ParameterReader::bind (const juce::AudioProcessorValueTreeState& state)
{
    // bind must run before read or readRaw. Until then every pointer is null, and read gives each
    // parameter's non-finite fallback.
    for (std::size_t i = 0; i < rawValues.size(); ++i)
        rawValues[i] = state.getRawParameterValue (parameterIds[i]);
}

ParameterSnapshot ParameterReader::read() const noexcept
{
    ParameterValues values;
    for (std::size_t i = 0; i < values.size(); ++i)
        values[i] = sanitiseRawValue (parameterSpecs[i], rawValues[i]);
    return makeSnapshot (values);
}

ParameterValues ParameterReader::readRaw() const noexcept
{
    // Unbound entries stay 0, because they are zero-initialised.
    ParameterValues values {};
    for (std::size_t i = 0; i < values.size(); ++i)
        if (rawValues[i] != nullptr)
            values[i] = rawValues[i]->load();
    return values;
}

ParameterValues readParameterValues (const juce::AudioProcessorValueTreeState& state)
{
    ParameterValues values {};
    for (std::size_t i = 0; i < values.size(); ++i)
        if (const auto* raw = state.getRawParameterValue (parameterIds[i]))
            values[i] = raw->load();
    return values;
}

ParameterValues readDefaultParameterValues (const juce::AudioProcessorValueTreeState& state)
{
    ParameterValues values {};
    for (std::size_t i = 0; i < values.size(); ++i)
        if (const auto* parameter = findParameter (state, i))
            values[i] = parameter->convertFrom0to1 (parameter->getDefaultValue());
    return values;
}

bool canonicalizeParameterValues (const juce::AudioProcessorValueTreeState& state, ParameterValues& values)
{
    // Stops at the first missing parameter or non-finite value. Entries before it are already
    // converted, and later ones are untouched.
    for (std::size_t i = 0; i < values.size(); ++i)
    {
        const auto* parameter = findParameter (state, i);
        if (parameter == nullptr || ! std::isfinite (values[i]))
            return false;
        // The round trip through normalised space leaves the value the parameter itself would
        // hold, for example clamped into its range.
        values[i] = parameter->convertFrom0to1 (normalised (*parameter, values[i]));
    }
    return true;
}

bool applyParameterValues (juce::AudioProcessorValueTreeState& state, const ParameterValues& values)
{
    auto canonical = values;
    // Checks a copy first, so a failure writes nothing and no host notification is sent.
    if (! canonicalizeParameterValues (state, canonical))
        return false;

    for (std::size_t i = 0; i < canonical.size(); ++i)
        if (auto* parameter = findParameter (state, i))
            setNotifyingHost (*parameter, normalised (*parameter, canonical[i]));
    return true;
}

bool parameterValuesMatch (const juce::AudioProcessorValueTreeState& state, const ParameterValues& values,
                           float tolerance)
{
    // A negative tolerance is treated as 0, so only an exact normalised match passes.
    tolerance = std::max (tolerance, 0.0f);

    for (std::size_t i = 0; i < values.size(); ++i)
    {
        const auto* parameter = findParameter (state, i);
        const auto* raw = state.getRawParameterValue (parameterIds[i]);
        if (parameter == nullptr || raw == nullptr || ! std::isfinite (values[i]))
            return false;

        const float current = raw->load();
        if (! std::isfinite (current))
            return false;

        // For example, with a tolerance of 0.01, two values 0.005 of the control's travel apart
        // match.
        if (std::abs (normalised (*parameter, current) - normalised (*parameter, values[i])) > tolerance)
            return false;
    }
    return true;
}

bool setParameterValue (juce::AudioProcessorValueTreeState& state, int index, float plainValue)
{
    // The index is checked before the cast to size_t, so a negative index cannot wrap into a large
    // one.
    if (index < 0 || index >= numParameters || ! std::isfinite (plainValue))
        return false;

    auto* parameter = findParameter (state, (std::size_t) index);
    if (parameter == nullptr)
        return false;

    // A value outside the range is clamped to the nearer end, not rejected.
    setNotifyingHost (*parameter, normalised (*parameter, plainValue));
    return true;
}
} // namespace wrenfield
