#include "plugin/WrenfieldAudioProcessor.h"
#include "library/LegacyPresets.h"
#include "tests/support/ProcessorHarness.h"
#include "tests/support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
using namespace wrenfield;

std::vector<float> samplesOf (const juce::AudioBuffer<float>& buffer)
{
    std::vector<float> samples;
    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        samples.insert (samples.end(), buffer.getReadPointer (channel),
                        buffer.getReadPointer (channel) + buffer.getNumSamples());
    return samples;
}

// A processor with its own preset folder inside a temporary home, as a user's first session.
class WrenfieldAudioProcessorPresetsTest : public ::testing::Test
{
protected:
    test::TemporaryHome home;
    const juce::File root = home.getFolder().getChildFile ("Presets");
    std::unique_ptr<WrenfieldAudioProcessor> processor = makeProcessorWithFiles();
    juce::AudioProcessorValueTreeState& state = processor->getValueTreeState();

    std::unique_ptr<WrenfieldAudioProcessor> makeProcessorWithFiles()
    {
        auto made = std::make_unique<WrenfieldAudioProcessor> (root, true);
        made->prepareToPlay (44100.0, 512);
        return made;
    }

    // Waits (bounded) until the published catalogue lists a preset of this name. A scan already
    // running when the file was written may publish without it, so the name is what counts.
    PresetCatalog waitForCatalogWith (const juce::String& name)
    {
        for (int attempt = 0; attempt < 500; ++attempt)
        {
            auto catalog = processor->getPresetCatalog();
            for (const auto& entry : catalog.entries)
                if (entry.name == name)
                    return catalog;
            juce::Thread::sleep (10);
        }
        ADD_FAILURE() << "the catalogue never listed " << name;
        return processor->getPresetCatalog();
    }

    // Saves the current sound as a new user preset and waits for the catalogue to list it.
    void saveAs (const juce::String& name)
    {
        juce::String error;
        ASSERT_EQ (processor->saveUserPreset (name, "Tester", false, false, error), 0) << error;
        waitForCatalogWith (name);
    }

    // The id of the catalogue's first entry (the tests save at most one name at a time).
    juce::String firstCatalogId (const juce::String& name)
    {
        const auto catalog = waitForCatalogWith (name);
        return catalog.entries.empty() ? juce::String() : catalog.entries.front().id;
    }

    const FactoryPresetEntry& firstFactory() const { return processor->getFactoryLibrary().entries.front(); }
    juce::String label() const { return processor->getCurrentPresetInfo().name; }
    void turn (const char* id, float plain) { test::setPlain (*processor, id, plain); }
};

TEST_F (WrenfieldAudioProcessorPresetsTest, AFreshInstanceShowsTheFirstLegacyPreset)
{
    const auto info = processor->getCurrentPresetInfo();
    EXPECT_EQ (info.id, "factory:0");
    EXPECT_EQ (info.name, "Low Strum");
    EXPECT_FALSE (info.isCustom);
    EXPECT_FALSE (info.isEditable);
    EXPECT_TRUE (processor->hasPresetFileAccess());
}

TEST_F (WrenfieldAudioProcessorPresetsTest, LoadingByIdLoadsOrExplainsAndAFailureChangesNothing)
{
    ASSERT_FALSE (processor->getFactoryLibrary().entries.empty());
    turn ("filterCutoff", 333.0f);
    saveAs ("Kept Sound");
    const auto catalogId = firstCatalogId ("Kept Sound");
    turn ("filterCutoff", 4321.0f);

    struct IdCase { juce::String id; bool loads; const char* error; const char* name; };
    const IdCase cases[] = {
        { firstFactory().id, true, "", firstFactory().name.toRawUTF8() },
        { "factory:2", true, "", "Tight Pluck" },
        { "factory:02", false, "Factory preset is not available.", nullptr },
        { "factory:4", false, "Factory preset is not available.", nullptr },
        { "factory:-1", false, "Factory preset is not available.", nullptr },
        { "factory:", false, "Factory preset is not available.", nullptr },
        { "Factory:0", false, "Preset is no longer present in the catalog.", nullptr },
        { catalogId, true, "", "Kept Sound" },
        { "user:no such preset.wrenfieldpreset", false, "Preset is no longer present in the catalog.", nullptr },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        // Start every row from an edited sound with a randomisation to undo.
        turn ("filterCutoff", 4321.0f);
        ASSERT_TRUE (processor->randomizeModule (RandomizationModule::noise));
        const auto valuesBefore = readParameterValues (state);
        const auto infoBefore = processor->getCurrentPresetInfo();

        juce::String error = "untouched";
        EXPECT_EQ (processor->loadPresetById (c.id, error), c.loads);
        if (c.loads)
        {
            EXPECT_EQ (error, "untouched");
            EXPECT_EQ (label(), c.name);
            EXPECT_FALSE (processor->getRandomizer().canUndo());
        }
        else
        {
            EXPECT_EQ (error, c.error);
            EXPECT_EQ (readParameterValues (state), valuesBefore);
            EXPECT_EQ (processor->getCurrentPresetInfo().name, infoBefore.name);
            EXPECT_TRUE (processor->getRandomizer().canUndo());
        }
    }
}

