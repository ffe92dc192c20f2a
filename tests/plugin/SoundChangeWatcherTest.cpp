// The program hands its sound to the settings file once for each change of sound that a look
// finds: not at rest, not for a change undone before the look, and not again for the same change,
// whichever processor plays.

#include "plugin/SoundChangeWatcher.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/EditorRig.h"
#include "tests/support/ProcessorHarness.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace
{
using wrenfield::SoundChangeWatcher;

// The program's processor and what it reports, with looks taken by hand: the timer never fires
// while no messages are pumped.
struct Watched
{
    // Rebuilt by whole cases to swap in another processor or none; the watcher's getter reads this
    // member anew on each look, so a replacement is seen at the next look.
    std::unique_ptr<WrenfieldAudioProcessor> processor = test::makeProcessor();
    int reports = 0;
    // Declared after processor and reports, so both are built before the watcher that captures
    // them; members initialise in declaration order.
    SoundChangeWatcher watcher { [this] { return processor.get(); }, [this] { ++reports; } };
};

// Builds a state blob on a separate processor, so loading it moves the watched processor's sound
// without any edit made on the watched one beforehand.
juce::MemoryBlock stateWithOutputAt (float decibels)
{
    const auto other = test::makeProcessor();
    test::setPlain (*other, "outputGain", decibels);
    juce::MemoryBlock state;
    other->getStateInformation (state);
    return state;
}

TEST (SoundChangeWatcherTest, EachChangeOfSoundIsReportedOnceAtTheNextLook)
{
    struct Case
    {
        const char* name;
        std::function<void (Watched&)> change;
        int expectedReports;
    };
    const Case cases[] = {
        { "nothing changed", [] (Watched&) {}, 0 },
        { "one value typed", [] (Watched& w) { test::setPlain (*w.processor, "outputGain", -9.0f); }, 1 },
        { "a whole preset between two looks",
          [] (Watched& w)
          {
              test::setPlain (*w.processor, "outputGain", -9.0f);
              test::setPlain (*w.processor, "filterCutoff", 777.0f);
              test::setPlain (*w.processor, "osc2Level", -20.0f);
          },
          1 },
        { "changed and changed back before the look",
          [] (Watched& w)
          {
              // The value goes back to exactly what it was, so zero reports means a look goes by
              // the sound it finds, not by the edits made in between.
              const auto before = test::getPlain (*w.processor, "osc2Level");
              test::setPlain (*w.processor, "osc2Level", -20.0f);
              test::setPlain (*w.processor, "osc2Level", before);
          },
          0 },
        { "a saved state loaded",
          [] (Watched& w)
          {
              const auto state = stateWithOutputAt (-12.0f);
              w.processor->setStateInformation (state.getData(), (int) state.getSize());
          },
          1 },
        { "the processor replaced by one with another sound",
          [] (Watched& w)
          {
              // A fresh processor with filterCutoff moved reports once, while the row below, a
              // fresh one left as made, reports nothing: the watcher compares sounds, not
              // processor objects.
              w.processor = test::makeProcessor();
              test::setPlain (*w.processor, "filterCutoff", 777.0f);
          },
          1 },
        { "the processor replaced by one with the same sound", [] (Watched& w) { w.processor = test::makeProcessor(); },
          0 },
        { "no processor", [] (Watched& w) { w.processor = nullptr; }, 0 },
    };

    // Each row builds its own Watched, so no report or remembered sound carries over from the row
    // before.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Watched watched;
        c.change (watched);
        watched.watcher.look();
        EXPECT_EQ (watched.reports, c.expectedReports);
        // The second look finds nothing new since the first and must leave the count where it was.
        watched.watcher.look();
        EXPECT_EQ (watched.reports, c.expectedReports) << "reported again with nothing new";
    }
}

TEST (SoundChangeWatcherTest, ItLooksByItselfAndALookAtRestAllocatesNothing)
{
    auto processor = test::makeProcessor();
    int reports = 0;
    SoundChangeWatcher watcher ([&] { return processor.get(); }, [&] { ++reports; }, 10);

    test::setPlain (*processor, "outputGain", -9.0f);
    // Bounded wait that stops at the first report, so the count is checked right after the first
    // look the watcher takes by itself.
    for (int i = 0; i < 200 && reports == 0; ++i)
        test::pumpMessages (10);
    EXPECT_EQ (reports, 1);

    // Counted only after the report, so the look measured here finds a sound unchanged since the
    // last report.
    const test::ScopedAllocationCounter allocations;
    watcher.look();
    EXPECT_EQ (allocations.getCount(), 0u);
}
} // namespace
