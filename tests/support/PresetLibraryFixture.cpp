/*
 * Helpers that write preset files under the fixture's root and run the manager's scan. presetText
 * builds valid preset JSON from the default values, writePreset saves it, and scan then reads the
 * catalogue that the manager publishes.
 */
#include "tests/support/PresetLibraryFixture.h"

namespace test
{
juce::String PresetLibraryFixture::presetText (const juce::String& name, float filterCutoffHz) const
{
    auto values = defaults;
    // A cutoff of zero or less keeps the default value.
    if (filterCutoffHz > 0.0f)
        values[wrenfield::toIndex (wrenfield::ParameterIndex::filterCutoff)] = filterCutoffHz;

    juce::String json, error;
    const bool written = wrenfield::writePresetJson (state, { name, "Tester", "0.13.0", {}, values }, json, error, true);
    // EXPECT records a failure without stopping the test, so a failed write still returns its
    // empty text.
    EXPECT_TRUE (written) << error;
    return json;
}

juce::File PresetLibraryFixture::writePreset (const juce::String& relativePath, const juce::String& name,
                                              float filterCutoffHz) const
{
    return writeFile (relativePath, presetText (name, filterCutoffHz));
}

juce::File PresetLibraryFixture::writeFile (const juce::String& relativePath, const juce::String& text) const
{
    const auto file = root.getChildFile (relativePath);
    TemporaryHome::writeFile (file, text);
    return file;
}

wrenfield::PresetCatalog PresetLibraryFixture::scan()
{
    manager->requestScan();
    // Waits up to 30 seconds; a timeout fails the test, but the latest snapshot is still returned.
    EXPECT_TRUE (manager->waitForScan (30000));
    return manager->getCatalogSnapshot();
}

juce::StringArray PresetLibraryFixture::idsOf (const wrenfield::PresetCatalog& catalog)
{
    juce::StringArray ids;
    for (const auto& entry : catalog.entries)
        ids.add (entry.id);
    return ids;
}
} // namespace test
