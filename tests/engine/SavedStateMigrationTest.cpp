/*
 * Tests how migrateSavedState turns a state written by an older version into one that matches the
 * current parameter layout, and how the processor's restore path uses it. Each direct test pairs a
 * "current" tree, whose values differ from every default, with a loaded tree, then checks the
 * result child by child. A saved value is taken over. Some missing values keep the current value.
 * Switches of sections the old state never mentioned get values that keep those sections silent,
 * and every other missing value gets its layout default. Further tests cover attack repair,
 * dropped non-numeric values, refused roots and matching by id, and the fixture pushes XML through
 * setStateInformation as a host would.
 */
#include "engine/SavedStateMigration.h"
#include "engine/ParameterLayout.h"
#include "tests/support/ProcessorHarness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
using namespace wrenfield;

// Parameters that older states may lack but that have no compatibility value: they keep whatever
// the processor holds.
const char* const keptWhenMissing[] = { "outputGain", "masterTune", "ampAttack", "ampDecay", "ampSustain",
                                        "ampRelease", "filterEnabled", "filterCutoff", "filterResonance",
                                        "filterDrive", "filterKeyTracking", "filterEnvAmount", "filterAttack",
                                        "filterDecay", "filterSustain", "filterRelease" };

// What a missing parameter gets when no parameter of its section was saved: the section stays out of
// the sound. Every other missing parameter with a compatibility value gets its layout default.
struct UnseenValue { const char* id; const char* section; double value; };
// The test looks each entry up by id. If the case's flag for its section is false, the value here
// is expected; if it is true, the layout default stands. Which saved ids make a section count as
// seen is fixed by the oldStates rows: transientLevel or noiseEnabled for transient, osc2Level for
// osc2, unisonVoices or stereoSpread for unison.
const UnseenValue unseenValues[] = { { "transientEnabled", "transient", 0.0 }, { "noiseEnabled", "transient", 0.0 },
                                     { "osc2Enabled", "osc2", 0.0 },           { "unisonVoices", "unison", 1.0 },
                                     { "unisonDetune", "unison", 0.0 },        { "stereoSpread", "unison", 0.0 } };

// The processor's state before the load: every value distinct from every default and compatibility
// value, so "kept" can be told apart from "replaced".
double currentValueOf (int index) { return 1000.0 + index; }

// Builds a tree shaped like the processor's own state: a WrenfieldState root with one PARAM child
// per parameter in layout order. The extra root property fromCurrent lets
// ChildrenAreMatchedByIdAlone show that the result's root properties come from the loaded tree
// only.
juce::ValueTree makeCurrentState()
{
    juce::ValueTree state ("WrenfieldState");
    state.setProperty ("fromCurrent", true, nullptr);
    for (int i = 0; i < numParameters; ++i)
    {
        juce::ValueTree child ("PARAM");
        child.setProperty ("id", parameterIds[(std::size_t) i], nullptr);
        child.setProperty ("value", currentValueOf (i), nullptr);
        state.appendChild (child, nullptr);
    }
    return state;
}

juce::ValueTree fromXml (const char* xml)
{
    const auto element = juce::parseXML (juce::String (xml));
    // parseXML gives null on malformed text; an invalid tree is returned then, so a bad literal
    // fails on isValid instead of dereferencing null.
    return element != nullptr ? juce::ValueTree::fromXml (*element) : juce::ValueTree();
}

juce::ValueTree childFor (const juce::ValueTree& state, const char* id)
{
    // Returns the first child whose id matches, or an invalid tree when none does, so a caller can
    // test presence with isValid.
    return state.getChildWithProperty ("id", juce::String (id));
}

double valueIn (const juce::ValueTree& state, const char* id)
{
    // A missing child or missing value gives a void var, which reads as 0.0, so tests that need
    // absence use hasProperty rather than this helper.
    return static_cast<double> (childFor (state, id).getProperty ("value"));
}

