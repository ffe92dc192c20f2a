/*
 * Tests the MAIN page of the editor: tab order over its knobs and section switches, dimming of the
 * filter, transient and noise sections when they are switched off, each control's binding to its
 * parameter, how the amp envelope display draws the attack time, the layout of the six panels, the
 * ending of a drag gesture when the editor closes, and the display of a loaded sound. Controls are
 * found by parameter id through the rig; their labelled wrappers and the module panels are reached
 * as parents of found widgets. Parameters are written through the value tree state, and a tick
 * lets the page follow.
 */
#include "editor/Palette.h"
#include "editor/displays/EnvelopeDisplayComponent.h"
#include "tests/editor/pages/PageTestSupport.h"

#include <gtest/gtest.h>

using wrenfield::gui::Page;

namespace
{
// 22 knob ids, matching the 22 tab numbers 20 to 41 that the tab test expects.
const char* const knobIds[] = { "filterCutoff",    "filterResonance", "filterDrive",   "filterKeyTracking",
                                "filterEnvAmount", "ampAttack",       "ampDecay",      "ampSustain",
                                "ampRelease",      "filterAttack",    "filterDecay",   "filterSustain",
                                "filterRelease",   "unisonVoices",    "unisonDetune",  "stereoSpread",
                                "transientLevel",  "transientDecay",  "transientTone", "noiseLevel",
                                "noiseDecay",      "noiseTone" };
const char* const switchIds[] = { "filterEnabled", "transientEnabled", "noiseEnabled" };

// The labelled control around the widget with this id.
juce::Component& controlOf (test::EditorRig& rig, const char* id) { return *rig.find (id).getParentComponent(); }

// The panel that carries the module's randomise button.
juce::Component& panelOf (test::EditorRig& rig, const char* moduleId)
{
    // Each module panel is found through its randomise button, whose id is "random." followed by
    // the module id.
    return *rig.find (juce::String ("random.") + moduleId).getParentComponent();
}

wrenfield::gui::EnvelopeDisplayComponent& envelopeDisplayIn (juce::Component& panel)
{
    // Returns the first direct child that is an EnvelopeDisplayComponent; throwing instead of
    // returning null makes a test fail outright when a panel has none.
    for (auto* child : panel.getChildren())
        if (auto* display = dynamic_cast<wrenfield::gui::EnvelopeDisplayComponent*> (child))
            return *display;
    throw std::runtime_error ("no envelope display in the panel");
}
} // namespace

TEST (MainPageComponentTest, TabVisitsTheKnobsInTableOrderThenTheThreeSwitches)
{
    test::EditorRig rig (test::onDesktop());
    rig.getEditor().setPage (Page::main);

    std::vector<int> expected;
    // The 22 knobs take 20 to 41 and the three switches 50 to 52; the gap between the two runs is
    // part of what is checked.
    for (int order = 20; order <= 41; ++order)
        expected.push_back (order);
    for (int order = 50; order <= 52; ++order)
        expected.push_back (order);
    EXPECT_EQ (test::numberedTabOrder (rig, rig.getEditor().getMainPage()), expected);
}

TEST (MainPageComponentTest, ASwitchedOffSectionDimsItsControlsWithoutDisablingThem)
{
    test::EditorRig rig;
    auto& state = rig.getProcessor().getValueTreeState();
    auto& filterDisplay = envelopeDisplayIn (panelOf (rig, "filterEnvelope"));
    auto& ampDisplay = envelopeDisplayIn (panelOf (rig, "ampEnvelope"));

    // The filter envelope's display dims with the filter section, while the amp display is listed
    // among the controls that stay at full alpha.
    const std::vector<juce::Component*> filterGroup = {
        &controlOf (rig, "filterCutoff"),      &controlOf (rig, "filterResonance"), &controlOf (rig, "filterDrive"),
        &controlOf (rig, "filterKeyTracking"), &controlOf (rig, "filterEnvAmount"), &filterDisplay,
        &controlOf (rig, "filterAttack"),      &controlOf (rig, "filterDecay"),     &controlOf (rig, "filterSustain"),
        &controlOf (rig, "filterRelease")
    };
    const std::vector<juce::Component*> transientGroup = { &controlOf (rig, "transientLevel"),
                                                           &controlOf (rig, "transientDecay"),
                                                           &controlOf (rig, "transientTone") };
    const std::vector<juce::Component*> noiseGroup = { &controlOf (rig, "noiseLevel"), &controlOf (rig, "noiseDecay"),
                                                       &controlOf (rig, "noiseTone") };
    // The three switches stay at full alpha whatever their own state.
    const std::vector<juce::Component*> neverDimmed = { &ampDisplay,
                                                        &controlOf (rig, "ampAttack"),
                                                        &controlOf (rig, "ampDecay"),
                                                        &controlOf (rig, "ampSustain"),
                                                        &controlOf (rig, "ampRelease"),
                                                        &controlOf (rig, "unisonVoices"),
                                                        &controlOf (rig, "unisonDetune"),
                                                        &controlOf (rig, "stereoSpread"),
                                                        &controlOf (rig, "filterEnabled"),
                                                        &controlOf (rig, "transientEnabled"),
                                                        &controlOf (rig, "noiseEnabled") };

    struct Row
    {
        bool filter, transient, noise;
    };
    // The rows switch one section off at a time, then all three, and end with everything on again
    // to show that dimming is undone.
    const Row rows[] = { { true, true, true },  { false, true, true },   { true, false, true },
                         { true, true, false }, { false, false, false }, { true, true, true } };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (juce::String ((int) row.filter) + juce::String ((int) row.transient)
                      + juce::String ((int) row.noise));
        test::setPlainValue (state, "filterEnabled", row.filter ? 1.0f : 0.0f);
        test::setPlainValue (state, "transientEnabled", row.transient ? 1.0f : 0.0f);
        test::setPlainValue (state, "noiseEnabled", row.noise ? 1.0f : 0.0f);
        rig.tick();

        const auto expectGroup = [] (const std::vector<juce::Component*>& group, bool on)
        {
            for (auto* component : group)
            {
                // Dimmed means alpha 0.45, and the control stays enabled either way.
                EXPECT_NEAR (component->getAlpha(), on ? 1.0f : 0.45f, test::alphaTolerance);
                EXPECT_TRUE (component->isEnabled());
            }
        };
        expectGroup (filterGroup, row.filter);
        expectGroup (transientGroup, row.transient);
        expectGroup (noiseGroup, row.noise);
        expectGroup (neverDimmed, true);
    }
}

