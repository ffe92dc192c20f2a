#include "engine/SavedStateMigration.h"

namespace wrenfield
{
juce::ValueTree migrateSavedState (const juce::ValueTree& current, const juce::ValueTree& loaded)
{
    if (! current.isValid() || ! loaded.isValid() || ! loaded.hasType (current.getType()))
        return {};

    auto result = current.createCopy();
    for (const auto& child : loaded)
    {
        if (! child.hasProperty ("id"))
            continue;
        auto target = result.getChildWithProperty ("id", child.getProperty ("id"));
        if (target.isValid())
            target.copyPropertiesFrom (child, nullptr);
    }
    return result;
}
} // namespace wrenfield
