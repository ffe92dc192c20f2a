/*
 * Points HOME, XDG_DATA_HOME and XDG_CONFIG_HOME at a fresh temporary folder while the object
 * lives. The constructor records each variable's earlier value, or that it was unset, before
 * overwriting it. The destructor puts those back and then deletes the folder with its contents.
 */
#include "tests/support/TemporaryHome.h"

#include <cstdlib>
#include <stdexcept>
#include <string>

namespace test
{
namespace
{
// These are the names the destructor restores, so every variable the constructor sets must be
// listed here.
const char* const redirectedVariables[] = { "HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME" };

// mkdtemp, so test processes running side by side never share a home.
juce::File makeUniqueFolder()
{
    auto pattern = juce::File::getSpecialLocation (juce::File::tempDirectory)
                       .getChildFile ("wrenfield-home-XXXXXX")
                       .getFullPathName()
                       .toStdString();
    // mkdtemp replaces the trailing XXXXXX in place, so on success pattern holds the created path.
    // On failure a default File is returned, which is not a directory, so the constructor throws.
    if (::mkdtemp (pattern.data()) == nullptr)
        return {};
    return juce::File (pattern);
}
} // namespace

TemporaryHome::TemporaryHome() : folder (makeUniqueFolder())
{
    if (! folder.isDirectory())
        throw std::runtime_error ("no temporary home folder could be made");

    for (const auto* name : redirectedVariables)
    {
        const auto* value = std::getenv (name);
        // nullopt records that the variable was unset, so the destructor unsets it instead of
        // setting it to an empty value.
        savedEnvironment[name] = value != nullptr ? std::optional<std::string> (value) : std::nullopt;
    }

    ::setenv ("HOME", folder.getFullPathName().toRawUTF8(), 1);
    ::setenv ("XDG_DATA_HOME", folder.getChildFile (".local/share").getFullPathName().toRawUTF8(), 1);
    ::setenv ("XDG_CONFIG_HOME", folder.getChildFile (".config").getFullPathName().toRawUTF8(), 1);
}

TemporaryHome::~TemporaryHome()
{
    for (const auto& [name, value] : savedEnvironment)
    {
        if (value.has_value())
            ::setenv (name.c_str(), value->c_str(), 1);
        else
            ::unsetenv (name.c_str());
    }
    // The environment is restored before the folder goes.
    folder.deleteRecursively();
}

void TemporaryHome::writeFile (const juce::File& file, const juce::String& text)
{
    file.getParentDirectory().createDirectory();
    // Written as plain text with no byte-order header and "\n" line endings.
    file.replaceWithText (text, false, false, "\n");
}
} // namespace test
