#include "plugin/ModalDismissal.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace wrenfield
{
namespace
{
void dismissUntil (std::function<void()> then, juce::uint32 deadline)
{
    if (! juce::ModalComponentManager::getInstance()->cancelAllModalComponents()
        || juce::Time::getMillisecondCounter() >= deadline)
    {
        then();
        return;
    }

    // The manager deletes what it owns, and runs the callbacks, on a message it has just posted;
    // this one comes after it, and cancels whatever those callbacks opened.
    juce::MessageManager::callAsync ([then = std::move (then), deadline]() mutable
                                     { dismissUntil (std::move (then), deadline); });
}
} // namespace

void dismissModalComponentsThen (std::function<void()> then, int timeoutMilliseconds)
{
    const auto timeout = static_cast<juce::uint32> (juce::jmax (0, timeoutMilliseconds));
    dismissUntil (std::move (then), juce::Time::getMillisecondCounter() + timeout);
}
} // namespace wrenfield
