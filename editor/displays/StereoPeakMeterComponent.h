#pragma once

// The header's output meter: a left and a right bar side by side.

#include "editor/displays/MeterBarComponent.h"

namespace wrenfield::gui
{
class StereoPeakMeterComponent : public juce::Component
{
public:
    StereoPeakMeterComponent();
    ~StereoPeakMeterComponent() override;

    void setLevels (float left, float right);

    void paint (juce::Graphics& g) override;
    void resized() override;

    MeterBarComponent& getLeftBar() noexcept { return leftBar; }
    MeterBarComponent& getRightBar() noexcept { return rightBar; }

private:
    MeterBarComponent leftBar { "L" };
    MeterBarComponent rightBar { "R" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StereoPeakMeterComponent)
};
} // namespace wrenfield::gui