template <std::size_t size>
bool contains (const char* const (&ids)[size], const juce::String& id)
{
    // True when any entry compares equal to id as text.
    return std::find_if (std::begin (ids), std::end (ids), [&id] (const char* each) { return id == each; })
        != std::end (ids);
}

// A state written by an older version, with the sections it knew about.
struct OldStateCase
{
    const char* description;
    const char* xml;
    // Whether the old state should count as having seen each section, which decides the
    // expectation for the unseenValues entries.
    bool transientSeen, osc2Seen, unisonSeen;
};

// For example, in "noise switch saved off" noiseEnabled is taken over as 0, while transientEnabled
// is missing but its section is seen, so it gets its layout default rather than 0.
const OldStateCase oldStates[] = {
    { "no parameters at all", R"(<WrenfieldState/>)", false, false, false },
    { "first release: envelope and filter only",
      R"(<WrenfieldState><PARAM id="outputGain" value="-6"/><PARAM id="masterTune" value="442"/>
         <PARAM id="ampAttack" value="0.01"/><PARAM id="ampDecay" value="0.5"/><PARAM id="ampSustain" value="0.2"/>
         <PARAM id="ampRelease" value="0.3"/><PARAM id="filterCutoff" value="900"/>
         <PARAM id="filterResonance" value="0.4"/></WrenfieldState>)",
      false, false, false },
    { "one transient parameter switches both layers on",
      R"(<WrenfieldState><PARAM id="transientLevel" value="-12"/></WrenfieldState>)", true, false, false },
    { "noise switch saved off, transient switch missing",
      R"(<WrenfieldState><PARAM id="noiseEnabled" value="0"/><PARAM id="noiseTone" value="0.7"/></WrenfieldState>)",
      true, false, false },
    { "second oscillator known, by its level only",
      R"(<WrenfieldState><PARAM id="osc2Level" value="-9"/><PARAM id="filterDrive" value="6"/></WrenfieldState>)",
      false, true, false },
    { "unison known, by its voice count only",
      R"(<WrenfieldState><PARAM id="unisonVoices" value="3"/></WrenfieldState>)", false, false, true },
    { "stereo spread alone marks unison as known",
      R"(<WrenfieldState><PARAM id="stereoSpread" value="0.8"/><PARAM id="lfoRate" value="2"/></WrenfieldState>)",
      false, false, true },
    { "every section known, effects not yet",
      R"(<WrenfieldState><PARAM id="transientEnabled" value="0"/><PARAM id="noiseLevel" value="-30"/>
         <PARAM id="osc2Enabled" value="1"/><PARAM id="osc2Octave" value="-1"/>
         <PARAM id="unisonDetune" value="12"/><PARAM id="lfoPitchAmount" value="5"/>
         <PARAM id="osc1Waveform" value="3"/></WrenfieldState>)",
      true, true, true },
};

// For each old state, the expected value of every parameter starts at its layout default. A saved
// value then overrides it; otherwise a parameter in keptWhenMissing keeps the current value;
// otherwise an unseen section forces the silent value.
TEST (SavedStateMigrationTest, OlderStatesGetTheirCompatibilityValues)
{
    const auto current = makeCurrentState();
    for (const auto& c : oldStates)
    {
        SCOPED_TRACE (c.description);
        const auto loaded = fromXml (c.xml);
        ASSERT_TRUE (loaded.isValid());
        const auto result = migrateSavedState (current, loaded);
        ASSERT_TRUE (result.isValid());
        // The result holds exactly one child per parameter however few the old state saved, so
        // every missing one was filled in.
        ASSERT_EQ (result.getNumChildren(), numParameters);

        for (int i = 0; i < numParameters; ++i)
        {
            const char* id = parameterIds[(std::size_t) i];
            SCOPED_TRACE (id);
            const auto saved = childFor (loaded, id);

            double expected = parameterSpecs[(std::size_t) i].defaultValue;
            if (saved.isValid())
                expected = saved.getProperty ("value").toString().getDoubleValue();
            else if (contains (keptWhenMissing, id))
                expected = currentValueOf (i);
            else
                for (const auto& unseen : unseenValues)
                    if (juce::String (unseen.id) == id)
                    {
                        const juce::String section (unseen.section);
                        const bool seen = section == "transient" ? c.transientSeen
                                        : section == "osc2"      ? c.osc2Seen
                                                                 : c.unisonSeen;
                        if (! seen)
                            expected = unseen.value;
                    }

            // Relative tolerance: for a current value of 1005 it is about 0.001, and for values
            // under 1 it stays 1e-6.
            EXPECT_NEAR (valueIn (result, id), expected, 1e-6 * std::max (1.0, std::abs (expected)));
        }
    }
}

