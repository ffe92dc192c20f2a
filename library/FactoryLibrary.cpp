/*
 * Checks the factory preset catalogue against its preset files and builds the sorted list of
 * factory entries. parseFactoryCatalog checks format, schema, the four legacy decisions and the
 * status. A catalogue awaiting curation must have no entries, while an approved one must list
 * exactly factoryPresetCount entries. Each entry's identity, name, path, user approval and content
 * digest are checked, then its content is decoded by parsePresetJson and must already be
 * canonical. Every failure goes through fail, which empties the list, sets legacyMode and stores
 * the message; the embedded readers supply the texts from resources built into the program.
 */
#include "library/FactoryLibrary.h"

#include "library/PresetCodec.h"
#include "resources/EmbeddedResources.h"

#include <juce_cryptography/juce_cryptography.h>

#include <algorithm>
#include <cmath>
#include <set>

namespace wrenfield
{
// findFactoryCategory matches each category's id, and its folderName must prefix preset paths. The
// index order here is also the sort order of the final list and of requiredFactoryCategoryCounts.
const std::array<FactoryCategory, numFactoryCategories> factoryCategories { {
    { "deep", "Low Strums", "DEEP" },
    { "warm", "Warm & Soft", "WARM" },
    { "bright", "Bright & Present", "BRIGHT" },
    { "emotional", "Emotional", "EMO" },
    { "atmospheric", "Atmospheric", "ATM" },
    { "arp", "Arp & Sequence", "ARP" },
    { "poly", "Chord & Poly", "POLY" },
    { "experimental", "Experimental", "EXP" },
} };

// The exact number of approved presets each category must hold, indexed like factoryCategories;
// together they total 116.
const std::array<int, numFactoryCategories> requiredFactoryCategoryCounts { 14, 13, 12, 15, 17, 10, 19, 16 };

namespace
{
// A limit of 1 MiB in UTF-8 bytes, applied to the catalogue and to each preset file.
constexpr int maxTextBytes = 1048576;
constexpr int maxSlugLength = 80;
constexpr int maxFileNameLength = 80;
// The largest allowed difference between a stored value and its canonical value, both measured on
// the range's 0..1 scale.
constexpr double canonicalTolerance = 1e-6;

const char* const catalogFileName = "catalog.json";
const char* const catalogFormat = "WrenfieldFactoryLibrary";
// Every entry id must start with this prefix, followed by a slug made only of slugCharacters.
const char* const idPrefix = "factory12:";
const char* const fileExtension = ".wrenfieldpreset";
const char* const slugCharacters = "abcdefghijklmnopqrstuvwxyz0123456789-";

const juce::Identifier formatKey ("format");
const juce::Identifier schemaVersionKey ("schemaVersion");
const juce::Identifier statusKey ("status");
const juce::Identifier expectedActiveCountKey ("expectedActiveCount");
const juce::Identifier legacyReviewsKey ("legacyReviews");
const juce::Identifier entriesKey ("entries");
const juce::Identifier idKey ("id");
const juce::Identifier decisionKey ("decision");
const juce::Identifier evidenceKey ("evidence");
const juce::Identifier categoryKey ("category");
const juce::Identifier nameKey ("name");
const juce::Identifier contentVersionKey ("contentVersion");
const juce::Identifier pathKey ("path");
const juce::Identifier sha256Key ("sha256");
const juce::Identifier approvalKey ("approval");
const juce::Identifier byKey ("by");
const juce::Identifier parametersKey ("parameters");

// Leaves an empty library in legacyMode, so no partially checked list survives a failure.
// Returning false lets validators write return fail (...).
bool fail (FactoryLibrary& result, const juce::String& error)
{
    result.entries.clear();
    result.legacyMode = true;
    result.error = error;
    return false;
}

// Only a value held as an integer passes; a whole number held as a double fails.
bool isInt32Equal (const juce::var& value, int expected)
{
    return value.isInt() && (int) value == expected;
}

// A missing key, or an object that is not one, reads as an empty text.
juce::String textOf (const juce::var& object, const juce::Identifier& key)
{
    if (auto* dynamicObject = object.getDynamicObject())
        return dynamicObject->getProperty (key).toString();
    return {};
}

// The digest covers the UTF-8 bytes of the text and is compared as hex text with the catalogue's
// sha256 fields.
juce::String sha256Of (const juce::String& text)
{
    return juce::SHA256 (text.toRawUTF8(), text.getNumBytesAsUTF8()).toHexString();
}

// Bool, choice and int parameters must hold whole numbers in the file.
bool isDiscrete (const juce::RangedAudioParameter& parameter)
{
    return dynamic_cast<const juce::AudioParameterBool*> (&parameter) != nullptr
           || dynamic_cast<const juce::AudioParameterChoice*> (&parameter) != nullptr
           || dynamic_cast<const juce::AudioParameterInt*> (&parameter) != nullptr;
}

bool validateLegacyReviews (const juce::Array<juce::var>& reviews, bool curationMode, FactoryLibrary& result)
{
    const juce::StringArray legacyIds { "factory:0", "factory:1", "factory:2", "factory:3" };
    const juce::StringArray finalDecisions { "retained", "refined", "replaced" };
    juce::StringArray seen;

    for (const auto& review : reviews)
    {
        const auto id = textOf (review, idKey);
        if (! legacyIds.contains (id, false) || seen.contains (id, false))
            return fail (result, "Invalid or duplicate Legacy review.");
        seen.add (id);

        const auto decision = textOf (review, decisionKey);
        // While curating, every decision must still read OPEN; otherwise it must be one of the
        // three final decisions, and the evidence must not be blank.
        if (curationMode ? decision != "OPEN" : ! finalDecisions.contains (decision, false))
            return fail (result, "Legacy decisions are incomplete.");

        if (! curationMode && textOf (review, evidenceKey).trim().isEmpty())
            return fail (result, "A Legacy decision needs explicit user evidence.");
    }
    return true;
}

// The file's own values must already be what the codec makes of them, so a library never loads
// something other than what its digest vouches for.
juce::String checkCanonicalParameters (const juce::AudioProcessorValueTreeState& state, const juce::String& content,
                                       const ParameterValues& canonical)
{
    // The content is parsed again as plain JSON, because the decoded values alone cannot show what
    // the file itself stored.
    juce::var plain;
    auto* parameters = parseJsonObject (content, plain)
                                 ? plain.getProperty (parametersKey, {}).getDynamicObject()
                                 : nullptr;
    // The count must match exactly, so an extra key fails even when every expected key is present.
    if (parameters == nullptr || parameters->getProperties().size() != numParameters)
        return "Final preset must contain all 62 sound parameters.";

    for (std::size_t i = 0; i < (std::size_t) numParameters; ++i)
    {
        const juce::Identifier id (parameterIds[i]);
        auto* parameter = state.getParameter (parameterIds[i]);
        if (parameter == nullptr || ! parameters->hasProperty (id))
            return "Noncanonical final parameter.";

        const auto& value = parameters->getProperty (id);
        // A number stored as text or as a bool fails here.
        if (! (value.isInt() || value.isInt64() || value.isDouble()))
            return "Noncanonical final parameter.";

        const auto number = (double) value;
        const auto& range = parameter->getNormalisableRange();
        const auto asFloat = (float) number;
        // The value must stay finite after narrowing to float and lie within the parameter's
        // range.
        if (! std::isfinite (number) || ! std::isfinite (asFloat) || asFloat < range.start || asFloat > range.end)
            return "Noncanonical final parameter.";

        // For example, a choice stored as 2.0 passes and one stored as 2.5 fails.
        if (isDiscrete (*parameter) && number != std::round (number))
            return "Non-integral final discrete parameter.";

        // The range's own conversion, not the parameter's: the parameter snaps to its step first,
        // which would hide exactly the off-grid values this test is here to refuse.
        if (std::abs ((double) range.convertTo0to1 (asFloat) - (double) range.convertTo0to1 (canonical[i]))
            > canonicalTolerance)
            return "Final parameter changes during canonicalization.";
    }
    // An empty text means the file is canonical.
    return {};
}
} // namespace

// Linear search that returns -1 for an unknown id, which parseFactoryCatalog treats as a failure.
int findFactoryCategory (const juce::String& categoryId)
{
    for (int i = 0; i < numFactoryCategories; ++i)
        if (categoryId == factoryCategories[(std::size_t) i].id)
            return i;
    return -1;
}

bool isSafeFactoryFileName (const juce::String& name)
{
    // Refuses an empty name, surrounding whitespace, more than 80 characters and any double space.
    if (name.isEmpty() || name != name.trim() || name.length() > maxFileNameLength || name.contains ("  "))
        return false;

    for (auto c = name.getCharPointer(); ! c.isEmpty(); ++c)
    {
        const auto character = *c;
        // Control characters and the nine characters reserved in Windows file names are refused.
        if (character < 32 || juce::String ("<>:\"/\\|?*").containsChar (character))
            return false;
    }

    if (name.endsWithChar ('.'))
        return false;

    // Only the part before the first dot counts, so CON.txt and con.wrenfieldpreset are both
    // refused as device names.
    const auto stem = name.upToFirstOccurrenceOf (".", false, false).toUpperCase();
    if (stem == "CON" || stem == "PRN" || stem == "AUX" || stem == "NUL")
        return false;

    // COM1 to COM9 and LPT1 to LPT9 are refused, while COM0 and COM10 pass.
    const bool numberedDevice = stem.length() == 4 && (stem.startsWith ("COM") || stem.startsWith ("LPT"))
                                && stem[3] >= '1' && stem[3] <= '9';
    return ! numberedDevice;
}

bool parseFactoryCatalog (const juce::AudioProcessorValueTreeState& state, const juce::String& catalogText,
                          const FactoryContentReader& readContent, bool requireApprovedLibrary,
                          FactoryLibrary& result)
{
    // Each call starts from an empty library, so nothing from an earlier parse remains.
    result = FactoryLibrary {};

    juce::var catalog;
    // The size limit is checked before parsing, and schemaVersion must be exactly the integer 1.
    if (catalogText.getNumBytesAsUTF8() > (size_t) maxTextBytes || ! parseJsonObject (catalogText, catalog)
        || textOf (catalog, formatKey) != catalogFormat || ! isInt32Equal (catalog[schemaVersionKey], 1))
        return fail (result, "Invalid Factory manifest format/schema.");

    const auto* entries = catalog[entriesKey].getArray();
    const auto* reviews = catalog[legacyReviewsKey].getArray();
    // Exactly four entries are required under legacyReviews; with the id and duplicate checks,
    // each of the four ids therefore appears once.
    if (entries == nullptr || reviews == nullptr || reviews->size() != 4)
        return fail (result, "Factory entries and all four Legacy reviews are required.");

    const auto status = textOf (catalog, statusKey);
    // Any other status counts as final, and must then read exactly approved.
    const bool curationMode = status == "awaiting-user-curation";

    if (! validateLegacyReviews (*reviews, curationMode, result))
        return false;

    if (curationMode)
    {
        if (! entries->isEmpty())
            return fail (result, "Unapproved catalogue must not contain final sounds.");
        if (requireApprovedLibrary)
            return fail (result, "OPEN: the final user-approved Factory presets are not present.");
        // Returns true with no entries; only a fully checked final catalogue sets legacyMode to
        // false.
        return true;
    }

    if (status != "approved" || entries->size() != factoryPresetCount
        || ! isInt32Equal (catalog[expectedActiveCountKey], factoryPresetCount))
        return fail (result, "Final Factory library has the wrong approved active count.");

    // The defaults are read once and serve as the starting values for every parsePresetJson call.
    const auto startValues = readDefaultParameterValues (state);
    // Names and file names are compared in lower case, so two entries that differ only in case
    // count as duplicates.
    std::set<juce::String> ids, lowerNames, lowerFileNames;
    std::array<int, numFactoryCategories> counts {};

    for (const auto& entry : *entries)
    {
        FactoryPresetEntry preset;
        preset.id = textOf (entry, idKey);
        preset.category = textOf (entry, categoryKey);
        preset.name = textOf (entry, nameKey);
        preset.contentVersion = textOf (entry, contentVersionKey);
        preset.path = textOf (entry, pathKey);
        preset.sha256 = textOf (entry, sha256Key);

        const int categoryIndex = findFactoryCategory (preset.category);
        // For example, factory12:soft-pad gives the slug soft-pad. An id without the prefix gives
        // an empty slug and fails.
        const auto slug = preset.id.fromFirstOccurrenceOf (idPrefix, false, false);
        if (categoryIndex < 0 || ! preset.id.startsWith (idPrefix) || slug.isEmpty()
            || ! slug.containsOnly (slugCharacters) || slug.length() > maxSlugLength
            || ! isSafeFactoryFileName (preset.name) || preset.contentVersion.trim().isEmpty())
            return fail (result, "Invalid Factory category, identity, name or content version.");

        if (! ids.insert (preset.id).second || ! lowerNames.insert (preset.name.toLowerCase()).second)
            return fail (result, "Duplicate final Factory identity/name.");

        // The path must be the category's folder, a slash and a file name; the file name check
        // refuses any further slash.
        const auto folderPrefix = juce::String (factoryCategories[(std::size_t) categoryIndex].folderName) + "/";
        if (! preset.path.startsWith (folderPrefix))
            return fail (result, "Factory category/path mismatch.");

        const auto fileName = preset.path.substring (folderPrefix.length());
        if (! fileName.endsWith (fileExtension) || ! isSafeFactoryFileName (fileName)
            || ! lowerFileNames.insert (fileName.toLowerCase()).second)
            return fail (result, "Unsafe/duplicate Factory filename.");

        // The approval must quote the same digest as the entry, which ties it to this exact file
        // content.
        const auto approval = entry[approvalKey];
        if (textOf (approval, byKey) != "user" || textOf (approval, decisionKey) != "approved"
            || textOf (approval, evidenceKey).trim().isEmpty() || textOf (approval, sha256Key) != preset.sha256)
            return fail (result, "Missing user approval of this exact final preset file.");

        // An empty text from readContent counts as a missing file.
        const auto content = readContent (preset.path);
        if (content.isEmpty() || content.getNumBytesAsUTF8() > (size_t) maxTextBytes
            || sha256Of (content) != preset.sha256)
            return fail (result, "Missing or changed Factory content.");

        PresetFileData parsed;
        juce::String codecError;
        // The codec's own message becomes the library error.
        if (! parsePresetJson (state, startValues, content, parsed, codecError))
            return fail (result, codecError);

        // The name in the file must match the catalogue name exactly, including case.
        if (parsed.name != preset.name)
            return fail (result, "Factory name differs from preset file.");

        const auto canonicalError = checkCanonicalParameters (state, content, parsed.values);
        if (canonicalError.isNotEmpty())
            return fail (result, canonicalError);

        preset.author = parsed.author;
        preset.values = parsed.values;
        result.entries.push_back (std::move (preset));
        ++counts[(std::size_t) categoryIndex];
    }

    // std::array compares element by element, so every category must match its count exactly.
    if (counts != requiredFactoryCategoryCounts)
        return fail (result, "A Factory category has the wrong approved sound count.");

    // Sorts by category index, then by name without regard to case.
    std::stable_sort (result.entries.begin(), result.entries.end(), [] (const auto& a, const auto& b)
    {
        const int categoryA = findFactoryCategory (a.category);
        const int categoryB = findFactoryCategory (b.category);
        if (categoryA != categoryB)
            return categoryA < categoryB;
        return a.name.compareIgnoreCase (b.name) < 0;
    });

    // Only a catalogue that has passed every check leaves legacyMode false.
    result.legacyMode = false;
    return true;
}

juce::String readEmbeddedFactoryFile (const juce::String& fileName)
{
    // Linear search by original file name; an unknown name or a missing resource yields an empty
    // text.
    for (int i = 0; i < embeddedResourceCount; ++i)
    {
        if (fileName == embeddedOriginalFileNames[i])
        {
            int size = 0;
            const char* data = findEmbeddedResource (embeddedResourceNames[i], size);
            return data != nullptr ? juce::String::fromUTF8 (data, size) : juce::String();
        }
    }
    return {};
}

juce::String readEmbeddedFactoryContent (const juce::String& path)
{
    // Only the text after the last slash is used, so the category folder plays no part in the
    // lookup.
    return readEmbeddedFactoryFile (path.fromLastOccurrenceOf ("/", false, false));
}

FactoryLibrary loadEmbeddedFactoryLibrary (const juce::AudioProcessorValueTreeState& state)
{
    FactoryLibrary library;
    // The result flag is not needed: on failure the library comes back empty with its error set.
    // With requireApprovedLibrary false, a catalogue awaiting curation succeeds with no entries.
    parseFactoryCatalog (state, readEmbeddedFactoryFile (catalogFileName), readEmbeddedFactoryContent, false, library);
    return library;
}
} // namespace wrenfield
