#pragma once

// A play head whose position the test sets, standing in for a host transport.

#include <juce_audio_processors/juce_audio_processors.h>

namespace test
{
class TestPlayHead : public juce::AudioPlayHead
{
public:
    juce::Optional<PositionInfo> getPosition() const override { return position; }

    juce::Optional<PositionInfo> position;

    void setBpm (double bpm)
    {
        PositionInfo info;
        info.setBpm (bpm);
        position = info;
    }
};
} // namespace test
