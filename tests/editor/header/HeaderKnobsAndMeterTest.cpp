/*
 * Tests for the header's tuning and gain knobs, for gesture handling when the editor closes, and
 * for the stereo output meter. Each test builds an EditorRig that supplies the processor and
 * editor, and finds controls by component id. Each test drives a change through the processor, the
 * mouse or rendered audio, then pumps messages or ticks the rig before reading the editor.
 * GestureLog listens on the processor and counts gesture begins and ends as a host would.
 */
#include "editor/displays/StereoPeakMeterComponent.h"
#include "tests/editor/header/HeaderTestSupport.h"
#include "tests/support/ProcessorHarness.h"

#include <gtest/gtest.h>

namespace
{
// Counts begin and end gestures per parameter index, as a host sees them.
class GestureLog : public juce::AudioProcessorListener
{
public:
    // The log holds a reference to the processor and unregisters in its destructor, so it must be
    // destroyed before the processor; in the tests it is declared after the rig.
    explicit GestureLog (juce::AudioProcessor& watched) : processor (watched) { processor.addListener (this); }
    ~GestureLog() override { processor.removeListener (this); }

    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int) override { ++begins; }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int) override { ++ends; }

    int begins = 0;
    int ends = 0;

private:
    juce::AudioProcessor& processor;
};

TEST (HeaderKnobsAndMeterTest, TheKnobsFollowAutomationAndTalkToTheHost)
{
    test::EditorRig rig;
    auto& processor = rig.getProcessor();
    auto& header = rig.getEditor().getHeader();

    struct KnobCase { const char* id; int focusOrder; float automated; juce::Rectangle<int> controlBounds; };
    // The knob bounds sit side by side: 1206 + 105 leaves an 8 pixel gap before the next knob at
    // 1319.
    const KnobCase cases[] = { { "masterTune", 4, 0.8f, { 1206, 0, 105, 112 } },
                               { "outputGain", 5, 0.3f, { 1319, 0, 105, 112 } } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        auto& slider = rig.find<juce::Slider> (c.id);
        EXPECT_EQ (slider.getExplicitFocusOrder(), c.focusOrder);
        EXPECT_TRUE (slider.getWantsKeyboardFocus());
        ASSERT_NE (slider.getParentComponent(), nullptr);
        EXPECT_EQ (slider.getParentComponent()->getParentComponent(), &header);
        EXPECT_EQ (slider.getParentComponent()->getBounds(), c.controlBounds);

        auto* parameter = processor.getValueTreeState().getParameter (c.id);
        // The automated value is normalized to 0..1, so the slider is compared against
        // convertFrom0to1 of it rather than the raw number.
        parameter->setValueNotifyingHost (c.automated);
        // Lets queued messages run so the slider has caught up with the parameter before it is
        // read.
        test::pumpMessages (20);
        EXPECT_NEAR (slider.getValue(), parameter->convertFrom0to1 (c.automated), 1.0e-3);
        // The slider's text must match the parameter's own formatting of the same normalized
        // value.
        EXPECT_EQ (slider.getTextFromValue (slider.getValue()), parameter->getText (c.automated, 0));
    }

}

// A drag that the closing window cuts short still ends its gesture.
TEST (HeaderKnobsAndMeterTest, ClosingDuringADragEndsTheGesture)
{
    test::EditorRig rig (test::desktopOptions());
    GestureLog log (rig.getProcessor());
    auto& tune = rig.find<juce::Slider> ("masterTune");
    const auto before = tune.getValue();

    // Mouse events are injected through the peer, so the knob must be on screen.
    auto* peer = tune.getPeer();
    ASSERT_NE (peer, nullptr);
    const auto start = peer->getComponent().getLocalPoint (&tune, tune.getLocalBounds().getCentre()).toFloat();
    const auto time = juce::Time::currentTimeMillis();
    const auto send = [&] (juce::Point<float> at, juce::ModifierKeys modifiers, juce::int64 when)
    {
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, modifiers,
                                juce::MouseInputSource::defaultPressure,
                                juce::MouseInputSource::defaultOrientation, when);
    };
    // Moves, presses 1 ms later, then drags 40 pixels up; the button is never released, so one
    // gesture stays open.
    send (start, {}, time);
    send (start, juce::ModifierKeys::leftButtonModifier, time + 1);
    send (start.translated (0.0f, -40.0f), juce::ModifierKeys::leftButtonModifier, time + 50);
    test::pumpMessages();
    EXPECT_NE (tune.getValue(), before);
    EXPECT_EQ (log.begins, 1);
    EXPECT_EQ (log.ends, 0);

    // Closing mid-drag must still deliver the gesture end.
    rig.closeEditor();
    EXPECT_EQ (log.ends, 1);
}

TEST (HeaderKnobsAndMeterTest, MetersShowTheLoudestPeakAndConsumeIt)
{
    test::EditorRig rig;
    auto& processor = rig.getProcessor();
    auto& meter = rig.find<wrenfield::gui::StereoPeakMeterComponent> ("output.meter");

    juce::MidiBuffer notes;
    // Four full-velocity note-ons at sample 0 of the first block, followed by eight more blocks of
    // 512 samples without MIDI.
    for (int note : { 48, 55, 60, 64 })
        notes.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 127), 0);
    test::renderBlock (processor, 512, notes);
    for (int block = 0; block < 8; ++block)
        test::renderBlock (processor, 512);

    rig.tick();
    const auto left = meter.getLeftBar().getLevel();
    const auto right = meter.getRightBar().getLevel();
    EXPECT_GT (left, 0.01f);
    EXPECT_GT (right, 0.01f);

    // Read and reset by the tick: the next tick without audio only lets the bars fall.
    const auto [leftAfter, rightAfter] = processor.consumeOutputPeaks();
    EXPECT_EQ (leftAfter, 0.0f);
    EXPECT_EQ (rightAfter, 0.0f);
    rig.tick();
    // With no new peak, each bar keeps 86% of its level per tick, so a level of 0.5 falls to 0.43.
    EXPECT_NEAR (meter.getLeftBar().getLevel(), left * 0.86f, 1.0e-6f);
    EXPECT_NEAR (meter.getRightBar().getLevel(), right * 0.86f, 1.0e-6f);
}
} // namespace