// An empty old state switches every new section off, gives the remaining missing parameters their
// layout defaults and leaves those in the keep list at their current values.
TEST (SavedStateMigrationTest, EmptyOldStateSwitchesNewSectionsOff)
{
    // Spelled out once without the table above, as a project of the very first version loads.
    const auto result = migrateSavedState (makeCurrentState(), fromXml ("<WrenfieldState/>"));
    ASSERT_TRUE (result.isValid());
    EXPECT_EQ (valueIn (result, "transientEnabled"), 0.0);
    EXPECT_EQ (valueIn (result, "noiseEnabled"), 0.0);
    EXPECT_EQ (valueIn (result, "osc2Enabled"), 0.0);
    EXPECT_EQ (valueIn (result, "unisonVoices"), 1.0);
    EXPECT_EQ (valueIn (result, "unisonDetune"), 0.0);
    EXPECT_EQ (valueIn (result, "stereoSpread"), 0.0);
    EXPECT_EQ (valueIn (result, "osc2FineTune"), -7.0);
    EXPECT_EQ (valueIn (result, "chorusBypass"), 1.0);
    EXPECT_EQ (valueIn (result, "delaySyncDivision"), 1.0);
    EXPECT_EQ (valueIn (result, "delayTone"), 6000.0);
    EXPECT_EQ (valueIn (result, "reverbPreDelay"), 0.018);
    EXPECT_EQ (valueIn (result, "lfoRestartMode"), 1.0);
    EXPECT_EQ (valueIn (result, "fxOrder"), 0.0);
    EXPECT_EQ (valueIn (result, "filterCutoff"), currentValueOf ((int) toIndex (ParameterIndex::filterCutoff)));
    // Uses index 0 because the expectation relies on outputGain being the first parameter in the
    // layout.
    EXPECT_EQ (valueIn (result, "outputGain"), currentValueOf (0));
}