TEST_F (WrenfieldAudioProcessorPresetsTest, StepsWrapBothWays)
{
    const auto& entries = processor->getFactoryLibrary().entries;
    ASSERT_EQ (entries.size(), 116u);
    juce::String error;

    turn ("filterCutoff", 4321.0f);   // Custom: forward starts at the first id, backward at the last
    ASSERT_EQ (label(), "Custom");
    ASSERT_TRUE (processor->stepPreset (1, error)) << error;
    EXPECT_EQ (processor->getCurrentPresetInfo().id, entries.front().id);

    turn ("filterCutoff", 4321.0f);
    ASSERT_TRUE (processor->stepPreset (-1, error)) << error;
    EXPECT_EQ (processor->getCurrentPresetInfo().id, entries.back().id);

    ASSERT_TRUE (processor->stepPreset (1, error)) << error;   // past the last: wraps to the first
    EXPECT_EQ (processor->getCurrentPresetInfo().id, entries.front().id);
    ASSERT_TRUE (processor->stepPreset (-1, error)) << error;
    EXPECT_EQ (processor->getCurrentPresetInfo().id, entries.back().id);

    // A sound that equals a factory preset by value steps on from it, though it was never loaded.
    ASSERT_TRUE (applyParameterValues (state, entries[5].values));
    processor->markSoundAsCustom();
    ASSERT_EQ (processor->getCurrentPresetInfo().id, entries[5].id);
    ASSERT_TRUE (processor->stepPreset (1, error)) << error;
    EXPECT_EQ (processor->getCurrentPresetInfo().id, entries[6].id);

    EXPECT_FALSE (processor->stepPreset (0, error));
    EXPECT_EQ (processor->getCurrentPresetInfo().id, entries[6].id);
}

TEST_F (WrenfieldAudioProcessorPresetsTest, StepsRunOnIntoTheCatalogue)
{
    turn ("filterCutoff", 333.0f);
    saveAs ("After The Factory");
    const auto& entries = processor->getFactoryLibrary().entries;
    juce::String error;

    ASSERT_TRUE (processor->loadPresetById (entries.back().id, error)) << error;
    ASSERT_TRUE (processor->stepPreset (1, error)) << error;
    EXPECT_EQ (label(), "After The Factory");
    ASSERT_TRUE (processor->stepPreset (1, error)) << error;
    EXPECT_EQ (processor->getCurrentPresetInfo().id, entries.front().id);
}

TEST_F (WrenfieldAudioProcessorPresetsTest, TheLabelFollowsTheKnobs)
{
    juce::String error;
    ASSERT_TRUE (processor->loadPresetById (firstFactory().id, error)) << error;
    const float cutoff = test::getPlain (*processor, "filterCutoff");

    turn ("filterCutoff", cutoff * 1.5f);
    EXPECT_EQ (label(), "Custom");
    turn ("filterCutoff", cutoff);
    EXPECT_EQ (label(), firstFactory().name);
}

// The editor asks for the label 30 times a second and the answer is remembered between questions;
// each step changes one thing the answer depends on, with the label asked for before and after.
TEST_F (WrenfieldAudioProcessorPresetsTest, TheLabelFollowsEachChangeBetweenQuestions)
{
    const float defaultGain = test::getPlain (*processor, "outputGain");
    juce::String error;
    struct Step
    {
        const char* what;
        std::function<void()> change;
        std::function<juce::String()> expected;
    };
    const std::vector<Step> steps {
        { "a fresh instance", [] {}, [] { return juce::String ("Low Strum"); } },
        { "a knob moved", [&] { turn ("outputGain", defaultGain - 6.0f); }, [] { return juce::String ("Custom"); } },
        { "the knob moved back", [&] { turn ("outputGain", defaultGain); }, [] { return juce::String ("Low Strum"); } },
        { "a factory preset loaded", [&] { ASSERT_TRUE (processor->loadPresetById (firstFactory().id, error)); },
          [&] { return firstFactory().name; } },
        { "the same values saved under a new name", [&] { saveAs ("Same Values"); },
          [] { return juce::String ("Same Values"); } },
        { "the remembered preset forgotten, values kept", [&] { processor->markSoundAsCustom(); },
          [&] { return firstFactory().name; } },
    };

    for (const auto& step : steps)
    {
        label();
        step.change();
        EXPECT_EQ (label(), step.expected()) << step.what;
        EXPECT_EQ (label(), step.expected()) << step.what << ", asked again";
    }
}

