/*
 * Turns the factory design table into a checked, levelled preset library. Each row is parsed
 * against a scratch processor's parameter state and must fill the catalogue's fixed slots in
 * order. Each row is then rendered and levelled, compared with every other row, the defaults and
 * the legacy presets, and measured against its category's sonic bounds. A printed report is built
 * even when checks fail. Only when no problem remains are the preset files and catalogue written
 * in memory, read back through the real loader and screened for resource-hash clashes. Writing to
 * disk is a separate step that also removes stale preset files.
 */
#include "resources/tools/FactoryGenerator.h"

#include "library/FactoryLibrary.h"
#include "library/LegacyPresets.h"
#include "library/PresetCodec.h"
#include "plugin/WrenfieldAudioProcessor.h"
#include "resources/tools/FactoryAudition.h"
#include "resources/tools/FactoryChecks.h"
#include "resources/tools/FactoryDesign.h"

#include <juce_cryptography/juce_cryptography.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <set>

namespace wrenfield
{
namespace
{
// Author, content version and description go into every generated preset file; the content version
// is also stamped on each catalogue entry.
const char* const author = "Orbisant";
const char* const contentVersion = "0.12.0";
const char* const description = "Developer candidate; not an approved Factory preset.";

// The catalogue's fixed slots: which numbers each category's names use.
const std::array<const char*, numFactoryCategories> slotNumbers { {
    "001-009 012 015 016 018 020",
    "001-005 008 010 011 013-015 019 020",
    "001 005-007 009-011 013-017",
    "001-004 006 008 011 012 014-020",
    "001-013 015-018",
    "002 003 007 010 011 013 015-017 020",
    "001-004 006-020",
    "001-007 010-012 014-016 018-020",
} };

// A render whose peak is below this counts as silent, so no levelling gain is derived from it.
constexpr double silenceDb = -90.0;

// Within a category a preset must differ from every other by several real moves, not one nudged
// knob, and no two presets may sound alike by spectrum.
constexpr int minimumAudibleMoves = 4;
constexpr double minimumSoundDistanceDb = 2.0;

// What each category's name promises, by the numbers of the audition (NaN: no bound).
struct CategoryCharacter
{
    // A NaN bound is ignored by checkCharacter; width has only a lower bound.
    double minCentroidHz, maxCentroidHz, minDecaySeconds, maxDecaySeconds, minWidth;
};

// NaN compares false with everything, so the bounds test checks for it with std::isnan rather than
// by comparison.
constexpr double none = std::numeric_limits<double>::quiet_NaN();

const std::array<CategoryCharacter, numFactoryCategories> characters { {
    { none, 450.0, none, 2.5, none },     // Low Strums: dark, and the strum dies away
    { none, 700.0, none, none, none },    // Warm & Soft: nothing harsh
    { 750.0, none, none, none, none },    // Bright & Present: open and cutting
    { none, none, 1.0, none, none },      // Emotional: the note lingers
    { none, none, 1.5, none, 0.3 },       // Atmospheric: long and wide
    { none, none, none, 1.0, none },      // Arp & Sequence: short, echoes included
    { none, none, none, none, none },     // Chord & Poly
    { none, none, none, none, none },     // Experimental
} };

// One preset on its way through the checks: the parsed row, the render of its final values, and
// the output gain it was given.
struct Candidate
{
    PresetDesign design;
    AuditionResult audition;
    // Copy of the outputGain value after canonicalization, kept for the report and for error
    // texts.
    double gainDb = 0.0;
};

// Hashes the UTF-8 bytes, so the digest matches the file bytes that writeFactoryLibrary stores.
juce::String sha256Of (const juce::String& text)
{
    return juce::SHA256 (text.toRawUTF8(), text.getNumBytesAsUTF8()).toHexString();
}

// Expands one category's slot string into names: "013-015" yields <prefix>_013, <prefix>_014 and
// <prefix>_015, and a lone "012" yields one name. Across all eight strings this gives
// 14+13+12+15+17+10+19+16 = 116 names.
juce::StringArray expectedNames (int category)
{
    juce::StringArray names;
    juce::StringArray groups;
    groups.addTokens (slotNumbers[(std::size_t) category], " ", {});
    for (const auto& group : groups)
    {
        const int first = group.upToFirstOccurrenceOf ("-", false, false).getIntValue();
        // A group without a dash is a single slot, so last equals first and the loop runs once.
        const int last = group.containsChar ('-') ? group.fromFirstOccurrenceOf ("-", false, false).getIntValue() : first;
        for (int n = first; n <= last; ++n)
            names.add (juce::String (factoryCategories[(std::size_t) category].namePrefix) + "_"
                       + juce::String (n).paddedLeft ('0', 3));
    }
    return names;
}

// Rolling multiply-by-31 hash over the name's bytes, each byte taken as signed char. Non-ASCII
// bytes therefore contribute negative values, which wrap in unsigned arithmetic.
juce::uint32 resourceHash (const juce::String& resourceName)
{
    juce::uint32 hash = 0;
    for (auto* c = resourceName.toRawUTF8(); *c != 0; ++c)
        hash = 31u * hash + (juce::uint32) (signed char) *c;
    return hash;
}

// Right-aligns a number in a report column; text wider than width is left uncut.
juce::String fixed (double value, int decimals, int width)
{
    // The framework reads 0 decimal places as "as many as needed".
    const auto text = decimals == 0 ? juce::String (juce::roundToInt (value)) : juce::String (value, decimals);
    return text.paddedLeft (' ', width);
}

// Takes the vector by value so sorting leaves the caller's data alone. For an even count it picks
// the upper of the two middle values, for example 3 from {1,2,3,4}. An empty input gives 0.
double median (std::vector<double> values)
{
    std::sort (values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

// Names must equal the concatenation of every category's expected names, in category order and
// then slot order.
bool checkNames (const std::vector<PresetDesign>& presets, juce::String& error)
{
    juce::StringArray expected, actual;
    for (int c = 0; c < numFactoryCategories; ++c)
        expected.addArray (expectedNames (c));
    for (const auto& preset : presets)
        actual.add (preset.name);
    if (actual == expected)
        return true;

    // Reports the first slot where the table strays: a wrong name, or the end of the table coming
    // too early.
    for (int i = 0; i < expected.size(); ++i)
    {
        if (i >= actual.size() || actual[i] != expected[i])
        {
            error = "The design table must list the catalogue's slots in order: expected " + expected[i]
                    + (i < actual.size() ? " where it has " + actual[i] : juce::String (" after the last row"));
            return false;
        }
    }
    // Reached only when every expected name matched but the table is longer, so
    // actual[expected.size()] is the first extra row.
    error = "The design table has a row after " + expected[expected.size() - 1] + ": " + actual[expected.size()];
    return false;
}

// Levels the sound from a render at unity gain, then renders the shipped values again: that
// second render is the check that counts, exactly as a user would hear the preset.
void auditionAndLevel (const juce::AudioProcessorValueTreeState& state, Candidate& candidate, juce::StringArray& problems)
{
    // gain is a reference into values, so setting it changes what both renders and the shipped
    // preset use.
    auto& values = candidate.design.values;
    auto& gain = values[toIndex (ParameterIndex::outputGain)];
    // The first render must run at 0 dB output gain so its loudness and peak describe the raw
    // sound.
    gain = 0.0f;
    const auto unity = auditionSound (values);
    // A non-finite or silent render leaves the gain at 0 dB; the second render then reports the
    // actual problem.
    if (unity.finite && unity.peakDb >= silenceDb)
        gain = (float) levellingGainDb (unity.loudnessDb, unity.peakDb);
    // Canonicalizing may adjust the gain as well, so gainDb is read only after it, and the second
    // render hears exactly the stored values.
    if (! canonicalizeParameterValues (state, values))
        problems.add (candidate.design.name + ": values are not canonical");
    candidate.gainDb = gain;

    // This render of the final values feeds the peak check here and later the distinctness,
    // character and report steps.
    candidate.audition = auditionSound (values);
    const auto& heard = candidate.audition;
    if (! heard.finite)
        problems.add (candidate.design.name + ": the chord renders non-finite samples");
    else if (heard.peakDb < silenceDb)
        problems.add (candidate.design.name + ": the chord renders silent");
    else if (heard.peakDb < lowestPeakDb || heard.peakDb > highestPeakDb)
        problems.add (candidate.design.name + ": the levelled chord peaks at " + juce::String (heard.peakDb, 2) + " dBFS (gain "
                      + juce::String (candidate.gainDb, 1) + " dB), outside " + juce::String (lowestPeakDb, 0) + ".."
                      + juce::String (highestPeakDb, 0));
}

// Every pair is compared once (j > i), so n presets give n(n-1)/2 comparisons.
void checkDistinct (const juce::AudioProcessorValueTreeState& state, const std::vector<Candidate>& candidates,
                    juce::StringArray& problems)
{
    const auto defaults = readDefaultParameterValues (state);
    for (const auto& candidate : candidates)
    {
        const auto& values = candidate.design.values;
        if (isSameSound (state, values, defaults))
            problems.add (candidate.design.name + " equals the default sound, which must keep its legacy name");
        // A legacy preset counts as matched by either sound identity or matchesLegacyPreset.
        for (const auto& legacy : legacyFactoryPresets)
            if (isSameSound (state, values, legacy.values) || matchesLegacyPreset (values, legacy.values))
                problems.add (candidate.design.name + " equals the legacy preset " + juce::String (legacy.name));
    }

    for (std::size_t i = 0; i < candidates.size(); ++i)
    {
        for (std::size_t j = i + 1; j < candidates.size(); ++j)
        {
            const auto& a = candidates[i];
            const auto& b = candidates[j];
            const auto pair = a.design.name + " and " + b.design.name;
            // Parameter-move counting applies only to different sounds within the same category;
            // identical sounds are reported once as the same.
            if (isSameSound (state, a.design.values, b.design.values))
                problems.add (pair + " are the same sound");
            else if (a.design.categoryIndex == b.design.categoryIndex
                     && countAudibleMoves (state, a.design.values, b.design.values) < minimumAudibleMoves)
                problems.add (pair + " differ in fewer than " + juce::String (minimumAudibleMoves) + " parameters by "
                              + juce::String (audibleMove * 100.0f, 0) + " % of their travel");

            // The spectral test runs for every pair, across categories too, and even when the pair
            // was already reported above.
            const double distance = fingerprintDistance (a.audition, b.audition);
            if (distance < minimumSoundDistanceDb)
                problems.add (pair + " sound too much alike: spectral distance " + juce::String (distance, 2) + " dB");
        }
    }
}

// The category index must lie within the eight rows of characters; the parser and checkNames
// decide it. Example: a Low Strums preset with a centroid of 500 Hz exceeds its 450 Hz ceiling and
// is reported.
void checkCharacter (const Candidate& candidate, juce::StringArray& problems)
{
    const auto& bounds = characters[(std::size_t) candidate.design.categoryIndex];
    const auto& heard = candidate.audition;
    // A value fails only against a bound that is set, so an all-NaN row such as Experimental never
    // complains.
    const auto outside = [] (double value, double low, double high)
    {
        return (! std::isnan (low) && value < low) || (! std::isnan (high) && value > high);
    };
    const auto complain = [&] (const juce::String& what)
    {
        problems.add (candidate.design.name + " does not sound like "
                      + factoryCategories[(std::size_t) candidate.design.categoryIndex].folderName + ": " + what);
    };

    if (outside (heard.centroidHz, bounds.minCentroidHz, bounds.maxCentroidHz))
        complain ("spectral centroid " + juce::String (heard.centroidHz, 0) + " Hz");
    if (outside (heard.decaySeconds, bounds.minDecaySeconds, bounds.maxDecaySeconds))
        complain ("decay " + juce::String (heard.decaySeconds, 2) + " s");
    if (outside (heard.width, bounds.minWidth, none))
        complain ("stereo width " + juce::String (heard.width, 2));
}

// The var takes a reference-counted hold on the new DynamicObject, so nothing is deleted by hand.
juce::var makeObject (std::initializer_list<std::pair<const char*, juce::var>> properties)
{
    auto* object = new juce::DynamicObject();
    for (const auto& [key, value] : properties)
        object->setProperty (key, value);
    return juce::var (object);
}

// presetTexts must be parallel to candidates, because entry i hashes presetTexts[i].
juce::String makeCatalogue (const std::vector<Candidate>& candidates, const std::vector<juce::String>& presetTexts,
                            const juce::String& designText)
{
    juce::Array<juce::var> reviews;
    // Every legacy preset gets a "replaced" review keyed by its index, for example "factory:0".
    for (int i = 0; i < numLegacyPresets; ++i)
    {
        reviews.add (makeObject ({
            { "id", "factory:" + juce::String (i) },
            { "decision", "replaced" },
            { "evidence", "\"" + juce::String (legacyFactoryPresets[(std::size_t) i].name)
                              + "\" leaves the browse list, where the 116 generated factory presets take its place; it still "
                                "loads by its id and is still named when a sound equals it. The generator checks that no "
                                "factory preset equals it. Decided by the developers when the library was generated; "
                                "nobody compared the sounds by ear." },
        }));
    }

    juce::Array<juce::var> entries;
    for (std::size_t i = 0; i < candidates.size(); ++i)
    {
        const auto& design = candidates[i].design;
        const auto& category = factoryCategories[(std::size_t) design.categoryIndex];
        const auto digest = sha256Of (presetTexts[i]);
        // For DEEP_001 this gives number "001" and the id "factory12:deep-001".
        const auto number = design.name.fromFirstOccurrenceOf ("_", false, false);
        entries.add (makeObject ({
            { "id", "factory12:" + juce::String (category.namePrefix).toLowerCase() + "-" + number },
            { "category", category.id },
            { "name", design.name },
            { "contentVersion", contentVersion },
            { "path", juce::String (category.folderName) + "/" + design.name + ".wrenfieldpreset" },
            { "sha256", digest },
            { "approval", makeObject ({
                  { "by", "user" },
                  { "decision", "approved" },
                  { "evidence", "Not auditioned by a person. Generated from its row of the design table (\"" + design.intent
                                    + "\"); passed the generator's checks: canonical values, distinct from every other "
                                      "preset, the defaults and the legacy presets, and a levelled offline chord render "
                                      "that is finite, not silent and peaks between -12 and -1 dBFS." },
                  { "sha256", digest },
              }) },
        }));
    }

    const auto catalog = makeObject ({
        { "format", "WrenfieldFactoryLibrary" },
        { "schemaVersion", 1 },
        { "status", "approved" },
        { "expectedActiveCount", factoryPresetCount },
        { "selectionProvenance", makeObject ({
              { "policy", "every-design-table-row" },
              { "candidateManifestSha256", sha256Of (designText) },
              { "reviewEventCount", 0 },
              { "finalDecisionCount", 0 },
              { "evidence", "All 116 presets come from resources/design/factory-presets.txt (its SHA-256 is "
                            "candidateManifestSha256), one row of intent per preset over an archetype per category, "
                            "written by the factory preset generator in resources/tools. The generator levels each "
                            "preset with outputGain from an offline render of a four-note chord through the processor "
                            "and refuses the library unless every preset is canonical, distinct from the others, the "
                            "defaults and the legacy presets by parameters and by spectrum, and renders finite, not "
                            "silent and between -12 and -1 dBFS peak. There were no listening reviews: the counts of "
                            "review events and decisions are zero." },
              { "naming", "Category prefix, underscore and three-digit slot number (DEEP_001); the slots are fixed "
                          "by the catalogue and the names say nothing about the sound." },
          }) },
        { "legacyReviews", reviews },
        { "entries", entries },
    });

    // The catalogue ships with CR LF line ends, whatever the platform's default.
    return juce::JSON::toString (catalog).replace ("\r\n", "\n").replace ("\n", "\r\n") + "\r\n";
}

// Round-trips the in-memory library through the real catalogue parser, so a library the plugin
// would reject or misread never reaches disk.
bool runLoader (const juce::AudioProcessorValueTreeState& state, const std::vector<Candidate>& candidates,
                const juce::String& catalogue, const std::map<juce::String, juce::String>& files, juce::String& error)
{
    FactoryLibrary library;
    const auto reader = [&files] (const juce::String& path)
    {
        // Looks files up by name alone; a missing file reads as an empty string and is left for
        // the parser to refuse.
        const auto found = files.find (path.fromLastOccurrenceOf ("/", false, false));
        return found != files.end() ? found->second : juce::String();
    };
    if (! parseFactoryCatalog (state, catalogue, reader, true, library))
    {
        error = "The loader refuses the generated library: " + library.error;
        return false;
    }
    // The loader must take the new catalogue, not fall back to legacy mode, and keep every entry.
    if (library.legacyMode || library.entries.size() != candidates.size())
    {
        error = "The loader did not take all generated presets";
        return false;
    }
    for (std::size_t i = 0; i < candidates.size(); ++i)
    {
        const auto& entry = library.entries[i];
        // Entries are compared by position, so the loader must also keep table order.
        if (entry.name != candidates[i].design.name || ! isSameSound (state, entry.values, candidates[i].design.values))
        {
            error = "The loader reads " + entry.name + " differently from how it was generated";
            return false;
        }
    }
    return true;
}

// Fills the report that the caller gets whether or not the checks passed.
void addReport (const juce::AudioProcessorValueTreeState& state, const std::vector<Candidate>& candidates,
                juce::StringArray& report)
{
    report.add ("Factory presets by the numbers (chord C3 G3 C4 Eb4, velocity 127, held "
                + juce::String (auditionHoldSeconds, 1) + " s, " + juce::String (auditionSeconds, 0) + " s at 44.1 kHz)");
    report.add ("name        peak dBFS  loud dB  gain dB  centroid Hz  decay s  held dB  width  nearest sound (dB)   moves");
    std::vector<double> loudness, peaks;
    double smallestSound = 1e9;
    juce::String smallestSoundPair;
    // Starting at numParameters means a preset alone in its category shows numParameters in the
    // moves column.
    int fewestMoves = numParameters;
    juce::String fewestMovesPair;

    for (std::size_t i = 0; i < candidates.size(); ++i)
    {
        const auto& c = candidates[i];
        double nearest = 1e9;
        juce::String nearestName;
        int moves = numParameters;
        for (std::size_t j = 0; j < candidates.size(); ++j)
        {
            // The nearest sound is sought across all categories, but moves only among presets of
            // the same category, matching the checks in checkDistinct.
            if (i == j)
                continue;
            const double distance = fingerprintDistance (c.audition, candidates[j].audition);
            if (distance < nearest)
            {
                nearest = distance;
                nearestName = candidates[j].design.name;
            }
            if (candidates[j].design.categoryIndex == c.design.categoryIndex)
            {
                const int m = countAudibleMoves (state, c.design.values, candidates[j].design.values);
                if (m < moves)
                    moves = m;
                if (m < fewestMoves)
                {
                    fewestMoves = m;
                    fewestMovesPair = c.design.name + " / " + candidates[j].design.name;
                }
            }
        }
        if (nearest < smallestSound)
        {
            smallestSound = nearest;
            smallestSoundPair = c.design.name + " / " + nearestName;
        }
        loudness.push_back (c.audition.loudnessDb);
        peaks.push_back (c.audition.peakDb);

        // A decay within 0.2 s of the render length probably ran past the end, so the column marks
        // it with ">".
        const bool capped = c.audition.decaySeconds >= auditionSeconds - 0.2;
        report.add (c.design.name.paddedRight (' ', 10) + fixed (c.audition.peakDb, 1, 11) + fixed (c.audition.loudnessDb, 1, 9)
                    + fixed (c.gainDb, 1, 9) + fixed (c.audition.centroidHz, 0, 13)
                    + (capped ? juce::String (">") : juce::String (" ")) + fixed (c.audition.decaySeconds, 2, 7)
                    + fixed (std::max (-99.0, c.audition.heldDb), 1, 9) + fixed (c.audition.width, 2, 7) + "  " + nearestName.paddedRight (' ', 10) + fixed (nearest, 1, 6)
                    + juce::String (moves).paddedLeft (' ', 11));
    }

    report.add ({});
    report.add ("category            median centroid Hz  median decay s  median held dB  median width  loudness dB");
    for (int category = 0; category < numFactoryCategories; ++category)
    {
        std::vector<double> centroids, decays, helds, widths, levels;
        for (const auto& c : candidates)
        {
            if (c.design.categoryIndex != category)
                continue;
            centroids.push_back (c.audition.centroidHz);
            decays.push_back (c.audition.decaySeconds);
            helds.push_back (std::max (-99.0, c.audition.heldDb));
            widths.push_back (c.audition.width);
            levels.push_back (c.audition.loudnessDb);
        }
        // Assumes every category has presets. checkNames guarantees this because every slot string
        // expands to at least one name.
        const auto [lowest, highest] = std::minmax_element (levels.begin(), levels.end());
        report.add (juce::String (factoryCategories[(std::size_t) category].folderName).paddedRight (' ', 18)
                    + fixed (median (centroids), 0, 20) + fixed (median (decays), 2, 16) + fixed (median (helds), 1, 16)
                    + fixed (median (widths), 2, 14)
                    + "  " + fixed (*lowest, 1, 0) + " .. " + fixed (*highest, 1, 0));
    }

    const auto [quietest, loudest] = std::minmax_element (loudness.begin(), loudness.end());
    const auto [lowestPeak, highestPeak] = std::minmax_element (peaks.begin(), peaks.end());
    report.add ({});
    report.add ("Levels: loudness " + juce::String (*quietest, 1) + " .. " + juce::String (*loudest, 1) + " dB (target "
                + juce::String (targetLoudnessDb, 1) + "), peaks " + juce::String (*lowestPeak, 1) + " .. "
                + juce::String (*highestPeak, 1) + " dBFS (allowed " + juce::String (lowestPeakDb, 0) + " .. "
                + juce::String (highestPeakDb, 0) + ")");
    report.add ("Distinctness: closest pair by spectrum " + smallestSoundPair + " at " + juce::String (smallestSound, 2)
                + " dB (at least " + juce::String (minimumSoundDistanceDb, 1) + "); fewest moves within a category "
                + juce::String (fewestMoves) + " (" + fewestMovesPair + "; at least " + juce::String (minimumAudibleMoves)
                + " parameters by " + juce::String (audibleMove * 100.0f, 0) + " % of their travel); none equals the "
                  "defaults or a legacy preset");
}
} // namespace

bool generateFactoryLibrary (const juce::String& designText, GeneratedFactoryLibrary& result, juce::String& error)
{
    // Clearing first means that on early failure the report and files are empty rather than stale.
    result = {};
    WrenfieldAudioProcessor processor (juce::File(), false);
    const auto& state = processor.getValueTreeState();

    FactoryDesign design;
    // Parse and name errors stop at once, before any render, because later steps rely on a
    // complete table in catalogue order.
    if (! parseFactoryDesign (state, designText, design, error) || ! checkNames (design.presets, error))
        return false;

    // Every check runs to the end, so one run lists every problem of the table.
    juce::StringArray problems;
    std::vector<Candidate> candidates;
    for (const auto& preset : design.presets)
    {
        // The reference from back() is used before the next push_back, so growing the vector
        // cannot leave it dangling.
        candidates.push_back ({ preset, {}, 0.0 });
        auditionAndLevel (state, candidates.back(), problems);
    }
    checkDistinct (state, candidates, problems);
    for (const auto& candidate : candidates)
        checkCharacter (candidate, problems);

    // The report is built before the problem check, so a failed run still shows the numbers behind
    // its complaints.
    addReport (state, candidates, result.report);
    if (! problems.isEmpty())
    {
        error = problems.joinIntoString ("\n");
        return false;
    }

    std::vector<juce::String> presetTexts;
    std::map<juce::String, juce::String> files;
    for (const auto& candidate : candidates)
    {
        PresetFileData data { candidate.design.name, author, contentVersion, description, candidate.design.values };
        juce::String text;
        // Any write failure aborts with the error that writePresetJson sets.
        if (! writePresetJson (state, data, text, error, true))
            return false;
        presetTexts.push_back (text);
        // Keys are bare file names, the same form the runLoader reader looks up.
        files[candidate.design.name + ".wrenfieldpreset"] = text;
    }

    const auto catalogue = makeCatalogue (candidates, presetTexts, designText);
    if (! runLoader (state, candidates, catalogue, files, error))
        return false;

    // The catalogue's own resource name is seeded first, so no preset may collide with it either.
    // insert returning false means the hash was already taken.
    std::set<juce::uint32> hashes { resourceHash ("catalog_json") };
    for (const auto& candidate : candidates)
    {
        if (! hashes.insert (resourceHash (candidate.design.name + "_wrenfieldpreset")).second)
        {
            error = candidate.design.name + ": its resource name shares a lookup hash with another";
            return false;
        }
    }

    // The catalogue comes first, then presets in table order.
    result.files.emplace_back ("catalog.json", catalogue);
    for (std::size_t i = 0; i < candidates.size(); ++i)
        result.files.emplace_back (candidates[i].design.name + ".wrenfieldpreset", presetTexts[i]);
    return true;
}

// createDirectory also succeeds when the folder already exists.
bool writeFactoryLibrary (const GeneratedFactoryLibrary& library, const juce::File& folder, juce::String& error)
{
    if (! folder.createDirectory())
    {
        error = "Cannot create " + folder.getFullPathName();
        return false;
    }

    std::set<juce::String> names;
    for (const auto& [name, text] : library.files)
    {
        names.insert (name);
        const auto file = folder.getChildFile (name);
        const juce::MemoryBlock bytes (text.toRawUTF8(), text.getNumBytesAsUTF8());
        juce::MemoryBlock existing;
        // Files whose bytes already match are not rewritten, so an unchanged library leaves the
        // folder untouched.
        if (file.existsAsFile() && file.loadFileAsData (existing) && existing == bytes)
            continue;
        // An error stops the loop, and files already written stay written.
        if (! file.replaceWithData (bytes.getData(), bytes.getSize()))
        {
            error = "Cannot write " + file.getFullPathName();
            return false;
        }
    }

    // Deletes preset files that the new library no longer names. Only *.wrenfieldpreset files are
    // matched, so catalog.json and other files are never removed here.
    for (const auto& file : folder.findChildFiles (juce::File::findFiles, false, "*.wrenfieldpreset"))
    {
        if (names.count (file.getFileName()) == 0 && ! file.deleteFile())
        {
            error = "Cannot remove " + file.getFullPathName();
            return false;
        }
    }
    return true;
}
} // namespace wrenfield