// Attack times are clamped into the range the rows imply, 0.001 to 2.0. Text counts only if the
// whole trimmed string parses as a number, and anything unreadable or non-finite falls back to
// 0.003 for ampAttack and 0.002 for filterAttack. A tiny value such as 1e-99999999999 is clamped
// to 0.001 rather than treated as unreadable.
TEST (SavedStateMigrationTest, AttackTimesAreRepaired)
{
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr double inf = std::numeric_limits<double>::infinity();
    struct AttackCase { const char* description; juce::var stored; double ampAttack, filterAttack; };
    const AttackCase cases[] = {
        { "number above the range", 5, 2.0, 2.0 },
        { "number inside", 0.3, 0.3, 0.3 },
        { "64-bit integer", (juce::int64) 1, 1.0, 1.0 },
        { "number below the range", -1.0, 0.001, 0.001 },
        { "NaN", nan, 0.003, 0.002 },
        { "infinity", inf, 0.003, 0.002 },
        { "text below the range", "0.0005", 0.001, 0.001 },
        { "text with exponent", "1.2e-2", 0.012, 0.012 },
        { "text with spaces", "  0.25 ", 0.25, 0.25 },
        { "text with sign", "+0.05", 0.05, 0.05 },
        { "text beyond double", "1e400", 0.003, 0.002 },
        { "exponent beyond the framework's int", "1e99999999999", 0.003, 0.002 },
        { "negative exponent beyond the framework's int", "1e-99999999999", 0.001, 0.001 },
        { "word", "abc", 0.003, 0.002 },
        { "text nan", "nan", 0.003, 0.002 },
        { "decimal comma", "1,5", 0.003, 0.002 },
        { "empty text", "", 0.003, 0.002 },
        { "only a sign", "-", 0.003, 0.002 },
        { "boolean", true, 0.003, 0.002 },
    };

    const auto current = makeCurrentState();
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.description);
        juce::ValueTree loaded ("WrenfieldState");
        // Both attack parameters get the same stored var, so one row checks the fallbacks of both.
        for (const char* id : { "ampAttack", "filterAttack" })
            loaded.appendChild (juce::ValueTree ("PARAM", { { "id", id }, { "value", c.stored } }), nullptr);

        const auto result = migrateSavedState (current, loaded);
        ASSERT_TRUE (result.isValid());
        for (const auto& [id, expected] : { std::pair { "ampAttack", c.ampAttack }, std::pair { "filterAttack", c.filterAttack } })
        {
            SCOPED_TRACE (id);
            const auto& stored = childFor (result, id).getProperty ("value");
            // The repaired value is written back as a double var even when it was stored as an
            // integer, int64 or text.
            EXPECT_TRUE (stored.isDouble());
            // Compared as floats so that parse rounding in text such as 1.2e-2 does not fail the
            // check.
            EXPECT_FLOAT_EQ ((float) static_cast<double> (stored), (float) expected);
        }
    }
}

// Outside the attack parameters, a finite numeric value is taken over exactly as stored, with text
// kept as text, spaces included. Anything else loses its value property; filterCutoff then does
// not keep the current value even though it would when missing.
TEST (SavedStateMigrationTest, NonNumericValuesAreDroppedNotTakenOver)
{
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr double inf = std::numeric_limits<double>::infinity();
    struct ValueCase { const char* description; juce::var stored; bool takenOver; };
    const ValueCase cases[] = {
        { "text number", "500", true },
        { "text with exponent and spaces", " 5e2 ", true },
        { "integer", 500, true },
        { "double", 500.0, true },
        { "text nan", "nan", false },
        { "text inf", "inf", false },
        { "text -inf", "-inf", false },
        { "double NaN", nan, false },
        { "double infinity", -inf, false },
        { "beyond the float range", "1e39", false },
        { "exponent beyond the framework's int", "1e99999999999", false },
        { "word", "bright", false },
        { "empty text", "", false },
        { "boolean", true, false },
    };

    const auto current = makeCurrentState();
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.description);
        juce::ValueTree loaded ("WrenfieldState");
        loaded.appendChild (juce::ValueTree ("PARAM", { { "id", "filterCutoff" }, { "value", c.stored } }), nullptr);
        // filterCutoff is in keptWhenMissing and lfoRate is not, so the dropping rule is checked
        // for both kinds.
        loaded.appendChild (juce::ValueTree ("PARAM", { { "id", "lfoRate" }, { "value", c.stored } }), nullptr);

        const auto result = migrateSavedState (current, loaded);
        ASSERT_TRUE (result.isValid());
        for (const char* id : { "filterCutoff", "lfoRate" })
        {
            SCOPED_TRACE (id);
            const auto target = childFor (result, id);
            if (c.takenOver)
                EXPECT_EQ (target.getProperty ("value"), c.stored);
            else
                EXPECT_FALSE (target.hasProperty ("value"));   // the parameter state then sets its default
        }
    }
}

// Requires both trees to be valid and the loaded root to be named exactly WrenfieldState; the
// lower-case root shows that the name comparison is case-sensitive.
TEST (SavedStateMigrationTest, RefusesInvalidTreesAndForeignRoots)
{
    const auto current = makeCurrentState();
    const auto foreign = fromXml (R"(<OtherSynthState><PARAM id="filterCutoff" value="500"/></OtherSynthState>)");
    EXPECT_FALSE (migrateSavedState (current, foreign).isValid());
    EXPECT_FALSE (migrateSavedState (current, juce::ValueTree()).isValid());
    EXPECT_FALSE (migrateSavedState (juce::ValueTree(), fromXml ("<WrenfieldState/>")).isValid());
    EXPECT_FALSE (migrateSavedState (current, fromXml ("<wrenfieldstate/>")).isValid());
}

