/*
 * Builds an approved factory catalogue in memory, then feeds it, and altered copies of it, through
 * parseFactoryCatalog to check sorting, every refusal message and the fall-back to legacy mode.
 * CatalogueData holds the catalogue JSON tree beside the preset texts it names, and hands the
 * parser a reader over a snapshot of those texts. The fixture's makeCatalogue fills it with one
 * generated preset per required slot, each approved by its own SHA-256. Further tests pin down the
 * file-name rules, exact category lookup, the embedded resource table and its two readers, and
 * that the embedded library loads whole.
 */
#include "library/FactoryLibrary.h"
#include "library/LegacyPresets.h"
#include "library/PresetCodec.h"
#include "resources/EmbeddedResources.h"
#include "tests/support/ProcessorHarness.h"

#include <gtest/gtest.h>
#include <juce_cryptography/juce_cryptography.h>

#include <functional>
#include <map>

namespace
{
using namespace wrenfield;

// Hex SHA-256 over the UTF-8 bytes of the text, the form both digest fields of a catalogue entry
// carry; a one-byte change in a file gives a different value.
juce::String sha256Of (const juce::String& text)
{
    return juce::SHA256 (text.toRawUTF8(), text.getNumBytesAsUTF8()).toHexString();
}

// A complete approved catalogue held in memory with the files it names, keyed by catalogue path.
struct CatalogueData
{
    // Root object of the catalogue; the accessors below dereference its members without checks, so
    // they expect the shape makeCatalogue builds.
    juce::var catalog;
    // Preset texts keyed by the exact path string stored in each entry, so an entry given a new
    // path needs its text stored under that path too, as the category move case does.
    std::map<juce::String, juce::String> files;

    juce::DynamicObject& root() const { return *catalog.getDynamicObject(); }
    juce::Array<juce::var>& entries() const { return *catalog["entries"].getArray(); }
    juce::DynamicObject& entry (int index) const { return *entries().getReference (index).getDynamicObject(); }
    juce::DynamicObject& approval (int index) const { return *entry (index).getProperty ("approval").getDynamicObject(); }
    juce::DynamicObject& review (int index) const
    {
        return *catalog["legacyReviews"].getArray()->getReference (index).getDynamicObject();
    }

    juce::String path (int index) const { return entry (index).getProperty ("path").toString(); }
    // std::map::at throws std::out_of_range when the entry's path has no text.
    juce::String file (int index) const { return files.at (path (index)); }

    // Replaces a file and vouches for it in both digest fields, as a regenerated catalogue would.
    void setFile (int index, const juce::String& text)
    {
        // The path is read before the digests change, so the text lands under the entry's current
        // path; updating both digests keeps an edited file passing the digest and approval checks,
        // which isolates whatever else the edit breaks.
        files[path (index)] = text;
        entry (index).setProperty ("sha256", sha256Of (text));
        approval (index).setProperty ("sha256", sha256Of (text));
    }

    juce::String text() const { return juce::JSON::toString (catalog); }

    // The lambda captures a copy of the map, so edits to data after this call do not reach the
    // parser; an unknown path yields an empty string, which the parser reports as missing content.
    FactoryContentReader reader() const
    {
        return [copy = files] (const juce::String& path)
        {
            const auto found = copy.find (path);
            return found != copy.end() ? found->second : juce::String();
        };
    }
};

class FactoryLibraryTest : public ::testing::Test
{
protected:
    // Declared before state so the processor exists when the reference below is bound; each test
    // gets a fresh instance.
    std::unique_ptr<WrenfieldAudioProcessor> processor = test::makeProcessor();
    juce::AudioProcessorValueTreeState& state = processor->getValueTreeState();

