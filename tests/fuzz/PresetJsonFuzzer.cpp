// Preset files come from anywhere: packs and loose files that users download, edited by hand or
// damaged. The bytes are decoded exactly as the preset manager decodes a file it reads. A refusal
// must name one of the codec's reasons; an accepted preset must carry clean labels and canonical
// values, and must survive being written and read again unchanged.

#include "engine/ParameterLayout.h"
#include "library/PresetCodec.h"
#include "plugin/WrenfieldAudioProcessor.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tests/fuzz/PresetProperties.h"

#include <climits>
#include <cstddef>
#include <cstdint>

namespace
{
using namespace wrenfield;

struct Fixture
{
    WrenfieldAudioProcessor processor { juce::File(), false };
    const juce::AudioProcessorValueTreeState& state = processor.getValueTreeState();
    ParameterValues defaults = readDefaultParameterValues (state);
    ParameterValues otherStart {};   // canonical, and different from the defaults wherever a range allows
};

Fixture* fixture = nullptr;   // kept until exit, like the framework

bool isKnownError (const juce::String& error)
{
    static const juce::StringArray whole {
        "Preset JSON is invalid.",
        "Preset format or schema version is not supported.",
        "Preset parameters object is missing.",
        "Preset contains invalid parameter values.",
    };
    if (whole.contains (error))
        return true;

    for (const auto* prefix : { "Missing required field: ", "Invalid string field: ", "Invalid length for field: " })
        if (error.startsWith (prefix))
            return juce::StringArray { "name", "author", "pluginVersion" }.contains (error.fromFirstOccurrenceOf (prefix, false, false));

    for (const auto* prefix : { "Known parameter is not numeric: ", "Known parameter is not finite: " })
        if (error.startsWith (prefix))
            return findParameterIndex (error.fromFirstOccurrenceOf (prefix, false, false)) >= 0;

    return false;
}

void requireSameRecord (const PresetFileData& a, const PresetFileData& b)
{
    fuzz::require (a.name == b.name && a.author == b.author && a.pluginVersion == b.pluginVersion,
                   "a written preset reads back with the same labels");
    fuzz::require (a.description == b.description, "a written preset reads back with the same description");
    fuzz::require (fuzz::sameValues (fixture->state, a.values, b.values), "a written preset reads back with the same values");
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    fuzz::initialiseFramework();
    fixture = new Fixture();

    // The other end of every range: the result of a parse must not depend on it, only the values of
    // parameters that the file leaves out.
    for (std::size_t i = 0; i < fixture->otherStart.size(); ++i)
    {
        const auto& spec = parameterSpecs[i];
        fixture->otherStart[i] = fixture->defaults[i] == spec.maximum ? spec.minimum : spec.maximum;
    }
    fuzz::require (canonicalizeParameterValues (fixture->state, fixture->otherStart), "the other start values canonicalise");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    if (size > INT_MAX)
        return 0;

    const auto text = fuzz::decodeFileBytes (data, size);
    const auto& state = fixture->state;

    PresetFileData parsed;
    juce::String error;
    const bool accepted = parsePresetJson (state, fixture->defaults, text, parsed, error);

    PresetFileData otherParsed;
    juce::String otherError;
    const bool otherAccepted = parsePresetJson (state, fixture->otherStart, text, otherParsed, otherError);
    fuzz::require (accepted == otherAccepted && error == otherError,
                   "the start values decide nothing but the values of absent parameters");

    if (! accepted)
    {
        fuzz::require (isKnownError (error), "a refused preset names one of the codec's reasons");
        return 0;
    }

    fuzz::require (error.isEmpty(), "an accepted preset reports no error");
    fuzz::require (fuzz::isTrimmedLabel (parsed.name, false), "an accepted name is trimmed and 1..80 characters");
    fuzz::require (fuzz::isTrimmedLabel (parsed.author, true), "an accepted author is trimmed and 0..80 characters");
    fuzz::require (fuzz::isTrimmedLabel (parsed.pluginVersion, false),
                   "an accepted writer version is trimmed and 1..80 characters");
    fuzz::requireCanonicalValues (state, parsed.values);
    fuzz::requireCanonicalValues (state, otherParsed.values);

    for (const bool multiLine : { false, true })
    {
        juce::String written;
        fuzz::require (writePresetJson (state, parsed, written, error, multiLine), "an accepted preset can be written");

        PresetFileData reread;
        fuzz::require (parsePresetJson (state, fixture->otherStart, written, reread, error), "a written preset reads back");
        requireSameRecord (parsed, reread);
    }
    return 0;
}