TEST (MainPageComponentTest, EveryControlShowsItsParameterAndWritesItInOneGesture)
{
    test::EditorRig rig (test::onDesktop());
    rig.getEditor().setPage (Page::main);

    std::vector<test::BindingCase> cases;
    for (auto* id : knobIds)
        cases.push_back ({ id });
    for (auto* id : switchIds)
        cases.push_back ({ id });
    test::checkBindings (rig, cases);
}

TEST (MainPageComponentTest, TheAmpDisplayPutsTheAttackPeakWhereTheAttackTimeSays)
{
    test::EditorRig rig;
    auto& state = rig.getProcessor().getValueTreeState();
    auto& display = envelopeDisplayIn (panelOf (rig, "ampEnvelope"));
    ASSERT_GT (display.getWidth(), 100);

    // The plot inside the display's frame.
    const auto frame = display.getLocalBounds().toFloat().reduced (1.0f);
    // The frame is the display inset by 1, and the plot is that frame inset by 10 on each side and
    // 8 at top and bottom.
    const juce::Rectangle<float> plot (frame.getX() + 10.0f, frame.getY() + 8.0f, frame.getWidth() - 20.0f,
                                       frame.getHeight() - 16.0f);

    // Where the opaque trace touches the top of the plot, as a share of the plot's width.
    const auto peakProportion = [&]
    {
        const auto image = test::snapshotOf (display);
        // Only the plot's top row is scanned, where the trace reaches its peak.
        const int row = juce::roundToInt (plot.getY());
        int first = -1, last = -1;
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto pixel = image.getPixelAt (x, row);
            // A pixel counts as trace when its red and green are each within 40 of accentWarm and
            // its blue is below 90; the midpoint of the first and last such pixel is taken as the
            // peak.
            const bool onTrace = std::abs (pixel.getRed() - wrenfield::gui::palette::accentWarm.getRed()) < 40
                                 && std::abs (pixel.getGreen() - wrenfield::gui::palette::accentWarm.getGreen()) < 40
                                 && pixel.getBlue() < 90;
            if (onTrace)
            {
                first = first < 0 ? x : first;
                last = x;
            }
        }
        EXPECT_GE (first, 0) << "no trace at the top of the plot";
        // With no match, first and last stay -1 and the result has no meaning, which the EXPECT_GE
        // above reports.
        return ((first + last) * 0.5f - plot.getX()) / plot.getWidth();
    };

    // A 0.001 attack must peak at the plot's left edge; a 2 attack peaks 22% of the way across,
    // within 1%.
    test::setPlainValue (state, "ampAttack", 0.001f);
    rig.tick();
    test::writeSnapshotIfAsked (display, "amp-display-attack-0.001");
    EXPECT_NEAR (peakProportion(), 0.0f, 0.01f);

    test::setPlainValue (state, "ampAttack", 2.0f);
    rig.tick();
    test::writeSnapshotIfAsked (display, "amp-display-attack-2");
    EXPECT_NEAR (peakProportion(), 0.22f, 0.01f);
}