    // Starts from the state's default values and changes only filterCutoff, so files differ by
    // cutoff and therefore by digest. EXPECT_TRUE is used because gtest's ASSERT macros cannot be
    // used in a function that returns a value.
    juce::String presetFile (const juce::String& name, float cutoffHz) const
    {
        PresetFileData data;
        data.name = name;
        data.author = "Orbisant";
        data.pluginVersion = "0.12.0";
        data.description = "Developer candidate; not an approved Factory preset.";
        data.values = readDefaultParameterValues (state);
        data.values[toIndex (ParameterIndex::filterCutoff)] = cutoffHz;
        juce::String json, error;
        EXPECT_TRUE (writePresetJson (state, data, json, error, true)) << error;
        return json;
    }

    // Every category filled with the required count, in catalogue order.
    CatalogueData makeCatalogue() const
    {
        CatalogueData data;
        // The var takes shared ownership of the root object, so properties set later through the
        // raw pointer are seen through the var.
        auto* root = new juce::DynamicObject();
        data.catalog = juce::var (root);
        root->setProperty ("format", "WrenfieldFactoryLibrary");
        root->setProperty ("schemaVersion", 1);
        root->setProperty ("status", "approved");
        // 116 is the total that the loop below fills from requiredFactoryCategoryCounts; the fault
        // cases show the parser refuses a different entry count or a non-integer value here.
        root->setProperty ("expectedActiveCount", 116);

        juce::Array<juce::var> reviews;
        // Four reviews with ids factory:0 to factory:3; the fault cases show the parser wants
        // exactly this set, each decided and each with non-blank evidence.
        for (int i = 0; i < 4; ++i)
        {
            auto* review = new juce::DynamicObject();
            review->setProperty ("id", "factory:" + juce::String (i));
            review->setProperty ("decision", "replaced");
            review->setProperty ("evidence", "Replaced by the factory library.");
            reviews.add (juce::var (review));
        }
        root->setProperty ("legacyReviews", reviews);

        juce::Array<juce::var> entries;
        int serial = 0;
        for (int c = 0; c < numFactoryCategories; ++c)
        {
            const auto& category = factoryCategories[(std::size_t) c];
            // Slots are numbered from 1 and zero-padded to three digits: the first deep slot gives
            // name DEEP_001, path Low Strums/DEEP_001.wrenfieldpreset and id factory12:deep-001,
            // as the sorting test confirms.
            for (int n = 1; n <= requiredFactoryCategoryCounts[(std::size_t) c]; ++n)
            {
                const auto number = juce::String (n).paddedLeft ('0', 3);
                const auto name = juce::String (category.namePrefix) + "_" + number;
                const auto path = juce::String (category.folderName) + "/" + name + ".wrenfieldpreset";
                // serial runs across all categories, so cutoffs go 300, 350, 400 Hz and on: entry
                // 9 gets 300 + 50 × 9 = 750 Hz and the 116th gets 300 + 50 × 115 = 6050 Hz.
                const auto file = presetFile (name, 300.0f + 50.0f * (float) serial++);
                data.files[path] = file;

                auto* approval = new juce::DynamicObject();
                approval->setProperty ("by", "user");
                approval->setProperty ("decision", "approved");
                approval->setProperty ("evidence", "Checked by the test.");
                // The approval digest and the entry digest start equal; the fault cases break each
                // one on its own.
                approval->setProperty ("sha256", sha256Of (file));

                auto* entry = new juce::DynamicObject();
                entry->setProperty ("id", "factory12:" + juce::String (category.namePrefix).toLowerCase() + "-" + number);
                entry->setProperty ("category", category.id);
                entry->setProperty ("name", name);
                entry->setProperty ("contentVersion", "0.12.0");
                entry->setProperty ("path", path);
                entry->setProperty ("sha256", sha256Of (file));
                entry->setProperty ("approval", juce::var (approval));
                entries.add (juce::var (entry));
            }
        }
        root->setProperty ("entries", entries);
        return data;
    }

    // Serialises the tree to text on every call, so the parser sees whatever mutations were made
    // before it.
    bool parse (const CatalogueData& data, FactoryLibrary& library, bool requireApproved = false) const
    {
        return parseFactoryCatalog (state, data.text(), data.reader(), requireApproved, library);
    }

