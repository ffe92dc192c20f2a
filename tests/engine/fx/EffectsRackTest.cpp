#include "engine/fx/EffectsRack.h"
#include "tests/engine/fx/FxTestSupport.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/ProcessorHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <limits>
#include <thread>
#include <vector>

namespace
{
using wrenfield::EffectsRack;
using wrenfield::ParameterSnapshot;

constexpr double sampleRate = 44100.0;
constexpr int chunk = 64;

ParameterSnapshot allUnitsOn (float fxOrder = 0.0f)
{
    auto snapshot = test::defaultSnapshot();
    snapshot.chorusBypass = 0.0f;
    snapshot.chorusMix = 0.5f;
    snapshot.chorusDepth = 0.6f;
    snapshot.delayBypass = 0.0f;
    snapshot.delaySync = 0.0f;
    snapshot.delayTime = 0.05f;
    snapshot.delayFeedback = 0.5f;
    snapshot.delayMix = 0.4f;
    snapshot.reverbBypass = 0.0f;
    snapshot.reverbSize = 0.8f;
    snapshot.reverbMix = 0.4f;
    snapshot.fxOrder = fxOrder;
    return snapshot;
}

// Runs the rack over the input in host blocks of the given sizes (cycled); snapshotAt (start sample)
// gives each block's parameters and afterBlock sees the rack after each block.
juce::AudioBuffer<float> renderRack (EffectsRack& rack, const juce::AudioBuffer<float>& input,
                                     std::vector<int> blockSizes,
                                     const std::function<ParameterSnapshot (int)>& snapshotAt,
                                     const std::function<void (int)>& afterBlock = {})
{
    juce::AudioBuffer<float> output (input);
    int start = 0;
    for (std::size_t block = 0; start < output.getNumSamples(); ++block)
    {
        const int count = std::min (blockSizes[block % blockSizes.size()], output.getNumSamples() - start);
        juce::AudioBuffer<float> hostBlock (output.getArrayOfWritePointers(), 2, start, count);
        rack.process (hostBlock, snapshotAt (start), 120.0);
        if (afterBlock)
            afterBlock (start + count);
        start += count;
    }
    return output;
}

juce::AudioBuffer<float> renderRack (EffectsRack& rack, const juce::AudioBuffer<float>& input,
                                     const ParameterSnapshot& snapshot)
{
    return renderRack (rack, input, { chunk }, [&] (int) { return snapshot; });
}

TEST (EffectsRackTest, FxOrderValueSelectsTheNearestRow)
{
    struct Case { float value; int row; };
    const Case cases[] = { { 2.4f, 2 }, { 2.5f, 3 }, { -1.0f, 0 }, { 7.0f, 5 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.value);
        EffectsRack rack;
        rack.prepare (sampleRate, chunk);
        auto snapshot = test::defaultSnapshot();
        snapshot.fxOrder = c.value;
        renderRack (rack, test::silence (4096), snapshot);
        EXPECT_EQ (rack.getCurrentOrder(), c.row);
        EXPECT_FALSE (rack.isFading());
    }
}

// With every unit idle and no fade the rack does not touch the block, not even NaN or denormals;
// units that have rung out and gone idle leave it alone again.
TEST (EffectsRackTest, IdleRackPassesTheBlockBitForBit)
{
    EffectsRack rack;
    rack.prepare (sampleRate, chunk);
    auto input = test::noise (4096);
    input.setSample (0, 17, std::numeric_limits<float>::quiet_NaN());
    input.setSample (1, 18, std::numeric_limits<float>::denorm_min());
    input.setSample (0, 19, -0.0f);

    EXPECT_TRUE (test::bitIdentical (renderRack (rack, input, test::defaultSnapshot()), input));

    auto snapshot = allUnitsOn();
    snapshot.reverbSize = 0.1f;
    snapshot.delayFeedback = 0.0f;
    renderRack (rack, test::noise (4096, 0.5f, 3), snapshot);
    renderRack (rack, test::silence (4 * 44100), test::defaultSnapshot());
    ASSERT_TRUE (rack.areAllUnitsIdle());
    EXPECT_TRUE (test::bitIdentical (renderRack (rack, input, test::defaultSnapshot()), input));
}

// The processed signal of idle units is the dry signal itself, so an order change must not move
// the level: complementary gains, not equal power.
TEST (EffectsRackTest, OrderChangeWithIdleUnitsKeepsTheLevel)
{
    EffectsRack rack;
    rack.prepare (sampleRate, chunk);
    const auto input = test::noise (4096);
    bool faded = false;
    const auto output = renderRack (rack, input, { chunk },
                                    [] (int start)
                                    {
                                        auto snapshot = test::defaultSnapshot();
                                        snapshot.fxOrder = start >= 256 ? 3.0f : 0.0f;
                                        return snapshot;
                                    },
                                    [&] (int) { faded = faded || rack.isFading(); });
    EXPECT_TRUE (faded);
    EXPECT_EQ (rack.getCurrentOrder(), 3);
    EXPECT_LE (test::maxAbsDifference (output, input), 1.0e-7f);
}

// A wet-only delay that has not echoed yet makes the processed signal 0, so with a constant 1 in
// the output reads 1 - g: g falls over 661 samples, holds 0 to the end of that chunk, the order
// swaps, and g rises over 661 samples, linearly.
TEST (EffectsRackTest, OrderFadeTiming)
{
    EffectsRack rack;
    rack.prepare (sampleRate, chunk);
    auto snapshot = test::defaultSnapshot();
    snapshot.delayBypass = 0.0f;
    snapshot.delaySync = 0.0f;
    snapshot.delayTime = 1.0f;
    snapshot.delayFeedback = 0.0f;
    snapshot.delayMix = 1.0f;
    renderRack (rack, test::silence (4096), snapshot);

    snapshot.fxOrder = 3.0f;
    std::vector<int> orderAfterBlock;
    std::vector<bool> fadingAfterBlock;
    const auto output = renderRack (rack, test::constant (2048, 1.0f), { chunk }, [&] (int) { return snapshot; },
                                    [&] (int)
                                    {
                                        orderAfterBlock.push_back (rack.getCurrentOrder());
                                        fadingAfterBlock.push_back (rack.isFading());
                                    });

    constexpr int ramp = 661;
    constexpr int swapAt = 704;   // end of the chunk in which the fade-out finished
    for (int i = 0; i < 2048; ++i)
    {
        float expected = 0.0f;
        if (i < ramp)
            expected = (float) (i + 1) / ramp;
        else if (i < swapAt)
            expected = 1.0f;
        else if (i < swapAt + ramp)
            expected = 1.0f - (float) (i - swapAt + 1) / ramp;
        ASSERT_NEAR (output.getSample (0, i), expected, 1.0e-5f) << i;
        ASSERT_NEAR (output.getSample (1, i), expected, 1.0e-5f) << i;
    }
    EXPECT_EQ (output.getSample (0, ramp - 1), 1.0f);
    EXPECT_EQ (output.getSample (0, swapAt + ramp - 1), 0.0f);

    EXPECT_EQ (orderAfterBlock[swapAt / chunk - 1], 3);
    EXPECT_EQ (orderAfterBlock[swapAt / chunk - 2], 0);
    EXPECT_TRUE (fadingAfterBlock[(swapAt + ramp) / chunk - 1]);
    EXPECT_FALSE (fadingAfterBlock[(swapAt + ramp) / chunk]);
}

// A host block longer than the prepared maximum runs in chunks of the prepared size: it sounds
// exactly like host blocks cut at those chunk boundaries.
TEST (EffectsRackTest, LongBlocksRunInPreparedChunks)
{
    const auto input = test::noise (8000);
    const auto snapshotAt = [] (int start) { return allUnitsOn (start >= 3000 ? 4.0f : 0.0f); };

    EffectsRack longBlocks, preparedBlocks;
    longBlocks.prepare (sampleRate, chunk);
    preparedBlocks.prepare (sampleRate, chunk);

    std::vector<int> chunked (15, chunk);
    chunked.push_back (1000 - 15 * chunk);
    const auto expected = renderRack (preparedBlocks, input, chunked, snapshotAt);
    const auto output = renderRack (longBlocks, input, { 1000 }, snapshotAt);
    EXPECT_TRUE (test::bitIdentical (output, expected));
    EXPECT_EQ (longBlocks.getCurrentOrder(), 4);
}

// fxOrder 0 -> 5 -> 0 within the fade-out: the rack fades to dry and back but never runs order 5,
// so its units end in exactly the state of a rack that stayed in order 0. A rack that did run
// order 5 ends audibly elsewhere.
TEST (EffectsRackTest, ChangeAndReturnDuringFadeNeverRunsTheOtherOrder)
{
    const auto input = test::noise (16384);
    const auto orderAt = [] (int blip, int blipLength)
    {
        return [=] (int start) { return allUnitsOn (start >= blip && start < blip + blipLength ? 5.0f : 0.0f); };
    };

    EffectsRack stayed;
    stayed.prepare (sampleRate, chunk);
    const auto reference = renderRack (stayed, input, allUnitsOn (0.0f));

    EffectsRack blipped;
    blipped.prepare (sampleRate, chunk);
    bool ranOrderFive = false;
    int steadyFrom = -1;
    const auto output = renderRack (blipped, input, { chunk }, orderAt (4096, chunk),
                                    [&] (int end)
                                    {
                                        ranOrderFive = ranOrderFive || blipped.getCurrentOrder() == 5;
                                        if (end > 4096 && steadyFrom < 0 && ! blipped.isFading())
                                            steadyFrom = end;
                                    });
    EXPECT_FALSE (ranOrderFive);
    ASSERT_GT (steadyFrom, 4096 + 2 * 661);
    EXPECT_LT (steadyFrom, 4096 + 2 * 661 + 2 * chunk + 1);
    EXPECT_EQ (test::maxAbsDifference (output, reference, steadyFrom, 16384), 0.0f);

    EffectsRack switched;
    switched.prepare (sampleRate, chunk);
    const auto other = renderRack (switched, input, { chunk }, orderAt (4096, 2048));
    EXPECT_GT (test::maxAbsDifference (other, reference, 12288, 16384), 1.0e-3f);
}

// A request from another thread causes one reset at the start of the next block: the echoes are
// cut, the rack restarts in order 0 and fades into fxOrder; later blocks are not reset again.
TEST (EffectsRackTest, EachResetRequestResetsOnce)
{
    EffectsRack rack;
    rack.prepare (sampleRate, chunk);
    auto snapshot = test::defaultSnapshot();
    snapshot.delayBypass = 0.0f;
    snapshot.delaySync = 0.0f;
    snapshot.delayTime = 0.05f;
    snapshot.delayFeedback = 0.7f;
    snapshot.delayMix = 0.5f;
    snapshot.fxOrder = 3.0f;
    renderRack (rack, test::noise (8192), snapshot);
    ASSERT_EQ (rack.getCurrentOrder(), 3);

    std::thread messageThread ([&] { rack.requestReset(); });
    messageThread.join();

    std::vector<int> orders;
    const auto afterReset = renderRack (rack, test::impulse (8192, 2048), { chunk }, [&] (int) { return snapshot; },
                                        [&] (int) { orders.push_back (rack.getCurrentOrder()); });
    EXPECT_EQ (afterReset.getMagnitude (0, 2048), 0.0f) << "old echoes cut";
    EXPECT_EQ (orders.front(), 0);
    EXPECT_EQ (orders.back(), 3);
    EXPECT_GT (afterReset.getMagnitude (2048 + 2205 - 32, 64), 0.05f) << "the new echo is not reset away";
    EXPECT_GT (afterReset.getMagnitude (2048 + 2 * 2205 - 32, 64), 0.03f);
}

TEST (EffectsRackTest, BuffersWithoutTwoChannelsPassUnchanged)
{
    EffectsRack rack;
    rack.prepare (sampleRate, chunk);
    renderRack (rack, test::noise (4096), allUnitsOn (2.0f));

    juce::AudioBuffer<float> mono (1, 256);
    juce::Random random (5);
    for (int i = 0; i < 256; ++i)
        mono.setSample (0, i, random.nextFloat());
    const juce::AudioBuffer<float> monoInput (mono);
    rack.process (mono, allUnitsOn (2.0f), 120.0);
    EXPECT_TRUE (test::bitIdentical (mono, monoInput));

    juce::AudioBuffer<float> empty (2, 0);
    rack.process (empty, allUnitsOn (2.0f), 120.0);
    juce::AudioBuffer<float> none (0, 64);
    rack.process (none, allUnitsOn (2.0f), 120.0);
}

TEST (EffectsRackTest, ProcessAllocatesNothing)
{
    EffectsRack rack;
    rack.prepare (48000.0, 256);
    auto buffer = test::noise (1024);
    const test::ScopedAllocationCounter counter;
    for (int block = 0; block < 60; ++block)
    {
        auto snapshot = allUnitsOn ((float) (block / 10));
        snapshot.delayTime = 0.05f + 0.01f * (float) block;
        if (block == 30)
            rack.requestReset();
        if (block >= 50)
            snapshot.chorusBypass = snapshot.delayBypass = snapshot.reverbBypass = 1.0f;
        rack.process (buffer, snapshot, 90.0 + block);
    }
    EXPECT_EQ (counter.getCount(), 0u);
}

// The processor runs the rack on every block: fxOrder and the unit switches reach it, and a
// restored state resets it at the start of the next block.
TEST (EffectsRackInProcessorTest, ProcessBlockRunsTheRack)
{
    const auto processor = test::makeProcessor (44100.0, 512);
    const auto& rack = processor->getEffectsRack();
    test::renderBlock (*processor, 512);
    EXPECT_TRUE (rack.areAllUnitsIdle());

    test::setPlain (*processor, "fxOrder", 3.0f);
    test::setPlain (*processor, "delayBypass", 0.0f);
    for (int block = 0; block < 5; ++block)
        test::renderBlock (*processor, 512);
    EXPECT_EQ (rack.getCurrentOrder(), 3);
    EXPECT_FALSE (rack.isFading());
    EXPECT_FALSE (rack.areAllUnitsIdle());

    juce::MemoryBlock state;
    processor->getStateInformation (state);
    processor->setStateInformation (state.getData(), (int) state.getSize());
    test::renderBlock (*processor, 512);
    EXPECT_EQ (rack.getCurrentOrder(), 0);
    EXPECT_TRUE (rack.isFading());
}

// Plays one short note through a processor set up by configure, then renders until the output has
// been exactly zero for 30 s or giveUpSeconds have passed; returns when the last non-zero sample
// came, in seconds.
double lastSoundSeconds (double rate, double giveUpSeconds,
                         const std::function<void (WrenfieldAudioProcessor&)>& configure)
{
    constexpr int blockSize = 512;
    const auto processor = test::makeProcessor (rate, blockSize);
    configure (*processor);
    for (int block = 0; block < 8; ++block)   // past the fade into the chosen order
        test::renderBlock (*processor, blockSize);

    juce::MidiBuffer noteOn, noteOff;
    noteOn.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
    noteOff.addEvent (juce::MidiMessage::noteOff (1, 60), 0);
    const int noteOffBlock = (int) (0.1 * rate) / blockSize;
    const auto staysSilent = (juce::int64) (30.0 * rate);
    const auto giveUp = (juce::int64) (giveUpSeconds * rate);

    juce::int64 lastNonZero = -1;
    juce::int64 position = 0;
    for (int block = 0; position <= lastNonZero + staysSilent && position < giveUp + staysSilent; ++block)
    {
        const auto& midi = block == 0 ? noteOn : block == noteOffBlock ? noteOff : juce::MidiBuffer();
        const auto output = test::renderBlock (*processor, blockSize, midi);
        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < blockSize; ++i)
                if (output.getSample (channel, i) != 0.0f)
                    lastNonZero = std::max (lastNonZero, position + i);
        position += blockSize;
    }
    return (double) lastNonZero / rate;
}

