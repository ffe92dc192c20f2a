#include "plugin/SoundChangeWatcher.h"

#include <utility>

namespace wrenfield
{
SoundChangeWatcher::SoundChangeWatcher (std::function<juce::AudioProcessor*()> processorToWatch,
                                        std::function<void()> callback, int intervalMilliseconds)
    : currentProcessor (std::move (processorToWatch)), onSoundChanged (std::move (callback))
{
    if (readValues())
        reportedValues = values;
    startTimer (intervalMilliseconds);
}

SoundChangeWatcher::~SoundChangeWatcher() { stopTimer(); }

void SoundChangeWatcher::look()
{
    // Compared as raw values: a value moved and moved back between two looks is no change, and
    // the processor keeps nothing of its sound outside its parameters.
    if (! readValues() || values == reportedValues)
        return;
    reportedValues = values;
    onSoundChanged();
}

bool SoundChangeWatcher::readValues()
{
    auto* processor = currentProcessor();
    if (processor == nullptr)
        return false;
    const auto& parameters = processor->getParameters();
    values.resize ((size_t) parameters.size());
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = parameters.getUnchecked ((int) i)->getValue();
    return true;
}
} // namespace wrenfield
