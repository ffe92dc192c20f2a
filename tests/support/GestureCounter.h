#pragma once

// Counts the change gestures a processor sends to its host, so a test can prove that a refused
// change reached the host not at all, and an accepted one as one gesture per parameter.

#include <juce_audio_processors/juce_audio_processors.h>

namespace test
{
class GestureCounter : public juce::AudioProcessorListener
{
public:
    explicit GestureCounter (juce::AudioProcessor& processorToWatch) : processor (processorToWatch)
    {
        processor.addListener (this);
    }

    ~GestureCounter() override { processor.removeListener (this); }

    int getCount() const noexcept { return gestures; }

    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int) override { ++gestures; }

private:
    juce::AudioProcessor& processor;
    int gestures = 0;
};
} // namespace test
