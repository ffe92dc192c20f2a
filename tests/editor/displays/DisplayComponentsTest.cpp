/*
 * Paints the display components into images and checks their pixels and state: the waveform
 * display fills between its wave and the centre line, the envelope display redraws from four
 * knobs, meter bars light in proportion to a decibel scale and hold and let fall their peak, and
 * the stereo meter lays out two bars. The waveform and envelope displays read controls they do not
 * own through those controls' onChange and onValueChange callbacks, so one test checks that the
 * callbacks are set while a display exists and cleared when it is destroyed. The helpers sample
 * single pixels or a single column and compare colours with the palette, with tolerances for
 * anti-aliasing.
 */
#include "editor/Palette.h"
#include "editor/displays/EnvelopeDisplayComponent.h"
#include "editor/displays/MeterBarComponent.h"
#include "editor/displays/StereoPeakMeterComponent.h"
#include "editor/displays/WaveformDisplayComponent.h"
#include "tests/support/EditorRig.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>

using juce::Rectangle;
using namespace wrenfield::gui;

namespace
{
// A waveform box and pulse-width knob as the oscillator row builds them.
struct WaveformControls
{
    // IDs run from 1, so an item's index is its ID minus 1; the tests select by index, where 2 is
    // Square, 4 is Pulse and -1 is no selection.
    WaveformControls()
    {
        int id = 1;
        for (const auto* name : { "Saw", "Triangle", "Square", "Sine", "Pulse" })
            box.addItem (name, id++);
        // The width range is 0.05 to 0.95, so the rows' widths of 0.2 and 0.95 are taken as given,
        // without clamping.
        width.setRange (0.05, 0.95);
        width.setValue (0.5, juce::dontSendNotification);
    }

    juce::ComboBox box;
    juce::Slider width;
};

// Whether the warm fill of the area between wave and centre line covers this pixel.
bool isFilled (const juce::Image& image, int x, int y)
{
    const auto pixel = image.getPixelAt (x, y);
    // The fill counts only where the red channel is more than 20 above the background's red, so
    // anti-aliased edges and the plain background both read as unfilled.
    return pixel.getRed() > palette::background.getRed() + 20;
}

// Plot-area coordinates of a 243 x 150 waveform display at a proportion of the cycle.
int plotX (float proportion) { return juce::roundToInt (11.0f + proportion * 221.0f); }
// Rows 55 and 95 lie 20 px either side of row 75, the middle of the 150 px display, so a wave
// above the centre fills the first and leaves the second empty.
constexpr int aboveCentre = 55;
constexpr int belowCentre = 95;

bool takesClicks (juce::Component& component)
{
    bool self = false, children = false;
    component.getInterceptsMouseClicks (self, children);
    // Only the component's own flag is returned; whether its children take clicks is ignored.
    return self;
}

// Whether `pixel` is `colour` drawn at some coverage over `behind`; compared premultiplied, where
// coverage blends each channel the same way.
bool isOver (juce::Colour pixel, juce::Colour colour, juce::Colour behind)
{
    const auto p = pixel.getPixelARGB(), c = colour.getPixelARGB(), b = behind.getPixelARGB();
    const int pixelChannels[] = { p.getAlpha(), p.getRed(), p.getGreen(), p.getBlue() };
    const int colourChannels[] = { c.getAlpha(), c.getRed(), c.getGreen(), c.getBlue() };
    const int behindChannels[] = { b.getAlpha(), b.getRed(), b.getGreen(), b.getBlue() };

    // The coverage read from the channel where colour and background differ most.
    int widest = 0;
    // The channel where colour and background differ most gives the most exact coverage; a channel
    // with a small difference would magnify rounding in the division.
    for (int i = 1; i < 4; ++i)
        if (std::abs (colourChannels[i] - behindChannels[i])
            > std::abs (colourChannels[widest] - behindChannels[widest]))
            widest = i;
    const int span = colourChannels[widest] - behindChannels[widest];
    // Example: with colour red 200, behind red 40 and pixel red 120, the coverage is 80 / 160 =
    // 0.5. A span of 0 means colour and background match, and coverage is taken as 0.
    const float coverage = span == 0 ? 0.0f : (float) (pixelChannels[widest] - behindChannels[widest]) / (float) span;
    // Coverage may stray 2 % outside 0..1 to allow for rounding; further out, the pixel cannot be
    // the colour over that background.
    if (coverage < -0.02f || coverage > 1.02f)
        return false;
    // Every channel, alpha included, must lie within 3 of the background blended toward the colour
    // by that one coverage; a pixel of some other hue fails here even when its widest channel
    // fits.
    for (int i = 0; i < 4; ++i)
        if (std::abs ((float) pixelChannels[i]
                      - ((float) behindChannels[i] + coverage * (float) (colourChannels[i] - behindChannels[i])))
            > 3.0f)
            return false;
    return true;
}

int litRowsOf (MeterBarComponent& bar)
{
    const auto image = test::snapshotOf (bar);
    const int column = image.getWidth() / 2;
    int firstLit = -1;
    // The scan starts at row 17, below the 16 px caption, and stops before the last row, so a
    // fully lit bar in a 148 px meter reads as 148 - 17 = 131 rows.
    for (int y = 17; y < image.getHeight() - 1; ++y)
        if (image.getPixelAt (column, y).getPixelARGB().getNativeARGB()
            != palette::background.getPixelARGB().getNativeARGB())
        {
            firstLit = y;
            break;
        }
    // No lit pixel in the column means nothing is lit; otherwise everything from the first lit row
    // to the bottom counts.
    return firstLit < 0 ? 0 : image.getHeight() - firstLit;
}
} // namespace

