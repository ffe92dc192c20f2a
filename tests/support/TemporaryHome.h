#pragma once

// A temporary folder that stands in for the user's home while it lives: HOME and the XDG
// folders point into it, so nothing a test does reaches the real Documents folder or trash.

#include <juce_core/juce_core.h>

#include <map>
#include <optional>
#include <string>

namespace test
{
class TemporaryHome
{
public:
    // Create it while no other thread reads the environment.
    TemporaryHome();
    ~TemporaryHome();

    const juce::File& getFolder() const noexcept { return folder; }

    // Writes a file, creating its folders.
    static void writeFile (const juce::File& file, const juce::String& text);

private:
    juce::File folder;
    std::map<std::string, std::optional<std::string>> savedEnvironment;

    JUCE_DECLARE_NON_COPYABLE (TemporaryHome)
};
} // namespace test