    // Replaces only the first match; a missing pattern is reported as a test failure naming the
    // pattern.
    static juce::String replacedOnce (const juce::String& text, const juce::String& from, const juce::String& to)
    {
        const int at = text.indexOf (from);
        EXPECT_GE (at, 0) << from;
        return text.replaceSection (at, from.length(), to);
    }
};

TEST_F (FactoryLibraryTest, AValidCatalogueLoadsSortedWithLegacyModeOff)
{
    auto data = makeCatalogue();
    // A name in lower case sorts among the others ignoring case; catalogue order does not count.
    data.entry (9).setProperty ("name", "deep_010");
    // The file is regenerated under the new name with the same 750 Hz cutoff entry 9 already had,
    // and setFile re-vouches for it so the renamed entry stays valid.
    data.entry (9).setProperty ("path", "Low Strums/deep_010.wrenfieldpreset");
    data.setFile (9, presetFile ("deep_010", 750.0f));
    // Swapping the first and last entries, and entries 1 and 2, leaves the input out of order, so
    // only the parser's sort can restore it.
    data.entries().swap (0, 115);
    data.entries().swap (1, 2);

    FactoryLibrary library;
    ASSERT_TRUE (parse (data, library)) << library.error;
    EXPECT_FALSE (library.legacyMode);
    EXPECT_TRUE (library.error.isEmpty());
    ASSERT_EQ (library.entries.size(), 116u);

    // Each neighbouring pair must ascend by category index, then by name compared without case;
    // the comparison is strict, so two equal names in one category would fail.
    for (std::size_t i = 1; i < library.entries.size(); ++i)
    {
        const auto& a = library.entries[i - 1];
        const auto& b = library.entries[i];
        SCOPED_TRACE (b.name);
        const int categoryA = findFactoryCategory (a.category);
        const int categoryB = findFactoryCategory (b.category);
        EXPECT_TRUE (categoryA < categoryB || (categoryA == categoryB && a.name.compareIgnoreCase (b.name) < 0));
    }

    const auto& first = library.entries.front();
    EXPECT_EQ (first.id, "factory12:deep-001");
    EXPECT_EQ (first.name, "DEEP_001");
    EXPECT_EQ (first.category, "deep");
    EXPECT_EQ (first.author, "Orbisant");
    EXPECT_EQ (first.contentVersion, "0.12.0");
    EXPECT_EQ (first.path, "Low Strums/DEEP_001.wrenfieldpreset");
    EXPECT_EQ (first.sha256, sha256Of (data.files.at (first.path)));
    EXPECT_FLOAT_EQ (first.values[toIndex (ParameterIndex::filterCutoff)], 300.0f);
    // deep_010 sorts between DEEP_009 and DEEP_011 because case is ignored, which puts it back at
    // index 9; the last name is EXP_016 because the experimental required count used here is 16.
    EXPECT_EQ (library.entries[9].name, "deep_010");
    EXPECT_EQ (library.entries.back().name, "EXP_016");
}

TEST_F (FactoryLibraryTest, EachFaultGivesItsTextAndLeavesLegacyMode)
{
    using Mutation = std::function<void (CatalogueData&)>;
    // Edits go through setFile, so both digests follow the new text and the expected error comes
    // from the content itself, not from a digest mismatch.
    const auto setFileText = [this] (int index, std::function<juce::String (const juce::String&)> edit)
    {
        return [index, edit] (CatalogueData& d) { d.setFile (index, edit (d.file (index))); };
    };
    const auto replaceInFile = [&] (int index, const juce::String& from, const juce::String& to)
    {
        return setFileText (index, [from, to] (const juce::String& text) { return replacedOnce (text, from, to); });
    };
    // Several faults share one message; each case pairs its fault with the exact text the parser
    // must leave in library.error.
    const juce::String schema = "Invalid Factory manifest format/schema.";
    const juce::String reviews = "Factory entries and all four Legacy reviews are required.";
    const juce::String identity = "Invalid Factory category, identity, name or content version.";
    const juce::String duplicate = "Duplicate final Factory identity/name.";
    const juce::String unsafe = "Unsafe/duplicate Factory filename.";
    const juce::String approval = "Missing user approval of this exact final preset file.";
    const juce::String content = "Missing or changed Factory content.";
    const juce::String count = "Final Factory library has the wrong approved active count.";
    const juce::String noncanonical = "Noncanonical final parameter.";

    struct FaultCase
    {
        const char* what;
        Mutation mutate;
        juce::String expectedError;
    };
    // Cases cover the document shape, the legacy reviews, entry identity, paths, approvals, the
    // preset file and the counts. Types count as well as values: 1.0, the 64-bit 1 << 33 and 116.0
    // are refused where the valid catalogue holds plain integers.
    const FaultCase cases[] = {
        { "one byte of the first file changed",
          [] (CatalogueData& d) { d.files[d.path (0)] = replacedOnce (d.file (0), "Orbisant", "Orbisanu"); }, content },
        { "first file missing", [] (CatalogueData& d) { d.files.erase (d.path (0)); }, content },
        { "format in other case", [] (CatalogueData& d) { d.root().setProperty ("format", "wrenfieldFactoryLibrary"); }, schema },
        { "schemaVersion 1.0", [] (CatalogueData& d) { d.root().setProperty ("schemaVersion", 1.0); }, schema },
        { "schemaVersion 64-bit", [] (CatalogueData& d) { d.root().setProperty ("schemaVersion", (juce::int64) 1 << 33); }, schema },
        { "no entries array", [] (CatalogueData& d) { d.root().setProperty ("entries", "none"); }, reviews },
        { "three legacy reviews", [] (CatalogueData& d) { d.catalog["legacyReviews"].getArray()->remove (3); }, reviews },
        { "duplicate legacy review",
          [] (CatalogueData& d) { d.review (3).setProperty ("id", "factory:0"); }, "Invalid or duplicate Legacy review." },
        { "unknown legacy review",
          [] (CatalogueData& d) { d.review (1).setProperty ("id", "factory:4"); }, "Invalid or duplicate Legacy review." },
        { "undecided legacy review",
          [] (CatalogueData& d) { d.review (2).setProperty ("decision", "OPEN"); }, "Legacy decisions are incomplete." },
        { "legacy review without evidence",
          [] (CatalogueData& d) { d.review (0).setProperty ("evidence", "   "); }, "A Legacy decision needs explicit user evidence." },
        { "curation mode with entries",
          [] (CatalogueData& d)
          {
              // Curation status with every review still OPEN would parse as a legacy-mode
              // catalogue, except that the 116 entries remain.
              d.root().setProperty ("status", "awaiting-user-curation");
              for (int i = 0; i < 4; ++i)
                  d.review (i).setProperty ("decision", "OPEN");
          },
          "Unapproved catalogue must not contain final sounds." },
        { "status draft", [] (CatalogueData& d) { d.root().setProperty ("status", "draft"); }, count },
        { "115 entries", [] (CatalogueData& d) { d.entries().remove (115); }, count },
        { "expectedActiveCount 116.0", [] (CatalogueData& d) { d.root().setProperty ("expectedActiveCount", 116.0); }, count },
        { "unknown category", [] (CatalogueData& d) { d.entry (3).setProperty ("category", "Deep"); }, identity },
        { "id without prefix", [] (CatalogueData& d) { d.entry (3).setProperty ("id", "Factory12:deep-004"); }, identity },
        { "empty slug", [] (CatalogueData& d) { d.entry (3).setProperty ("id", "factory12:"); }, identity },
        { "slug in capitals", [] (CatalogueData& d) { d.entry (3).setProperty ("id", "factory12:DEEP-004"); }, identity },
        { "slug of 81 characters",
          [] (CatalogueData& d) { d.entry (3).setProperty ("id", "factory12:" + juce::String::repeatedString ("a", 81)); }, identity },
        { "reserved name", [] (CatalogueData& d) { d.entry (3).setProperty ("name", "con"); }, identity },
        { "blank content version", [] (CatalogueData& d) { d.entry (3).setProperty ("contentVersion", " "); }, identity },
        { "duplicate id", [] (CatalogueData& d) { d.entry (5).setProperty ("id", "factory12:deep-001"); }, duplicate },
        { "names that differ in case", [] (CatalogueData& d) { d.entry (5).setProperty ("name", "deep_001"); }, duplicate },
        { "path in another category",
          [] (CatalogueData& d) { d.entry (3).setProperty ("path", "Warm & Soft/DEEP_004.wrenfieldpreset"); },
          "Factory category/path mismatch." },
        { "sub-folder path", [] (CatalogueData& d) { d.entry (3).setProperty ("path", "Low Strums/x/DEEP_004.wrenfieldpreset"); }, unsafe },
        { "capitalised extension",
          [] (CatalogueData& d) { d.entry (3).setProperty ("path", "Low Strums/DEEP_004.WRENFIELDPRESET"); }, unsafe },
        { "file name used twice",
          [] (CatalogueData& d) { d.entry (3).setProperty ("path", "Low Strums/deep_001.wrenfieldpreset"); }, unsafe },
        { "approval by someone else", [] (CatalogueData& d) { d.approval (7).setProperty ("by", "developer"); }, approval },
        { "approval pending", [] (CatalogueData& d) { d.approval (7).setProperty ("decision", "pending"); }, approval },
        { "approval without evidence", [] (CatalogueData& d) { d.approval (7).setProperty ("evidence", ""); }, approval },
        { "approval of another digest",
          [] (CatalogueData& d) { d.approval (7).setProperty ("sha256", d.entry (8).getProperty ("sha256")); }, approval },
        { "no approval", [] (CatalogueData& d) { d.entry (7).removeProperty ("approval"); }, approval },
        { "file that is not JSON", [] (CatalogueData& d) { d.setFile (9, "not json"); }, "Preset JSON is invalid." },
        { "file of another name", replaceInFile (9, "\"DEEP_010\"", "\"DEEP_999\""), "Factory name differs from preset file." },
        { "61 parameters", replaceInFile (9, "\"masterTune\": 440.0,", ""), "Final preset must contain all 62 sound parameters." },
        { "misspelt id", replaceInFile (9, "\"masterTune\"", "\"masterTuning\""), noncanonical },
        { "1.5 for a discrete value", replaceInFile (9, "\"unisonVoices\": 2", "\"unisonVoices\": 1.5"),
          "Non-integral final discrete parameter." },
        { "true for a switch", replaceInFile (9, "\"filterEnabled\": 1", "\"filterEnabled\": true"), noncanonical },
        { "value beyond its range", replaceInFile (9, "\"outputGain\": -3.0", "\"outputGain\": 7.0"), noncanonical },
        { "value that canonicalisation moves", replaceInFile (9, "\"outputGain\": -3.0", "\"outputGain\": -3.04"),
          "Final parameter changes during canonicalization." },
        { "entry moved to another category",
          [] (CatalogueData& d)
          {
              // The text is copied under the new path and the entry is recategorised, so the total
              // stays 116 and name, path and category still agree; only the deep and warm counts
              // are now wrong.
              d.files["Warm & Soft/DEEP_014.wrenfieldpreset"] = d.file (13);
              d.entry (13).setProperty ("category", "warm");
              d.entry (13).setProperty ("path", "Warm & Soft/DEEP_014.wrenfieldpreset");
          },
          "A Factory category has the wrong approved sound count." },
    };

    const auto valid = makeCatalogue();
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Parsing the valid text builds a fresh object tree; copying valid.catalog would share its
        // reference-counted objects and let one case's mutation leak into the next. The files map
        // is copied by value.
        CatalogueData data { juce::JSON::parse (valid.text()), valid.files };
        c.mutate (data);

        FactoryLibrary library;
        // Stale entries and legacyMode false make it visible that a failed parse empties the list
        // and switches legacy mode back on.
        library.entries.resize (3);
        library.legacyMode = false;
        EXPECT_FALSE (parse (data, library));
        EXPECT_EQ (library.error, c.expectedError);
        EXPECT_TRUE (library.entries.empty());
        EXPECT_TRUE (library.legacyMode);
    }
}