TEST (DisplayComponentsTest, TheWaveformDisplayFillsBetweenTheWaveAndTheCentre)
{
    struct Case
    {
        const char* name;
        int index;
        double width;
        std::vector<std::pair<float, bool>> aboveAt; // proportion of the cycle, wave above the centre
    };
    // Rows use the combo box's item indexes. With no selection the display draws the saw, and the
    // square flips at mid-cycle (high at 0.35, low at 0.65) whatever the width. A pulse of 0.2 is
    // high at 0.1 and low at 0.3.
    const Case cases[] = {
        { "pulse of 0.2", 4, 0.2, { { 0.1f, true }, { 0.3f, false } } },
        { "pulse at the widest", 4, 0.95, { { 0.9f, true } } },
        { "nothing selected is the saw", -1, 0.5, { { 0.1f, true }, { 0.9f, false } } },
        { "square ignores the width", 2, 0.2, { { 0.35f, true }, { 0.65f, false } } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        WaveformControls controls;
        WaveformDisplayComponent display (controls.box, controls.width);
        display.setBounds (0, 0, 243, 150);
        // Box and knob change without notification, so the snapshot shows the state the display
        // reads when it paints, with no change callback involved.
        controls.box.setSelectedItemIndex (c.index, juce::dontSendNotification);
        controls.width.setValue (c.width, juce::dontSendNotification);
        const auto image = test::snapshotOf (display);
        for (const auto& [proportion, above] : c.aboveAt)
        {
            SCOPED_TRACE (proportion);
            EXPECT_EQ (isFilled (image, plotX (proportion), aboveCentre), above);
            EXPECT_EQ (isFilled (image, plotX (proportion), belowCentre), !above);
        }
    }
}

TEST (DisplayComponentsTest, DisplaysFollowTheirControlsAndLetThemGoWhenDeleted)
{
    WaveformControls controls;
    juce::Slider a, d, s, r;
    {
        WaveformDisplayComponent waveform (controls.box, controls.width);
        EnvelopeDisplayComponent envelope (a, d, s, r);
        EXPECT_FALSE (takesClicks (waveform));
        EXPECT_FALSE (takesClicks (envelope));
        // Building the displays hooks the box's onChange and every knob's onValueChange.
        EXPECT_TRUE (controls.box.onChange != nullptr);
        EXPECT_TRUE (controls.width.onValueChange != nullptr);
        for (auto* slider : { &a, &d, &s, &r })
            EXPECT_TRUE (slider->onValueChange != nullptr);
    }
    // Leaving the scope destroyed both displays; every callback they set must now be null.
    for (auto* slider : { &a, &d, &s, &r, &controls.width })
        EXPECT_TRUE (slider->onValueChange == nullptr);
    EXPECT_TRUE (controls.box.onChange == nullptr);

    // Changes after the displays have gone must not call into them (the sanitizer run would tell).
    controls.width.setValue (0.3);
    controls.box.setSelectedItemIndex (2, juce::sendNotificationSync);
    a.setValue (1.0);
}

TEST (DisplayComponentsTest, TheEnvelopeDisplayDrawsItsCurveFromTheFourKnobs)
{
    juce::Slider a, d, s, r;
    for (auto* slider : { &a, &d, &s, &r })
        slider->setRange (0.0, 10.0);
    // These values are set before the display exists, so no callback of the display sees them; it
    // must pick them up when it is built or when it paints.
    a.setValue (0.001);
    d.setValue (0.001);
    s.setValue (1.0);
    r.setValue (0.001);
    EnvelopeDisplayComponent display (a, d, s, r);
    display.setBounds (0, 0, 300, 120);

    // Sustain at the top: the area under the curve is filled right below the top edge, mid-way.
    const auto full = test::snapshotOf (display);
    // Only the sustain changes between the two snapshots, so any difference at the sampled pixel
    // comes from the sustain level.
    s.setValue (0.0);
    const auto empty = test::snapshotOf (display);
    const int x = 120, y = 40; // inside the plot, off the grid lines
    // With sustain at 1 the area under the curve reaches the top, which makes the pixel redder by
    // more than 8 than with sustain at 0.
    EXPECT_GT (full.getPixelAt (x, y).getRed(), empty.getPixelAt (x, y).getRed() + 8);
}

TEST (DisplayComponentsTest, AMeterBarLightsFromMinus60ToPlus6Decibels)
{
    struct Case
    {
        float level;
        int litRows;
    };
    // 16 px caption, then a 132 px bar: 0 dB lights 60/66 of it.
    const Case cases[] = { { 1.0f, 120 }, { 2.0f, 131 }, { 4.0f, 131 }, { 0.001f, 0 }, { 0.0f, 0 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.level);
        MeterBarComponent bar ("L");
        // A height of 148 is the 16 px caption plus a 132 px bar. Level 1.0 (0 dB) lights 60/66 of
        // 132, which is 120 rows. Level 2.0 (about +6 dB) and level 4.0 both read 131, the most
        // litRowsOf can count. Level 0.001 (-60 dB) and 0 light nothing.
        bar.setBounds (0, 0, 20, 148);
        bar.setLevel (c.level);
        // The one-row tolerance allows for rounding where the lit edge falls between rows.
        EXPECT_NEAR (litRowsOf (bar), c.litRows, 1);
    }
}

// Ten pixels leave no room below the caption strip: at any level every pixel is what lies behind
// the bar (its top-left corner, away from the caption) or the caption's colour laid over it.
TEST (DisplayComponentsTest, AMeterTenPixelsHighShowsOnlyItsCaption)
{
    for (const float level : { 0.0f, 1.0f, 4.0f })
    {
        SCOPED_TRACE (level);
        MeterBarComponent tiny ("R");
        tiny.setBounds (0, 0, 20, 10);
        tiny.setLevel (level);
        const auto image = test::snapshotOf (tiny);
        // The top-left pixel stands for whatever lies behind the bar; every pixel is compared with
        // it.
        const auto behind = image.getPixelAt (0, 0);
        int captionPixels = 0, strayPixels = 0;
        juce::String firstStray;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
            {
                const auto pixel = image.getPixelAt (x, y);
                captionPixels += pixel != behind ? 1 : 0;
                // The post-increment means only the first stray pixel is recorded for the failure
                // message, while every stray pixel is counted.
                if (!isOver (pixel, palette::textMuted, behind) && strayPixels++ == 0)
                    firstStray << x << ", " << y << ": " << pixel.toString();
            }
        EXPECT_GT (captionPixels, 0);
        EXPECT_EQ (strayPixels, 0) << "first at " << firstStray;
    }
}

TEST (DisplayComponentsTest, AMeterHoldsItsPeakAndFallsBy086PerTick)
{
    MeterBarComponent bar ("L");
    const float inf = std::numeric_limits<float>::infinity();
    struct Step
    {
        float peak, level;
    };
    // Each call either takes the new peak or lets the held level fall to 0.86 of itself: 1 falls
    // to 0.86 and then 0.7396. A peak of 0.5 is below 0.7396 x 0.86 = 0.636056, so the fall wins,
    // while 0.9 replaces it. Negative, NaN and infinite peaks only let it fall (0.774, 0.66564,
    // 0.57245). A peak of 9 is held at 4.
    const Step steps[] = { { 1.0f, 1.0f },
                           { 0.0f, 0.86f },
                           { 0.0f, 0.7396f },
                           { 0.5f, 0.636056f },
                           { 0.9f, 0.9f },
                           { -1.0f, 0.774f },
                           { std::numeric_limits<float>::quiet_NaN(), 0.66564f },
                           { inf, 0.572450f },
                           { 9.0f, 4.0f } };
    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.peak);
        bar.setLevel (step.peak);
        EXPECT_NEAR (bar.getLevel(), step.level, 1e-5f);
    }
}

