// Typed parameter text comes from the user through the host or the editor. The first input byte
// picks a parameter (or an id that names none), the rest is the text. Parsing must give a finite
// number, and the host's text-to-value path must land inside the parameter's range.

#include "engine/ParameterLayout.h"
#include "engine/ParameterText.h"
#include "plugin/WrenfieldAudioProcessor.h"
#include "tests/fuzz/FuzzSupport.h"

#include <cmath>
#include <cstddef>
#include <cstdint>

namespace
{
using namespace wrenfield;

// The parameter objects exactly as a host sees them; built once, only read, kept until exit.
WrenfieldAudioProcessor* processor = nullptr;
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    fuzz::initialiseFramework();
    processor = new WrenfieldAudioProcessor (juce::File(), false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    if (size == 0 || size > 4096)
        return 0;

    const auto* textBytes = reinterpret_cast<const char*> (data + 1);
    const auto textSize = static_cast<int> (size - 1);
    // Texts reach us as framework strings, which are always valid UTF-8.
    if (! juce::CharPointer_UTF8::isValidString (textBytes, textSize))
        return 0;

    const auto text = juce::String::fromUTF8 (textBytes, textSize);
    const int choice = data[0] % (numParameters + 1);
    const juce::String id = choice < numParameters ? juce::String (parameterIds[(std::size_t) choice])
                                                   : juce::String ("notAParameter");

    const float parsed = parseParameterText (id, text);
    fuzz::require (std::isfinite (parsed), "typed text parses to a finite number");

    const auto shown = formatParameterValue (id, parsed);
    fuzz::require (shown.isNotEmpty(), "every parsed value has a display text");
    fuzz::require (std::isfinite (parseParameterText (id, shown)), "a display text parses to a finite number");

    if (choice == numParameters)
        return 0;

    const auto& spec = parameterSpecs[(std::size_t) choice];
    auto* parameter = processor->getValueTreeState().getParameter (id);
    const float hostValue = parameter->getValueForText (text);
    fuzz::require (std::isfinite (hostValue) && hostValue >= 0.0f && hostValue <= 1.0f,
                   "the host's text-to-value result is a normalised value");
    const float plain = parameter->convertFrom0to1 (hostValue);
    fuzz::require (std::isfinite (plain) && plain >= spec.minimum && plain <= spec.maximum,
                   "the host's text-to-value result lies in the parameter's range");
    fuzz::require (parameter->getText (hostValue, 1024).isNotEmpty(), "the host shows the typed value");

    return 0;
}