TEST_F (FactoryLibraryTest, RefusesCatalogueTextsThatAreNotOneSmallObject)
{
    const auto valid = makeCatalogue().text();
    // Empty text, text that is not JSON, a JSON array, and the valid catalogue padded with spaces
    // to 1048577 characters, one past 1 MiB; the text is all ASCII, so characters equal UTF-8
    // bytes.
    const juce::String texts[] = { {}, "not json", "[]", valid + juce::String::repeatedString (" ", 1048577 - valid.length()) };
    for (const auto& text : texts)
    {
        SCOPED_TRACE (text.substring (0, 20));
        FactoryLibrary library;
        // The reader returns nothing, yet every text gets the schema error, not the content error,
        // so each is refused before file content is checked.
        EXPECT_FALSE (parseFactoryCatalog (state, text, [] (const juce::String&) { return juce::String(); }, false, library));
        EXPECT_EQ (library.error, "Invalid Factory manifest format/schema.");
        EXPECT_TRUE (library.legacyMode);
    }

    // One byte under the limit the same catalogue loads.
    FactoryLibrary library;
    // This call needs the real files, because a catalogue within the size limit goes on to check
    // every file.
    const auto files = makeCatalogue();
    EXPECT_TRUE (parseFactoryCatalog (state, valid + juce::String::repeatedString (" ", 1048576 - valid.length()),
                                      files.reader(), false, library))
        << library.error;
}

