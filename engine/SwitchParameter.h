#pragma once

// An on/off parameter that always reports its switch position. The framework's switch keeps any
// in-between value a host writes (0.7 stays 0.7), and restoring a state skips a parameter whose
// position already matches, so a host could read 0.7 back after restoring "on" and take the
// project for changed.

#include <juce_audio_processors/juce_audio_processors.h>

namespace wrenfield
{
class SwitchParameter : public juce::AudioParameterBool
{
public:
    using juce::AudioParameterBool::AudioParameterBool;

private:
    float getValue() const override { return get() ? 1.0f : 0.0f; }
};
} // namespace wrenfield