TEST (SavedStateMigrationTest, ChildrenAreMatchedByIdAlone)
{
    const auto current = makeCurrentState();
    // The root property, an unknown id, a child without an id, a non-PARAM child type, children
    // without a value and a duplicate id each exercise one matching rule.
    const auto loaded = fromXml (R"(<WrenfieldState version="0.9">
        <PARAM id="futureKnob" value="3"/>
        <PARAM value="7"/>
        <SETTING id="filterCutoff" value="640" note="kept"/>
        <PARAM id="ampDecay"/>
        <PARAM id="filterAttack"/>
        <PARAM id="lfoRate" value="1" extra="x"/>
        <PARAM id="lfoRate" value="3"/>
      </WrenfieldState>)");
    const auto result = migrateSavedState (current, loaded);
    ASSERT_TRUE (result.isValid());

    // Unknown ids and children without an id add nothing.
    EXPECT_EQ (result.getNumChildren(), numParameters);
    EXPECT_FALSE (childFor (result, "futureKnob").isValid());

    // The root carries exactly the loaded root's properties.
    EXPECT_EQ (result.getProperty ("version").toString(), "0.9");
    EXPECT_FALSE (result.hasProperty ("fromCurrent"));

    // Any child type is matched; its other properties travel with it.
    EXPECT_EQ (valueIn (result, "filterCutoff"), 640.0);
    EXPECT_EQ (childFor (result, "filterCutoff").getProperty ("note").toString(), "kept");
    // The type comes from the current tree's child, not the loaded SETTING element; only the
    // properties are copied.
    EXPECT_EQ (childFor (result, "filterCutoff").getType().toString(), "PARAM");

    // A child without a value loses the current value, attack or not; nothing is repaired.
    EXPECT_FALSE (childFor (result, "ampDecay").hasProperty ("value"));
    // Attack repair applies only to a value that is present; an absent one stays absent.
    EXPECT_FALSE (childFor (result, "filterAttack").hasProperty ("value"));

    // A later duplicate replaces the earlier one's properties wholesale.
    EXPECT_EQ (valueIn (result, "lfoRate"), 3.0);
    EXPECT_FALSE (childFor (result, "lfoRate").hasProperty ("extra"));

    // The inputs are left as they were.
    EXPECT_EQ (valueIn (current, "filterCutoff"), currentValueOf ((int) toIndex (ParameterIndex::filterCutoff)));
    // Seven loaded children are still there, so nothing was moved out of the loaded tree.
    EXPECT_EQ (loaded.getNumChildren(), 7);
}

// Through the processor, as a host restores a project.
class SavedStateMigrationProcessorTest : public ::testing::Test
{
protected:
    // Each test gets a fresh processor, so values set by one test never reach another.
    std::unique_ptr<WrenfieldAudioProcessor> processor = test::makeProcessor();

    void restore (const juce::String& xml)
    {
        const auto element = juce::parseXML (xml);
        // ASSERT_NE in a void helper returns only from restore; the calling test goes on and fails
        // its later checks instead.
        ASSERT_NE (element, nullptr);
        juce::MemoryBlock blob;
        // Wraps the XML in the binary form that setStateInformation reads, as a host's saved chunk
        // would be.
        juce::AudioProcessor::copyXmlToBinary (*element, blob);
        processor->setStateInformation (blob.getData(), (int) blob.getSize());
    }
};

