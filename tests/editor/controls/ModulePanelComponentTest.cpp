/*
 * Checks how a module panel lays out its title and content area, and the dice and padlock it gains
 * once bound to a processor and a randomisation module. It also checks what those buttons do to
 * the processor's randomiser and parameter state. Each test builds its own processor with
 * test::makeProcessor and a fresh panel, and reads the buttons only after configureRandomization
 * has run. Button clicks are followed by test::pumpMessages before their effects are checked.
 */
#include "editor/controls/ModulePanelComponent.h"
#include "engine/ParameterValues.h"
#include "library/RandomizationModule.h"
#include "plugin/WrenfieldAudioProcessor.h"
#include "tests/support/EditorRig.h"
#include "tests/support/ProcessorHarness.h"

#include <gtest/gtest.h>

using juce::Rectangle;
using wrenfield::RandomizationModule;
using wrenfield::gui::ModulePanelComponent;

TEST (ModulePanelComponentTest, ShortPanelsUnder150PixelsGetTheTighterTitleAndContent)
{
    struct Case
    {
        int width, height;
        Rectangle<int> title, content;
    };
    // The heights 149 and 150 sit on either side of the switch between layouts. At width 300 the
    // title is 300 - 28 = 272 wide and the content is 300 - 24 = 276. At height 149 the content
    // starts at y 26 and leaves 149 - 26 - 4 = 119. At height 150 it starts at y 34 and leaves 150
    // - 34 - 8 = 108. The 20 x 10 case shows that widths and heights stop at zero rather than
    // going negative.
    const Case cases[] = {
        { 300, 149, { 14, 3, 272, 18 }, { 12, 26, 276, 119 } },
        { 300, 150, { 14, 7, 272, 22 }, { 12, 34, 276, 108 } },
        { 20, 10, { 14, 3, 0, 4 }, { 12, 6, 0, 0 } },
    };
    for (const auto& c : cases)
    {
        // The height labels any failure with the case that caused it.
        SCOPED_TRACE (c.height);
        ModulePanelComponent panel ("FILTER");
        // The non-zero position shows that both expected rectangles are in the panel's own
        // coordinates.
        panel.setBounds (40, 50, c.width, c.height);
        EXPECT_EQ (panel.getTitleLabel().getBounds(), c.title);
        EXPECT_EQ (panel.getContentBounds(), c.content);
        // Before configureRandomization the panel has a single child.
        EXPECT_EQ (panel.getNumChildComponents(), 1);
    }
}

TEST (ModulePanelComponentTest, ConfiguredItCarriesTheModulesDiceAndPadlock)
{
    auto processor = test::makeProcessor();
    ModulePanelComponent panel ("FILTER");
    panel.setBounds (0, 0, 300, 150);
    panel.configureRandomization (*processor, RandomizationModule::filter);

    auto& dice = panel.getRandomizeButton();
    auto& padlock = panel.getLockButton();
    EXPECT_EQ (dice.getComponentID(), "random.filter");
    EXPECT_EQ (padlock.getComponentID(), "lock.filter");
    EXPECT_EQ (dice.getTooltip(), "Randomize Filter");
    EXPECT_EQ (padlock.getTooltip(), "Lock Filter against randomization");
    EXPECT_TRUE (dice.getButtonText().isEmpty());
    EXPECT_TRUE (padlock.getButtonText().isEmpty());
    // The dice and padlock are added after the panel's existing child, in that order.
    EXPECT_EQ (panel.getIndexOfChildComponent (&dice), 1);
    EXPECT_EQ (panel.getIndexOfChildComponent (&padlock), 2);

    // The padlock's right edge is 248 + 38 = 286, which is 14 px in from the right. The dice sits
    // 4 px to its left. The title shrinks to end at 200, 6 px before the dice.
    EXPECT_EQ (padlock.getBounds(), Rectangle<int> (248, 7, 38, 22));
    EXPECT_EQ (dice.getBounds(), Rectangle<int> (206, 7, 38, 22));
    EXPECT_EQ (panel.getTitleLabel().getBounds(), Rectangle<int> (14, 7, 186, 22));
}