TEST_F (FactoryLibraryTest, ACatalogueAwaitingCurationLoadsInLegacyModeUnlessApprovalIsRequired)
{
    // Curation status, no entries and every review OPEN is the one shape shown to parse while
    // staying in legacy mode.
    auto data = makeCatalogue();
    data.root().setProperty ("status", "awaiting-user-curation");
    data.entries().clear();
    for (int i = 0; i < 4; ++i)
        data.review (i).setProperty ("decision", "OPEN");

    FactoryLibrary library;
    // Without requireApproved this counts as success, with an empty list and no error.
    EXPECT_TRUE (parse (data, library, false));
    EXPECT_TRUE (library.legacyMode);
    EXPECT_TRUE (library.error.isEmpty());
    EXPECT_TRUE (library.entries.empty());

    // The same library object is reused; with requireApproved the same input fails and still
    // leaves legacy mode on.
    EXPECT_FALSE (parse (data, library, true));
    EXPECT_EQ (library.error, "OPEN: the final user-approved Factory presets are not present.");
    EXPECT_TRUE (library.legacyMode);
}

TEST_F (FactoryLibraryTest, SafeFileNames)
{
    struct NameCase { juce::String name; bool safe; };
    const NameCase cases[] = {
        { "DEEP_001", true },
        { "DEEP_001.wrenfieldpreset", true },
        { "Warm pad 2", true },
        { "", false },
        { " DEEP", false },
        { "DEEP ", false },
        { "two  spaces", false },
        { juce::String::repeatedString ("a", 80), true },
        { juce::String::repeatedString ("a", 81), false },
        { juce::String::repeatedString (juce::String::charToString (0x00e9), 80), true },
        { "a<b", false }, { "a>b", false }, { "a:b", false }, { "a\"b", false }, { "a/b", false },
        { "a\\b", false }, { "a|b", false }, { "a?b", false }, { "a*b", false },
        { "tab\there", false },
        { juce::String::charToString (0x1f) + "x", false },
        { "ends with dot.", false },
        { "CON", false }, { "con", false }, { "Con.wrenfieldpreset", false }, { "prn", false },
        { "aux.txt", false }, { "NUL", false }, { "nul.a.b", false },
        { "COM1", false }, { "com9.wrenfieldpreset", false }, { "Lpt3", false },
        { "COM0", true }, { "LPT0", true }, { "COM10", true }, { "LPT10.x", true }, { "COMA", true },
        { "CONSOLE", true }, { "Concert", true }, { "CONx.wrenfieldpreset", true }, { "x.CON", true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (isSafeFactoryFileName (c.name), c.safe);
    }
}

TEST_F (FactoryLibraryTest, CategoriesByExactId)
{
    // Listed in index order; the loop also checks that the per-category counts add up to
    // factoryPresetCount.
    const char* const ids[] = { "deep", "warm", "bright", "emotional", "atmospheric", "arp", "poly", "experimental" };
    int total = 0;
    for (int i = 0; i < numFactoryCategories; ++i)
    {
        EXPECT_EQ (findFactoryCategory (ids[i]), i);
        total += requiredFactoryCategoryCounts[(std::size_t) i];
    }
    EXPECT_EQ (total, factoryPresetCount);
    // Lookup is exact: an empty id, a different case, a trailing space and a prefix all give -1.
    for (const auto* id : { "", "Deep", "deep ", "emo" })
        EXPECT_EQ (findFactoryCategory (id), -1) << id;
}

// The catalogue first, then each category's fixed slots in order.
juce::StringArray expectedEmbeddedFileNames()
{
    // Each row is a file-name prefix followed by slot numbers or inclusive ranges; for example,
    // ATM 001-013 015-018 expands to ATM_001 through ATM_013 and ATM_015 through ATM_018.
    const char* const slots[] = {
        "DEEP 001-009 012 015 016 018 020",
        "WARM 001-005 008 010 011 013-015 019 020",
        "BRIGHT 001 005-007 009-011 013-017",
        "EMO 001-004 006 008 011 012 014-020",
        "ATM 001-013 015-018",
        "ARP 002 003 007 010 011 013 015-017 020",
        "POLY 001-004 006-020",
        "EXP 001-007 010-012 014-016 018-020",
    };
    juce::StringArray names { "catalog.json" };
    for (const auto* row : slots)
    {
        auto groups = juce::StringArray::fromTokens (row, " ", {});
        const auto prefix = groups[0];
        groups.remove (0);
        for (const auto& group : groups)
        {
            // getIntValue reads "009" as 9; a group without a dash becomes a range of one number.
            const int first = group.upToFirstOccurrenceOf ("-", false, false).getIntValue();
            const int last = group.containsChar ('-') ? group.fromFirstOccurrenceOf ("-", false, false).getIntValue() : first;
            for (int n = first; n <= last; ++n)
                names.add (prefix + "_" + juce::String (n).paddedLeft ('0', 3) + ".wrenfieldpreset");
        }
    }
    return names;
}

TEST (EmbeddedResourcesTest, EveryFileIsFoundByItsResourceName)
{
    const auto expected = expectedEmbeddedFileNames();
    // One catalogue plus 116 presets.
    ASSERT_EQ (expected.size(), 117);
    ASSERT_EQ (embeddedResourceCount, 117);

    for (int i = 0; i < embeddedResourceCount; ++i)
    {
        SCOPED_TRACE (expected[i]);
        EXPECT_EQ (juce::String (embeddedOriginalFileNames[i]), expected[i]);
        // Resource names are the original names with every dot turned into an underscore, so
        // DEEP_001.wrenfieldpreset becomes DEEP_001_wrenfieldpreset.
        EXPECT_EQ (juce::String (embeddedResourceNames[i]), expected[i].replaceCharacter ('.', '_'));

        int size = -1;
        const char* data = findEmbeddedResource (embeddedResourceNames[i], size);
        ASSERT_NE (data, nullptr);
        ASSERT_GT (size, 0);
        // The byte just past size must be zero, so the data can also be read as a C string.
        EXPECT_EQ (data[size], 0);
        EXPECT_EQ (juce::String::fromUTF8 (data, size), readEmbeddedFactoryFile (expected[i]));
    }

    // Null, empty, an original file name instead of a resource name, a case change, a deep slot
    // that is not embedded, and a real name with extra characters must all miss.
    for (const char* unknown : { static_cast<const char*> (nullptr), "", "catalog.json", "Catalog_json", "DEEP_010_wrenfieldpreset",
                                 "DEEP_001_wrenfieldpresetx" })
    {
        SCOPED_TRACE (unknown == nullptr ? "null" : unknown);
        // size starts non-zero so the test shows that a miss writes 0 into it.
        int size = 7;
        EXPECT_EQ (findEmbeddedResource (unknown, size), nullptr);
        EXPECT_EQ (size, 0);
    }
}

TEST (EmbeddedResourcesTest, FilesAreReadByExactNameAndLastPathPart)
{
    const auto deep = readEmbeddedFactoryFile ("DEEP_001.wrenfieldpreset");
    EXPECT_TRUE (deep.startsWith ("{\n  \"format\": \"BriarnookPreset\","));
    // Preset files are embedded with LF line ends only.
    EXPECT_FALSE (deep.containsChar ('\r'));
    EXPECT_TRUE (deep.endsWithChar ('}'));
    // readEmbeddedFactoryFile matches the bare file name exactly and with case, while
    // readEmbeddedFactoryContent looks up the last path part whatever the folder is; a path ending
    // in a slash has no last part and yields empty.
    EXPECT_TRUE (readEmbeddedFactoryFile ("deep_001.wrenfieldpreset").isEmpty());
    EXPECT_TRUE (readEmbeddedFactoryFile ("Low Strums/DEEP_001.wrenfieldpreset").isEmpty());
    EXPECT_EQ (readEmbeddedFactoryContent ("Low Strums/DEEP_001.wrenfieldpreset"), deep);
    EXPECT_EQ (readEmbeddedFactoryContent ("Elsewhere/DEEP_001.wrenfieldpreset"), deep);
    EXPECT_EQ (readEmbeddedFactoryContent ("DEEP_001.wrenfieldpreset"), deep);
    EXPECT_TRUE (readEmbeddedFactoryContent ("Low Strums/").isEmpty());

    const auto catalogue = readEmbeddedFactoryFile ("catalog.json");
    // The catalogue uses CRLF: its first LF directly follows a CR, and removing every CRLF leaves
    // no bare LF.
    EXPECT_EQ (catalogue.indexOf ("\n"), catalogue.indexOf ("\r\n") + 1);
    EXPECT_EQ (catalogue.replace ("\r\n", "").indexOfChar ('\n'), -1);
}

TEST_F (FactoryLibraryTest, TheEmbeddedLibraryLoadsWhole)
{
    // Loads from the embedded catalogue and files; the embedded slots are not contiguous, so the
    // last entry is EXP_020 rather than the sixteenth experimental slot.
    const auto library = loadEmbeddedFactoryLibrary (state);
    EXPECT_FALSE (library.legacyMode);
    EXPECT_EQ (library.error, "");
    ASSERT_EQ (library.entries.size(), 116u);
    EXPECT_EQ (library.entries.front().name, "DEEP_001");
    EXPECT_EQ (library.entries.front().id, "factory12:deep-001");
    EXPECT_EQ (library.entries.front().path, "Low Strums/DEEP_001.wrenfieldpreset");
    EXPECT_EQ (library.entries.back().name, "EXP_020");
    EXPECT_EQ (library.entries.back().category, "experimental");

    // A fresh instance still shows the legacy name: no factory preset is the default sound.
    for (const auto& entry : library.entries)
    {
        EXPECT_EQ (entry.author, "Orbisant");
        EXPECT_FALSE (parameterValuesMatch (state, entry.values, 1e-5f)) << entry.name;
    }
    EXPECT_EQ (findMatchingLegacyPreset (state), 0);
}
} // namespace