TEST_F (WrenfieldAudioProcessorPresetsTest, SaveOverwriteAndDeleteUserPresets)
{
    turn ("filterCutoff", 333.0f);
    saveAs ("My Pluck");
    auto info = processor->getCurrentPresetInfo();
    EXPECT_EQ (info.name, "My Pluck");
    EXPECT_EQ (info.author, "Tester");
    EXPECT_TRUE (info.isEditable);
    const auto file = info.file;
    EXPECT_TRUE (file.existsAsFile());

    // Overwriting the current preset writes its own file, whatever name is typed; like every
    // overwrite it needs overwriteExisting, or the existing file is kept.
    juce::String error;
    EXPECT_EQ (processor->saveUserPreset ("Renamed", "Tester", false, true, error), 1);
    EXPECT_EQ (processor->saveUserPreset ("Renamed", "Tester", true, true, error), 0) << error;
    info = processor->getCurrentPresetInfo();
    EXPECT_EQ (info.name, "Renamed");
    EXPECT_EQ (info.file, file);
    EXPECT_FALSE (root.getChildFile ("User").getChildFile ("Renamed.wrenfieldpreset").exists());

    // Once the sound has moved away it is no longer that preset, so there is nothing to overwrite.
    turn ("filterCutoff", 444.0f);
    EXPECT_EQ (label(), "Custom");
    EXPECT_EQ (processor->saveUserPreset ("Renamed", "Tester", true, true, error), 3);
    EXPECT_EQ (error, "The current sound is not an editable User preset.");

    // A new save onto an existing file is refused unless asked to overwrite it.
    EXPECT_EQ (processor->saveUserPreset ("My Pluck", "Tester", false, false, error), 1);
    EXPECT_EQ (processor->saveUserPreset ("My Pluck", "Tester", true, false, error), 0) << error;
    EXPECT_EQ (processor->getCurrentPresetInfo().file, file);
    EXPECT_EQ (label(), "My Pluck");

    ASSERT_TRUE (processor->deleteCurrentUserPreset (error)) << error;
    EXPECT_FALSE (file.exists());
    EXPECT_EQ (label(), "Custom");
    error.clear();
    EXPECT_FALSE (processor->deleteCurrentUserPreset (error));
    EXPECT_EQ (error, "The current preset is not editable.");
}

TEST_F (WrenfieldAudioProcessorPresetsTest, RandomiseAndUndoKeepThePresetIdentity)
{
    juce::String error;
    ASSERT_TRUE (processor->loadPresetById (firstFactory().id, error)) << error;

    ASSERT_TRUE (processor->randomizeAll());
    EXPECT_EQ (label(), "Custom");
    ASSERT_TRUE (processor->undoRandomization());
    EXPECT_EQ (label(), firstFactory().name);
    EXPECT_FALSE (processor->undoRandomization());

    // Twice, then one undo: the identity remembered is the first randomised sound's, which was Custom.
    ASSERT_TRUE (processor->randomizeAll());
    ASSERT_TRUE (processor->randomizeAll());
    ASSERT_TRUE (processor->undoRandomization());
    EXPECT_EQ (label(), "Custom");
}

TEST_F (WrenfieldAudioProcessorPresetsTest, LocksToggleForKnownModulesOnly)
{
    auto& randomizer = processor->getRandomizer();
    processor->toggleRandomizationLock (RandomizationModule::filter);
    EXPECT_TRUE (randomizer.isLocked (RandomizationModule::filter));
    processor->toggleRandomizationLock (RandomizationModule::filter);
    EXPECT_FALSE (randomizer.isLocked (RandomizationModule::filter));
    processor->toggleRandomizationLock (static_cast<RandomizationModule> (10));
    for (int module = 0; module < numRandomizationModules; ++module)
        EXPECT_FALSE (randomizer.isLocked (static_cast<RandomizationModule> (module)));
}

TEST_F (WrenfieldAudioProcessorPresetsTest, ARestoredHostStateIsCustomUntilMatchingFindsIt)
{
    juce::String error;
    ASSERT_TRUE (processor->loadPresetById (firstFactory().id, error)) << error;
    juce::MemoryBlock factoryState;
    processor->getStateInformation (factoryState);

    turn ("filterCutoff", 4321.0f);
    juce::MemoryBlock customState;
    processor->getStateInformation (customState);

    ASSERT_TRUE (processor->loadPresetById ("factory:3", error)) << error;
    processor->setStateInformation (customState.getData(), (int) customState.getSize());
    EXPECT_EQ (label(), "Custom");
    processor->setStateInformation (factoryState.getData(), (int) factoryState.getSize());
    EXPECT_EQ (label(), firstFactory().name);
}

