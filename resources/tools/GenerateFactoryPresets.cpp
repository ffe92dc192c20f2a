// The factory preset generator: reads the design table, writes the 116 preset files and their
// catalogue into a folder, and prints the check by numbers. scripts/regenerate-factory-presets
// runs it into resources/factory.

#include "resources/tools/FactoryGenerator.h"

#include <juce_events/juce_events.h>

#include <iostream>

int main (int argc, char** argv)
{
    if (argc != 3)
    {
        std::cerr << "usage: WrenfieldFactoryGenerator <design table> <output folder>\n";
        return 2;
    }

    const juce::ScopedJuceInitialiser_GUI juceInitialiser;
    const auto cwd = juce::File::getCurrentWorkingDirectory();
    const auto designFile = cwd.getChildFile (juce::String::fromUTF8 (argv[1]));
    const auto folder = cwd.getChildFile (juce::String::fromUTF8 (argv[2]));

    juce::MemoryBlock designBytes;
    if (! designFile.loadFileAsData (designBytes))
    {
        std::cerr << "Cannot read " << designFile.getFullPathName() << "\n";
        return 1;
    }

    wrenfield::GeneratedFactoryLibrary library;
    juce::String error;
    const bool generated = wrenfield::generateFactoryLibrary (designBytes.toString(), library, error);
    if (! library.report.isEmpty())
        std::cout << library.report.joinIntoString ("\n") << "\n";

    // Nothing is written unless every check passed.
    if (! generated || ! wrenfield::writeFactoryLibrary (library, folder, error))
    {
        std::cerr << error << "\n";
        return 1;
    }

    std::cout << "Wrote " << library.files.size() << " files to " << folder.getFullPathName() << "\n";
    return 0;
}