// unisonVoices set to 4 drops to 1 because unison is unseen, chorusBypass returns to 1, lfoRate
// gets its default, filterDrive keeps the 9 set before, and ampAttack 0 is clamped to 0.001.
TEST_F (SavedStateMigrationProcessorTest, OldProjectLoadsWithItsSectionsOff)
{
    test::setPlain (*processor, "unisonVoices", 4.0f);
    test::setPlain (*processor, "chorusBypass", 0.0f);
    test::setPlain (*processor, "lfoRate", 3.0f);
    test::setPlain (*processor, "filterDrive", 9.0f);

    restore (R"(<WrenfieldState><PARAM id="ampAttack" value="0"/><PARAM id="filterCutoff" value="900"/></WrenfieldState>)");

    struct Expected { const char* id; float value; };
    const Expected expected[] = { { "ampAttack", 0.001f },   { "filterCutoff", 900.0f },   { "filterDrive", 9.0f },
                                  { "transientEnabled", 0.0f }, { "noiseEnabled", 0.0f }, { "osc2Enabled", 0.0f },
                                  { "unisonVoices", 1.0f },  { "unisonDetune", 0.0f },     { "stereoSpread", 0.0f },
                                  { "chorusBypass", 1.0f },  { "lfoRate", 0.25f },         { "delayTone", 6000.0f } };
    for (const auto& e : expected)
    {
        SCOPED_TRACE (e.id);
        // Relative tolerance of 1e-4 to absorb the float round trip through normalised parameter
        // values.
        EXPECT_NEAR (test::getPlain (*processor, e.id), e.value, 1e-4f * std::max (1.0f, e.value));
    }
}

// Non-finite and word values are dropped, so each parameter takes its default even where a value
// was set before the restore.
TEST_F (SavedStateMigrationProcessorTest, CorruptValuesFallBackToDefaultsAndAreNotSavedAgain)
{
    test::setPlain (*processor, "filterCutoff", 500.0f);
    test::setPlain (*processor, "reverbMix", 0.9f);

    restore (R"(<WrenfieldState><PARAM id="filterCutoff" value="nan"/><PARAM id="reverbMix" value="inf"/>
                <PARAM id="delayMix" value="-inf"/><PARAM id="osc2Level" value="loud"/></WrenfieldState>)");

    EXPECT_FLOAT_EQ (test::getPlain (*processor, "filterCutoff"), 1800.0f);
    EXPECT_FLOAT_EQ (test::getPlain (*processor, "reverbMix"), 0.18f);
    EXPECT_FLOAT_EQ (test::getPlain (*processor, "delayMix"), 0.22f);
    EXPECT_FLOAT_EQ (test::getPlain (*processor, "osc2Level"), -15.0f);
    // getValue is the normalised value, so this checks that no NaN or infinity reached any
    // parameter.
    for (auto* parameter : processor->getParameters())
        EXPECT_TRUE (std::isfinite (parameter->getValue())) << parameter->getName (100);

    // Saving again must write only plain finite numbers, so corrupt text from the loaded state is
    // never written back.
    juce::MemoryBlock saved;
    processor->getStateInformation (saved);
    const auto xml = juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int) saved.getSize());
    ASSERT_NE (xml, nullptr);
    for (const auto* child : xml->getChildIterator())
    {
        SCOPED_TRACE (child->getStringAttribute ("id"));
        if (! child->hasAttribute ("value"))
            continue;   // read back as the default next time
        const auto text = child->getStringAttribute ("value").trim();
        // The character check rejects text such as nan or inf, and isfinite rejects numbers beyond
        // the double range.
        EXPECT_TRUE (text.containsOnly ("+-0123456789.eE") && std::isfinite (text.getDoubleValue())) << text;
    }
}

// A state with another root name is refused whole, so the value set before survives; 0.01 allows
// for the normalised round trip.
TEST_F (SavedStateMigrationProcessorTest, ForeignRootChangesNothing)
{
    test::setPlain (*processor, "filterCutoff", 500.0f);
    restore (R"(<OtherSynthState><PARAM id="filterCutoff" value="900"/></OtherSynthState>)");
    EXPECT_NEAR (test::getPlain (*processor, "filterCutoff"), 500.0f, 0.01f);
}
} // namespace
