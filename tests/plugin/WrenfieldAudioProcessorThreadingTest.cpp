// The processor as a host drives it from two threads at once: blocks on the audio thread while the
// message thread restores and saves state, automation arrives, and the editor reads the meters.
// Its real value is in the ThreadSanitizer build, which reports any access the threads share
// without the atomics they are meant to meet through.

#include "engine/ParameterLayout.h"
#include "tests/support/AllFinite.h"
#include "tests/support/ProcessorHarness.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

namespace
{
using namespace wrenfield;

TEST (WrenfieldAudioProcessorThreadingTest, MessageThreadWorkDuringBlocksIsSafe)
{
    constexpr int blockSize = 64;
    const auto processor = test::makeProcessor (48000.0, blockSize);

    juce::MemoryBlock brightState;
    test::setPlain (*processor, "filterCutoff", 9000.0f);
    test::setPlain (*processor, "fxOrder", 3.0f);
    processor->getStateInformation (brightState);
    juce::MemoryBlock darkState;
    test::setPlain (*processor, "filterCutoff", 300.0f);
    test::setPlain (*processor, "fxOrder", 0.0f);
    processor->getStateInformation (darkState);

    std::atomic<bool> messageThreadDone { false };
    std::atomic<int> blocksRendered { 0 };
    std::atomic<int> nonFiniteBlocks { 0 };

    std::thread audioThread ([&]
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        // Keep rendering until the message thread is done, and at least long enough to overlap it.
        for (int block = 0; ! messageThreadDone.load() || block < 200; ++block)
        {
            midi.clear();
            if (block % 8 == 0)
                midi.addEvent (juce::MidiMessage::noteOn (1, 48 + block % 24, 0.9f), block % blockSize);
            if (block % 8 == 5)
                midi.addEvent (juce::MidiMessage::allNotesOff (1), 0);

            processor->processBlock (buffer, midi);
            if (! test::allFinite (buffer))
                nonFiniteBlocks.fetch_add (1);
            blocksRendered.fetch_add (1);
        }
    });

    auto& state = processor->getValueTreeState();
    for (int step = 0; step < 200; ++step)
    {
        const auto& blob = step % 2 == 0 ? brightState : darkState;
        processor->setStateInformation (blob.getData(), (int) blob.getSize());

        auto* automated = state.getParameter (parameterIds[(std::size_t) (step % numParameters)]);
        automated->setValueNotifyingHost ((float) (step % 11) / 10.0f);

        juce::MemoryBlock saved;
        processor->getStateInformation (saved);
        const auto peaks = processor->consumeOutputPeaks();
        EXPECT_TRUE (std::isfinite (peaks.first) && std::isfinite (peaks.second));
        processor->markSoundAsCustom();
    }
    messageThreadDone.store (true);
    audioThread.join();

    EXPECT_GE (blocksRendered.load(), 200);
    EXPECT_EQ (nonFiniteBlocks.load(), 0);
}
} // namespace
