#pragma once

// A titled panel grouping one sound module's controls; once configured it carries the module's
// randomise button and randomisation lock.

#include "library/RandomizationModule.h"

#include <juce_gui_basics/juce_gui_basics.h>

class WrenfieldAudioProcessor;

namespace wrenfield::gui
{
class ModulePanelComponent : public juce::Component
{
public:
    explicit ModulePanelComponent (const juce::String& title);
    ~ModulePanelComponent() override;

    // Message thread; called at most once, by the owning page's constructor.
    void configureRandomization (WrenfieldAudioProcessor& processor, RandomizationModule module);
    // Mirrors the randomiser's lock of the module; every refresh tick.
    void refreshLockState();

    // The area under the title strip, in the panel's own coordinates.
    juce::Rectangle<int> getContentBounds() const;

    void paint (juce::Graphics& g) override;
    void resized() override;

    juce::Label& getTitleLabel() noexcept { return titleLabel; }
    juce::TextButton& getRandomizeButton() noexcept { return randomizeButton; }
    juce::ToggleButton& getLockButton() noexcept { return lockButton; }

private:
    bool isShort() const noexcept;

    juce::Label titleLabel;
    juce::TextButton randomizeButton{ "R" };
    juce::ToggleButton lockButton{ "L" };
    WrenfieldAudioProcessor* processor = nullptr;
    RandomizationModule module{};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ModulePanelComponent)
};
} // namespace wrenfield::gui
