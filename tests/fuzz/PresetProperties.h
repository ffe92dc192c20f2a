#pragma once

// Properties that every preset value set accepted from outside must have, whichever door it came
// in by: a preset file, a pack or the factory catalogue.

#include "engine/ParameterLayout.h"
#include "engine/ParameterValues.h"
#include "tests/fuzz/FuzzSupport.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>
#include <cstddef>

namespace fuzz
{
// One more canonicalisation may move a value by a rounding step of the range's conversion, no more.
constexpr float canonicalTolerance = 1.0e-6f;

// Each value is finite, inside its parameter's range and already what canonicalisation makes of it.
inline void requireCanonicalValues (const juce::AudioProcessorValueTreeState& state,
                                    const wrenfield::ParameterValues& values)
{
    auto again = values;
    require (wrenfield::canonicalizeParameterValues (state, again), "accepted values canonicalise");

    for (std::size_t i = 0; i < values.size(); ++i)
    {
        const auto& spec = wrenfield::parameterSpecs[i];
        require (std::isfinite (values[i]), "an accepted value is finite");
        require (values[i] >= spec.minimum && values[i] <= spec.maximum, "an accepted value lies in its range");

        const auto* parameter = state.getParameter (wrenfield::parameterIds[i]);
        require (std::abs (parameter->convertTo0to1 (values[i]) - parameter->convertTo0to1 (again[i]))
                     <= canonicalTolerance,
                 "an accepted value is canonical");
    }
}

inline bool sameValues (const juce::AudioProcessorValueTreeState& state, const wrenfield::ParameterValues& a,
                        const wrenfield::ParameterValues& b)
{
    for (std::size_t i = 0; i < a.size(); ++i)
    {
        const auto* parameter = state.getParameter (wrenfield::parameterIds[i]);
        if (std::abs (parameter->convertTo0to1 (a[i]) - parameter->convertTo0to1 (b[i])) > canonicalTolerance)
            return false;
    }
    return true;
}

// A trimmed text of at most 80 code points, not empty unless allowed: the rule for names, authors,
// writer versions and pack names read from files.
inline bool isTrimmedLabel (const juce::String& text, bool allowEmpty)
{
    return text == text.trim() && text.length() <= 80 && (allowEmpty || text.isNotEmpty());
}
} // namespace fuzz
