#pragma once

// The standalone program keeps its sound as it changes, not only when it quits, so that a session
// that ends without a quit (a kill, a lost display, a crash) loses at most the last few seconds.
// This looks about once a second whether the processor's parameter values differ from those it
// last reported, and reports when they do; what a report does (hand the sound to the settings file,
// whose own delayed save writes it) is the program's business. A look at rest reads the values and
// nothing else: no allocation, no lock, no file.

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <vector>

namespace wrenfield
{
class SoundChangeWatcher : private juce::Timer
{
public:
    static constexpr int defaultIntervalMilliseconds = 1000;

    // Message thread, for its whole life. currentProcessor is asked at every look, since the
    // program replaces its processor on a reset; null is no processor. The processor's sound at
    // construction is taken as the one already kept.
    SoundChangeWatcher (std::function<juce::AudioProcessor*()> currentProcessor, std::function<void()> onSoundChanged,
                        int intervalMilliseconds = defaultIntervalMilliseconds);
    ~SoundChangeWatcher() override;

    // One look, as the timer takes it.
    void look();

    SoundChangeWatcher (const SoundChangeWatcher&) = delete;
    SoundChangeWatcher& operator= (const SoundChangeWatcher&) = delete;

private:
    void timerCallback() override { look(); }
    // False without a processor.
    bool readValues();

    std::function<juce::AudioProcessor*()> currentProcessor;
    std::function<void()> onSoundChanged;

    std::vector<float> reportedValues;
    std::vector<float> values; // reused, so that a look allocates only when the parameter count grows
};
} // namespace wrenfield
