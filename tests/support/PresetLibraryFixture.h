#pragma once

// A preset manager over a root inside a temporary home, with the helpers the library tests use
// to lay out preset folders on disk.

#include "library/WrenfieldPresetManager.h"
#include "tests/support/ProcessorHarness.h"
#include "tests/support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <memory>

namespace test
{
class PresetLibraryFixture : public ::testing::Test
{
protected:
    TemporaryHome home;
    std::unique_ptr<WrenfieldAudioProcessor> processor = makeProcessor();
    juce::AudioProcessorValueTreeState& state = processor->getValueTreeState();
    const wrenfield::ParameterValues defaults = wrenfield::readDefaultParameterValues (state);
    const juce::File root = home.getFolder().getChildFile ("Presets");
    std::unique_ptr<wrenfield::WrenfieldPresetManager> manager =
        std::make_unique<wrenfield::WrenfieldPresetManager> (state, "0.13.0", root);

    // A valid preset file text with the default values, except a filter cutoff when given.
    juce::String presetText (const juce::String& name, float filterCutoffHz = 0.0f) const;

    // Writes a valid preset at a path relative to the root.
    juce::File writePreset (const juce::String& relativePath, const juce::String& name,
                            float filterCutoffHz = 0.0f) const;

    juce::File writeFile (const juce::String& relativePath, const juce::String& text) const;

    // Requests a scan and waits for it to be published.
    wrenfield::PresetCatalog scan();

    // Ids of a catalogue in its order.
    static juce::StringArray idsOf (const wrenfield::PresetCatalog& catalog);
};
} // namespace test