TEST_F (WrenfieldAudioProcessorPresetsTest, FolderRevealWithoutFileAccessLeavesTheText)
{
    const auto withoutFiles = test::makeProcessor();
    juce::String error = "as it was";
    EXPECT_FALSE (withoutFiles->openPresetFolder (error));
    EXPECT_EQ (error, "as it was");
    EXPECT_FALSE (withoutFiles->hasPresetFileAccess());

    // Without file access nothing is scanned.
    withoutFiles->refreshPresetCatalog();
    withoutFiles->ensurePresetScanStarted();
    juce::Thread::sleep (50);
    EXPECT_EQ (withoutFiles->getPresetCatalog().generation, 0);
    EXPECT_EQ (withoutFiles->getPresetCatalogGeneration(), 0);
}

// The editor polls the generation 30 times a second and copies the catalogue only when it moved.
TEST_F (WrenfieldAudioProcessorPresetsTest, TheCatalogueGenerationIsReadWithoutACopy)
{
    saveAs ("My Pluck");
    const auto catalog = processor->getPresetCatalog();
    EXPECT_GE (processor->getPresetCatalogGeneration(), catalog.generation);
    EXPECT_GE (catalog.generation, 1);

    // Every finished scan moves it, even when nothing on disk changed.
    const auto before = processor->getPresetCatalogGeneration();
    processor->refreshPresetCatalog();
    for (int attempt = 0; attempt < 500 && processor->getPresetCatalogGeneration() == before; ++attempt)
        juce::Thread::sleep (10);
    EXPECT_GT (processor->getPresetCatalogGeneration(), before);
    EXPECT_EQ (processor->getPresetCatalog().generation, processor->getPresetCatalogGeneration());
}

// A preset load while notes sound: the rack resets once, at the next block (the echo tail is cut,
// later echoes are not), and the new values reach the sounding voices in that same block.
TEST_F (WrenfieldAudioProcessorPresetsTest, LoadingWhilePlayingResetsTheRackOnceAndReachesTheVoices)
{
    auto twin = test::makeProcessor();
    const auto bothTurn = [&] (const char* id, float value)
    {
        turn (id, value);
        test::setPlain (*twin, id, value);
    };
    bothTurn ("delayBypass", 0.0f);
    bothTurn ("delaySync", 0.0f);
    bothTurn ("delayTime", 0.05f);
    bothTurn ("delayMix", 1.0f);
    bothTurn ("ampSustain", 1.0f);

    juce::MidiBuffer chord;
    chord.addEvent (juce::MidiMessage::noteOn (1, 57, (juce::uint8) 110), 0);
    chord.addEvent (juce::MidiMessage::noteOn (1, 64, (juce::uint8) 110), 0);
    test::renderBlock (*processor, 512, chord);
    test::renderBlock (*twin, 512, chord);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (samplesOf (test::renderBlock (*processor, 512)), samplesOf (test::renderBlock (*twin, 512)));

    // The same sound, saved and loaded back, differs from the twin only by the load itself.
    saveAs ("Same Sound");
    juce::String error;
    ASSERT_TRUE (processor->loadPresetById (firstCatalogId ("Same Sound"), error)) << error;

    // Notes off: from here only echoes would sound. The loaded processor's tail is cut at once.
    juce::MidiBuffer silence;
    silence.addEvent (juce::MidiMessage::allSoundOff (1), 0);
    const auto loadedBlock = test::renderBlock (*processor, 512, silence);
    const auto twinBlock = test::renderBlock (*twin, 512, silence);
    EXPECT_GT (twinBlock.getMagnitude (0, 512), 1.0e-3f);
    EXPECT_LT (loadedBlock.getMagnitude (0, 512), 1.0e-6f);

    // Exactly one reset: a new note's echo rings on in both.
    chord.clear();
    chord.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 110), 0);
    chord.addEvent (juce::MidiMessage::noteOff (1, 60), 100);
    test::renderBlock (*processor, 512, chord);
    EXPECT_GT (test::renderBlock (*processor, 2048).getMagnitude (0, 2048), 1.0e-3f);

    // A preset with other values changes the very next block of a held note.
    auto loading = test::makeProcessor();
    auto steady = test::makeProcessor();
    juce::MidiBuffer held;
    held.addEvent (juce::MidiMessage::noteOn (1, 45, (juce::uint8) 110), 0);
    test::renderBlock (*loading, 512, held);
    test::renderBlock (*steady, 512, held);
    EXPECT_EQ (samplesOf (test::renderBlock (*loading, 512)), samplesOf (test::renderBlock (*steady, 512)));
    ASSERT_TRUE (loading->loadPresetById ("factory:1", error)) << error;
    EXPECT_NE (samplesOf (test::renderBlock (*loading, 512)), samplesOf (test::renderBlock (*steady, 512)));
}

} // namespace