void switchOn (WrenfieldAudioProcessor& processor, std::initializer_list<const char*> bypassIds)
{
    for (const char* id : bypassIds)
        test::setPlain (processor, id, 0.0f);
}

// One short note with the reverb on, alone or with the delay and the chorus in every order: the
// output becomes exactly zero within the reverb's own decay (after the delay's, when the delay is
// on) and stays so for 30 s.
TEST (EffectsRackInProcessorTest, ReverbTailsEndInExactZeros)
{
    struct Reverb { float size; float damping; float mix; double decaySeconds; };
    const Reverb reverbs[] = { { 0.55f, 0.55f, 0.18f, 2.5 }, { 0.92f, 0.0f, 1.0f, 8.0 } };

    for (const double rate : { 44100.0, 96000.0 })
    {
        SCOPED_TRACE (rate);
        // The delay's feedback tail reaches zero only by underflow, which takes a while.
        const double delayAndChorus = lastSoundSeconds (rate, 45.0,
                                                        [] (WrenfieldAudioProcessor& processor)
                                                        { switchOn (processor, { "delayBypass", "chorusBypass" }); });
        ASSERT_LT (delayAndChorus, 45.0);

        for (const auto& reverb : reverbs)
        {
            SCOPED_TRACE (reverb.size);
            const auto setReverb = [&] (WrenfieldAudioProcessor& processor)
            {
                switchOn (processor, { "reverbBypass" });
                test::setPlain (processor, "reverbSize", reverb.size);
                test::setPlain (processor, "reverbDamping", reverb.damping);
                test::setPlain (processor, "reverbMix", reverb.mix);
            };

            const double alone = lastSoundSeconds (rate, reverb.decaySeconds, setReverb);
            EXPECT_GT (alone, 0.5) << "the tail was heard";
            EXPECT_LT (alone, reverb.decaySeconds);

            for (int fxOrder = 0; fxOrder < 6; ++fxOrder)
            {
                const double silentBy = delayAndChorus + reverb.decaySeconds;
                const double withOthers = lastSoundSeconds (rate, silentBy,
                                                            [&] (WrenfieldAudioProcessor& processor)
                                                            {
                                                                setReverb (processor);
                                                                switchOn (processor, { "delayBypass", "chorusBypass" });
                                                                test::setPlain (processor, "fxOrder", (float) fxOrder);
                                                            });
                EXPECT_LT (withOthers, silentBy) << "order " << fxOrder;
            }
        }
    }
}

TEST (EffectsRackInProcessorTest, ProcessBlockWithEveryEffectAllocatesNothing)
{
    const auto processor = test::makeProcessor (48000.0, 512);
    for (const char* id : { "chorusBypass", "delayBypass", "reverbBypass" })
        test::setPlain (*processor, id, 0.0f);
    test::setPlain (*processor, "fxOrder", 5.0f);

    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    processor->processBlock (buffer, midi);
    for (int block = 0; block < 16; ++block)
    {
        if (block == 8)
            test::setPlain (*processor, "fxOrder", 1.0f);
        const test::ScopedAllocationCounter counter;
        processor->processBlock (buffer, midi);
        EXPECT_EQ (counter.getCount(), 0u) << "block " << block;
    }
    EXPECT_FALSE (processor->getEffectsRack().areAllUnitsIdle());
}
} // namespace