TEST (DisplayComponentsTest, TheStereoMeterPairsTwoBarsAndAloneTakesClicks)
{
    StereoPeakMeterComponent meter;
    EXPECT_EQ (meter.getComponentID(), "output.meter");
    EXPECT_EQ (meter.getLeftBar().getComponentID(), "output.meter.l");
    EXPECT_EQ (meter.getRightBar().getComponentID(), "output.meter.r");
    EXPECT_TRUE (takesClicks (meter));
    EXPECT_FALSE (takesClicks (meter.getLeftBar()));
    EXPECT_FALSE (takesClicks (meter.getRightBar()));
    EXPECT_EQ (meter.getIndexOfChildComponent (&meter.getLeftBar()), 0);

    struct Case
    {
        int width;
        Rectangle<int> left, right;
    };
    // At 60 px the bars are 23 and 24 wide, with a 3 px gap inside 5 px margins. At 11 and 13 px
    // there is no room left, so both widths are 0, and the right bar's x follows the width (6 and
    // 8).
    const Case cases[] = {
        { 60, { 5, 0, 23, 80 }, { 31, 0, 24, 80 } },
        { 11, { 5, 0, 0, 80 }, { 6, 0, 0, 80 } },
        { 13, { 5, 0, 0, 80 }, { 8, 0, 0, 80 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.width);
        meter.setBounds (0, 0, c.width, 80);
        EXPECT_EQ (meter.getLeftBar().getBounds(), c.left);
        EXPECT_EQ (meter.getRightBar().getBounds(), c.right);
    }

    // Each level goes to its own bar; 2.0 is under the level of 4 that the peak test shows as the
    // most a bar holds, so it comes back unchanged.
    meter.setLevels (0.5f, 2.0f);
    EXPECT_FLOAT_EQ (meter.getLeftBar().getLevel(), 0.5f);
    EXPECT_FLOAT_EQ (meter.getRightBar().getLevel(), 2.0f);
}