TEST (MainPageComponentTest, PanelsAndTheFilterGridSitWhereTheLayoutPutsThem)
{
    test::EditorRig rig;
    auto& page = rig.getEditor().getMainPage();
    ASSERT_EQ (page.getBounds(), juce::Rectangle<int> (8, 374, 1520, 490));

    // Upper row 490 * 63 / 100 = 308 high, then 9, lower row 173; panels (1520 - 18) / 3 = 500 wide.
    const std::pair<const char*, juce::Rectangle<int>> panels[] = {
        { "filter", { 0, 0, 500, 308 } },
        { "ampEnvelope", { 509, 0, 500, 308 } },
        { "filterEnvelope", { 1018, 0, 502, 308 } },
        { "unisonStereo", { 0, 317, 500, 173 } },
        { "transient", { 509, 317, 500, 173 } },
        { "noise", { 1018, 317, 502, 173 } },
    };
    // The x positions step by panel width plus 9: 0, 509, 1018, and the last panel takes the
    // leftover 1520 - 1018 = 502; the lower row starts at 308 + 9 = 317.
    for (auto& [module, bounds] : panels)
    {
        SCOPED_TRACE (module);
        EXPECT_EQ (panelOf (rig, module).getBounds(), bounds);
    }

    // FILTER content (12, 34, 476, 266): On 58, 8, Cutoff 168, 10, then a 2 x 2 grid of 112 x 130.
    const std::pair<const char*, juce::Rectangle<int>> filter[] = {
        { "filterEnabled", { 12, 34, 58, 266 } },        { "filterCutoff", { 78, 34, 168, 266 } },
        { "filterResonance", { 256, 34, 112, 130 } },    { "filterDrive", { 376, 34, 112, 130 } },
        { "filterKeyTracking", { 256, 170, 112, 130 } }, { "filterEnvAmount", { 376, 170, 112, 130 } },
    };
    // Grid steps: 256 = 78 + 168 + 10, 376 = 256 + 112 + 8, second row at 170 = 34 + 130 + 6,
    // ending at 300 = 34 + 266.
    for (auto& [id, bounds] : filter)
    {
        SCOPED_TRACE (id);
        EXPECT_EQ (controlOf (rig, id).getBounds(), bounds);
    }

    // Envelope: display in the top 266 * 48 / 100 = 127 px inset by 5, then 4 px, then the knobs.
    EXPECT_EQ (envelopeDisplayIn (panelOf (rig, "ampEnvelope")).getBounds(), juce::Rectangle<int> (17, 39, 466, 117));
    EXPECT_EQ (controlOf (rig, "ampAttack").getBounds(), juce::Rectangle<int> (12, 165, 113, 135));
    EXPECT_EQ (controlOf (rig, "ampRelease").getBounds(), juce::Rectangle<int> (375, 165, 113, 135));
    // Unison is inset 45 px on each side; the short lower panels have content (12, 34, w - 24, 131).
    EXPECT_EQ (controlOf (rig, "unisonVoices").getBounds(), juce::Rectangle<int> (57, 34, 123, 131));
    EXPECT_EQ (controlOf (rig, "noiseTone").getBounds(), juce::Rectangle<int> (375, 34, 113, 131));

    // The cutoff knob is drawn at the 112 px its property asks for; its neighbours at the usual 64.
    const auto knobWidth = [&] (const char* id)
    {
        auto& slider = rig.find<juce::Slider> (id);
        // Measures the knob area the look and feel lays out inside the slider rather than the
        // slider's bounds, so the larger size asked for by a property shows up.
        return slider.getLookAndFeel().getSliderLayout (slider).sliderBounds.getWidth();
    };
    EXPECT_EQ (knobWidth ("filterCutoff"), 112);
    EXPECT_EQ (knobWidth ("filterResonance"), 64);
}

TEST (MainPageComponentTest, ClosingTheWindowMidDragEndsTheKnobsGesture)
{
    test::EditorRig rig (test::onDesktop());
    test::GestureLog gestures (rig.getProcessor());
    {
        // The Mouse lives in its own scope, so it is gone before the editor closes and no release
        // ever ends the drag.
        test::Mouse mouse (rig.getEditor());
        const auto start = mouse.centreOf (rig.find ("filterCutoff"));
        mouse.move (start);
        mouse.press (start);
        // A second press 30 px higher with the button still held acts as a drag, which opens the
        // cutoff's gesture.
        mouse.press (start + juce::Point<float> (0.0f, -30.0f));
        test::pumpMessages();
        ASSERT_EQ (gestures.begins(), 1);
        ASSERT_EQ (gestures.ends(), 0);
    }

    rig.closeEditor();
    EXPECT_EQ (gestures.begins(), 1);
    EXPECT_EQ (gestures.ends(), 1);
    // The button was never let go: later input must not start held.
    juce::ModifierKeys::currentModifiers = {};
}

TEST (MainPageComponentTest, ShowsALoadedSound)
{
    test::EditorRig rig;
    const auto values = test::loadNonDefaultSound (rig);
    rig.getEditor().setPage (Page::main);

    for (auto* id : { "filterCutoff", "ampDecay", "noiseLevel" })
    {
        SCOPED_TRACE (id);
        const float expected = values[(size_t) wrenfield::findParameterIndex (id)];
        // The tolerance is 1e-3 for values up to 1 in size and scales with the value above that,
        // so large plain values are held to the same relative accuracy.
        EXPECT_NEAR (rig.find<juce::Slider> (id).getValue(), expected, 1e-3 * std::max (1.0f, std::abs (expected)));
    }
    test::writeSnapshotIfAsked (rig.getEditor(), "page-main");
}
