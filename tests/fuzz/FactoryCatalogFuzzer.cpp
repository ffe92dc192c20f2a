// The factory catalogue is validated from text on every start, so its validator must hold against
// any catalogue and any preset files, not only the ones we ship. The input is
//
//     flags, catalogue text, then any number of files, each as NUL, path, line feed, file text
//
// flags bit 0 asks for an approved library; bit 1 vouches for the given files: the catalogue entries
// that name them get their digests, so the fuzzer reaches the checks behind the digest. An empty
// catalogue text stands for the embedded one, and a path that no given file names reads the
// embedded file, so a few changed files inside the real library make a small input.
//
// A refused catalogue leaves the library empty, in legacy mode and with a reason; an accepted one
// holds exactly the required presets, each canonical and vouched for by its digest.

#include "engine/ParameterLayout.h"
#include "library/FactoryLibrary.h"
#include "library/PresetCodec.h"
#include "plugin/WrenfieldAudioProcessor.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tests/fuzz/PresetProperties.h"

#include <juce_cryptography/juce_cryptography.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <set>

namespace
{
using namespace wrenfield;

WrenfieldAudioProcessor* processor = nullptr;   // only for its parameter state; kept until exit
juce::String embeddedCatalog;

juce::String sha256Of (const juce::String& text)
{
    return juce::SHA256 (text.toRawUTF8(), text.getNumBytesAsUTF8()).toHexString();
}

juce::String decode (const std::uint8_t* begin, const std::uint8_t* end)
{
    return fuzz::decodeFileBytes (begin, static_cast<std::size_t> (end - begin));
}

struct Input
{
    bool requireApproved = false;
    bool vouchForFiles = false;
    juce::String catalog;
    std::map<juce::String, juce::String> files;   // the first file of a path counts
};

Input decodeInput (const std::uint8_t* data, std::size_t size)
{
    Input input;
    input.requireApproved = (data[0] & 1) != 0;
    input.vouchForFiles = (data[0] & 2) != 0;

    const auto* const end = data + size;
    const auto* section = data + 1;
    const auto* sectionEnd = std::find (section, end, std::uint8_t { 0 });
    input.catalog = section == sectionEnd ? embeddedCatalog : decode (section, sectionEnd);

    while (sectionEnd != end)
    {
        section = sectionEnd + 1;
        sectionEnd = std::find (section, end, std::uint8_t { 0 });
        const auto* const pathEnd = std::find (section, sectionEnd, std::uint8_t { '\n' });
        const auto* const textBegin = pathEnd == sectionEnd ? sectionEnd : pathEnd + 1;
        input.files.emplace (decode (section, pathEnd), decode (textBegin, sectionEnd));
    }
    return input;
}

// Gives every entry that names a given file that file's digest, in both places.
juce::String vouchFor (const juce::String& catalog, const std::map<juce::String, juce::String>& files)
{
    juce::var root;
    if (! parseJsonObject (catalog, root))
        return catalog;

    auto* entries = root["entries"].getArray();
    if (entries == nullptr)
        return catalog;

    for (auto& entry : *entries)
    {
        auto* object = entry.getDynamicObject();
        if (object == nullptr)
            continue;

        const auto file = files.find (object->getProperty ("path").toString());
        if (file == files.end())
            continue;

        const auto digest = sha256Of (file->second);
        object->setProperty ("sha256", digest);
        if (auto* approval = object->getProperty ("approval").getDynamicObject())
            approval->setProperty ("sha256", digest);
    }
    return juce::JSON::toString (root);
}

void requireRefused (const FactoryLibrary& library)
{
    fuzz::require (library.entries.empty(), "a refused catalogue leaves no presets");
    fuzz::require (library.legacyMode, "a refused catalogue leaves the library in legacy mode");
    fuzz::require (library.error.isNotEmpty(), "a refused catalogue says why");
}

void requireApprovedLibrary (const FactoryLibrary& library, const FactoryContentReader& readContent)
{
    const auto& state = processor->getValueTreeState();
    fuzz::require (library.error.isEmpty(), "an approved library reports no error");
    fuzz::require ((int) library.entries.size() == factoryPresetCount, "an approved library holds every preset");

    std::array<int, numFactoryCategories> counts {};
    std::set<juce::String> ids, names;
    const FactoryPresetEntry* previous = nullptr;

    for (const auto& entry : library.entries)
    {
        const int category = findFactoryCategory (entry.category);
        fuzz::require (category >= 0, "an approved preset has a known category");
        ++counts[(std::size_t) category];

        fuzz::require (entry.id.startsWith ("factory12:") && ids.insert (entry.id).second,
                       "approved preset ids are factory ids and unique");
        fuzz::require (isSafeFactoryFileName (entry.name) && names.insert (entry.name.toLowerCase()).second,
                       "approved preset names are safe and unique ignoring case");
        fuzz::require (entry.path.startsWith (juce::String (factoryCategories[(std::size_t) category].folderName) + "/"),
                       "an approved preset lies in its category's folder");
        fuzz::require (entry.sha256 == sha256Of (readContent (entry.path)),
                       "an approved preset is exactly the file its digest vouches for");
        fuzz::require (fuzz::isTrimmedLabel (entry.author, true), "an approved preset's author is a clean label");
        fuzz::requireCanonicalValues (state, entry.values);

        if (previous != nullptr)
        {
            const int previousCategory = findFactoryCategory (previous->category);
            fuzz::require (previousCategory < category
                               || (previousCategory == category && previous->name.compareIgnoreCase (entry.name) <= 0),
                           "approved presets are sorted by category, then name");
        }
        previous = &entry;
    }
    fuzz::require (counts == requiredFactoryCategoryCounts, "every category holds its required count");
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    fuzz::initialiseFramework();
    processor = new WrenfieldAudioProcessor (juce::File(), false);
    embeddedCatalog = readEmbeddedFactoryFile ("catalog.json");
    fuzz::require (embeddedCatalog.isNotEmpty(), "the catalogue is embedded");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    if (size == 0 || size > (std::size_t) 4 * 1024 * 1024)
        return 0;

    auto input = decodeInput (data, size);
    if (input.vouchForFiles)
        input.catalog = vouchFor (input.catalog, input.files);

    const FactoryContentReader readContent = [&files = input.files] (const juce::String& path)
    {
        const auto file = files.find (path);
        return file != files.end() ? file->second : readEmbeddedFactoryContent (path);
    };

    // A library that held something before: the validator must start from nothing, not from it.
    FactoryLibrary library;
    library.entries.resize (1);
    library.legacyMode = false;
    library.error = "left over";

    const bool accepted = parseFactoryCatalog (processor->getValueTreeState(), input.catalog, readContent,
                                               input.requireApproved, library);
    if (! accepted)
    {
        requireRefused (library);
        return 0;
    }

    if (library.legacyMode)
    {
        // Only a catalogue still awaiting curation passes without presets.
        fuzz::require (! input.requireApproved, "a catalogue awaiting curation passes only when approval is not required");
        fuzz::require (library.entries.empty() && library.error.isEmpty(),
                       "a catalogue awaiting curation leaves no presets and no error");
        return 0;
    }

    requireApprovedLibrary (library, readContent);
    return 0;
}