TEST (ModulePanelComponentTest, ModulesBeyondTheListAreUnknown)
{
    auto processor = test::makeProcessor();
    ModulePanelComponent panel ("?");
    // The value 10 is outside the named modules, so names and tooltips fall back to "unknown".
    // Clicking its padlock still leaves the dice enabled.
    panel.configureRandomization (*processor, static_cast<RandomizationModule> (10));
    EXPECT_EQ (panel.getRandomizeButton().getComponentID(), "random.unknown");
    EXPECT_EQ (panel.getLockButton().getTooltip(), "Lock Unknown against randomization");
    panel.getLockButton().triggerClick();
    test::pumpMessages();
    EXPECT_TRUE (panel.getRandomizeButton().isEnabled());
}

TEST (ModulePanelComponentTest, ThePadlockLocksTheModuleAndDimsAndDisablesItsDice)
{
    auto processor = test::makeProcessor();
    ModulePanelComponent panel ("OSCILLATOR 1");
    panel.setBounds (0, 0, 300, 150);
    panel.configureRandomization (*processor, RandomizationModule::oscillator1);
    auto& dice = panel.getRandomizeButton();
    auto& padlock = panel.getLockButton();
    // The unlocked image is taken now so that contrast can be compared once the panel is locked.
    const auto unlockedImage = test::snapshotOf (panel);

    padlock.triggerClick();
    test::pumpMessages();
    EXPECT_TRUE (processor->getRandomizer().isLocked (RandomizationModule::oscillator1));
    EXPECT_TRUE (padlock.getToggleState());
    EXPECT_FALSE (dice.isEnabled());
    // The locked alpha is 115/255, about 0.45.
    EXPECT_FLOAT_EQ (dice.getAlpha(), 115.0f / 255.0f);

    // The dimmed dice reads fainter against the panel than the live one.
    const auto lockedImage = test::snapshotOf (panel);
    const auto contrast = [&dice] (const juce::Image& image)
    {
        double total = 0.0;
        // The background is sampled 3 px left of the dice, just outside it, and compared against
        // every pixel inside the dice's bounds.
        const auto background = image.getPixelAt (dice.getX() - 3, dice.getY() + 2);
        for (int y = dice.getY(); y < dice.getBottom(); ++y)
            for (int x = dice.getX(); x < dice.getRight(); ++x)
                total += std::abs (image.getPixelAt (x, y).getBrightness() - background.getBrightness());
        return total;
    };
    // Locking must cut the dice's summed brightness difference to under 70 % of its unlocked
    // value.
    EXPECT_LT (contrast (lockedImage), contrast (unlockedImage) * 0.7);

    // A locked dice randomises nothing, and every refresh keeps it so.
    const auto before = wrenfield::readParameterValues (processor->getValueTreeState());
    // The parameter snapshot taken before this click must equal the one taken after both the click
    // and a refresh.
    dice.triggerClick();
    test::pumpMessages();
    panel.refreshLockState();
    EXPECT_EQ (wrenfield::readParameterValues (processor->getValueTreeState()), before);
    EXPECT_FALSE (dice.isEnabled());

    // A lock changed elsewhere shows at the next refresh.
    processor->toggleRandomizationLock (RandomizationModule::oscillator1);
    EXPECT_FALSE (dice.isEnabled());
    panel.refreshLockState();
    EXPECT_TRUE (dice.isEnabled());
    EXPECT_FALSE (padlock.getToggleState());
    EXPECT_FLOAT_EQ (dice.getAlpha(), 1.0f);
}

TEST (ModulePanelComponentTest, TheDiceRandomisesItsModule)
{
    auto processor = test::makeProcessor();
    ModulePanelComponent panel ("OSCILLATOR 2");
    panel.configureRandomization (*processor, RandomizationModule::oscillator2);
    const auto before = wrenfield::readParameterValues (processor->getValueTreeState());
    panel.getRandomizeButton().triggerClick();
    test::pumpMessages();
    const auto after = wrenfield::readParameterValues (processor->getValueTreeState());

    // Each parameter index is counted as changed inside the module's list or outside it. At least
    // one change must fall inside and none outside.
    int changedInModule = 0, changedElsewhere = 0;
    const auto moduleIndices = wrenfield::getRandomizationModuleParameters (RandomizationModule::oscillator2);
    for (int i = 0; i < wrenfield::numParameters; ++i)
    {
        const bool inModule = std::find (moduleIndices.begin(), moduleIndices.end(), i) != moduleIndices.end();
        if (before[(size_t) i] != after[(size_t) i])
            ++(inModule ? changedInModule : changedElsewhere);
    }
    EXPECT_GT (changedInModule, 0);
    EXPECT_EQ (changedElsewhere, 0);
}
