// A pack folder's "pack.json" names the pack in the preset list, and it comes with whatever pack a
// user downloads. The input becomes the one pack.json of one pack folder (rewritten in place for
// every input, so the fuzzer leaves a single small file behind at most) and the scanner's own
// reader reads it. The name it gives is always a clean label; when it is not the folder's name it
// is the file's own packName, and a pack.json written with it names the pack the same way.

#include "library/PresetCodec.h"
#include "library/WrenfieldPresetManager.h"
#include "plugin/WrenfieldAudioProcessor.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tests/fuzz/PresetProperties.h"

#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace
{
using namespace wrenfield;

const char* const packFolderName = "Some Pack";

struct Fixture
{
    WrenfieldAudioProcessor processor { juce::File(), false };
    juce::File root;
    juce::File packFolder;
    std::unique_ptr<WrenfieldPresetManager> manager;
};

Fixture* fixture = nullptr;   // kept until exit, like the framework
std::string packFilePath, packFolderPath, rootPath;

void removeScratchFolder()
{
    std::remove (packFilePath.c_str());
    std::remove (packFolderPath.c_str());
    std::remove (rootPath.c_str());
}

bool writePackFile (const void* data, std::size_t size)
{
    auto* file = std::fopen (packFilePath.c_str(), "wb");
    if (file == nullptr)
        return false;
    const bool written = std::fwrite (data, 1, size, file) == size;
    return std::fclose (file) == 0 && written;
}

juce::String packJsonNaming (const juce::String& name)
{
    juce::DynamicObject::Ptr object (new juce::DynamicObject());
    object->setProperty ("format", "BriarnookPack");
    object->setProperty ("schemaVersion", 1);
    object->setProperty ("packName", name);
    return juce::JSON::toString (object.get(), true);
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    fuzz::initialiseFramework();
    fixture = new Fixture();
    fixture->root = juce::File::getSpecialLocation (juce::File::tempDirectory)
                        .getNonexistentChildFile ("WrenfieldPackNameFuzz", {}, false);
    fixture->packFolder = fixture->root.getChildFile (packFolderName);
    fuzz::require (fixture->packFolder.createDirectory().wasOk(), "the scratch pack folder can be made");
    fixture->manager = std::make_unique<WrenfieldPresetManager> (fixture->processor.getValueTreeState(), "0.13.0",
                                                                 fixture->root);

    rootPath = fixture->root.getFullPathName().toStdString();
    packFolderPath = fixture->packFolder.getFullPathName().toStdString();
    packFilePath = fixture->packFolder.getChildFile ("pack.json").getFullPathName().toStdString();
    std::atexit (removeScratchFolder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    if (size > INT_MAX)
        return 0;

    fuzz::require (writePackFile (data, size), "the scratch pack.json can be written");
    const auto name = fixture->manager->readPackName (fixture->packFolder);
    fuzz::require (fuzz::isTrimmedLabel (name, false), "a pack name is trimmed and 1..80 characters");

    if (name == packFolderName)
        return 0;

    juce::var root;
    fuzz::require (parseJsonObject (fuzz::decodeFileBytes (data, size), root),
                   "a pack named by its file has a readable file");
    fuzz::require (root["packName"].toString().trim() == name, "a pack named by its file carries the file's packName");

    const auto rewritten = packJsonNaming (name);
    fuzz::require (writePackFile (rewritten.toRawUTF8(), rewritten.getNumBytesAsUTF8()),
                   "the scratch pack.json can be written");
    fuzz::require (fixture->manager->readPackName (fixture->packFolder) == name,
                   "a pack.json written with a pack's name names it the same way");
    return 0;
}
