/*
 * Tests the plain path builders behind the displays: the logarithmic time proportion, the
 * one-cycle waveform path and the six-point envelope path. Each path is flattened to the first
 * point of each of its elements and compared with expected coordinates within 1e-3. Non-finite,
 * out-of-range and degenerate inputs are checked alongside normal ones, and where a builder gets
 * an area with no width or a negative height it returns an empty path.
 */
#include "editor/displays/DisplayDrawing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using wrenfield::gui::logTimeProportion;
using wrenfield::gui::makeEnvelopePath;
using wrenfield::gui::makeWaveformPath;

namespace
{
const float notANumber = std::numeric_limits<float>::quiet_NaN();
const float infinity = std::numeric_limits<float>::infinity();
// The shared area spans x 10..210 and y 20..120, so its centre line is at y 70.
const juce::Rectangle<float> area{ 10.0f, 20.0f, 200.0f, 100.0f };

std::vector<juce::Point<float>> pointsOf (const juce::Path& path)
{
    std::vector<juce::Point<float>> points;
    // For the line-built paths here, each element's x1 and y1 is the point it starts or draws to,
    // so the points come out in drawing order.
    for (juce::Path::Iterator it (path); it.next();)
        points.push_back ({ it.x1, it.y1 });
    return points;
}

void expectPoints (const juce::Path& path, const std::vector<juce::Point<float>>& expected)
{
    const auto points = pointsOf (path);
    // The size is checked as a fatal assertion so a short path stops the check before the loop
    // indexes past its end.
    ASSERT_EQ (points.size(), expected.size());
    for (size_t i = 0; i < points.size(); ++i)
    {
        EXPECT_NEAR (points[i].x, expected[i].x, 1e-3f) << "point " << i;
        EXPECT_NEAR (points[i].y, expected[i].y, 1e-3f) << "point " << i;
    }
}

// +1 at the top of the wave's span, -1 at the bottom.
float waveValueAt (const juce::Path& path, int index)
{
    const auto centre = area.getCentreY();
    // The wave spans 0.42 of the height either side of the centre, 42 px here: a point at y 28
    // gives (70 - 28) / 42 = 1.
    return (centre - pointsOf (path)[(size_t) index].y) / (0.42f * area.getHeight());
}
} // namespace

TEST (DisplayDrawingTest, TimeProportionIsLogarithmicFromOneMillisecond)
{
    struct Case
    {
        float seconds, maximum, proportion;
    };
    // The proportion is log10 (seconds / 0.001) / log10 (maximum / 0.001): 0.1 s of 10 s gives 2 /
    // 4 = 0.5. Anything under 1 ms, negative, NaN or infinite gives 0. At or past the maximum it
    // gives 1. A maximum of 1 ms, a scale of no length, gives 0.
    const Case cases[] = {
        { 0.001f, 2.0f, 0.0f },   { 0.0005f, 2.0f, 0.0f }, { -1.0f, 2.0f, 0.0f },
        { 2.0f, 2.0f, 1.0f },     { 30.0f, 2.0f, 1.0f },   { notANumber, 2.0f, 0.0f },
        { infinity, 2.0f, 0.0f }, { 0.1f, 10.0f, 0.5f },   { 0.5f, 0.001f, 0.0f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.seconds);
        EXPECT_NEAR (logTimeProportion (c.seconds, c.maximum), c.proportion, 1e-5f);
    }
}

TEST (DisplayDrawingTest, TheWaveformIsOneCycleOf97Points)
{
    struct Case
    {
        const char* name;
        int shape;
        float pulseWidth;
        std::vector<std::pair<int, float>> valuesAt; // point index (of 96 steps) and value
    };
    // 96 steps over one cycle. The pulse of 0.2 switches after point 19.2 (0.2 x 96), so point 19
    // is high and point 20 low. A NaN width acts as the 0.5 square. A width of 0.01 is raised to
    // 0.05, switching at 4.8. Shape 9 draws the pulse, switching at 0.95 x 96 = 91.2.
    const Case cases[] = {
        { "saw falls", 0, 0.5f, { { 0, 1.0f }, { 48, 0.0f }, { 96, -1.0f } } },
        { "nothing selected draws the saw", -1, 0.5f, { { 0, 1.0f }, { 96, -1.0f } } },
        { "triangle", 1, 0.5f, { { 0, -1.0f }, { 48, 1.0f }, { 72, 0.0f } } },
        { "square", 2, 0.2f, { { 47, 1.0f }, { 48, -1.0f } } },
        { "sine", 3, 0.5f, { { 24, 1.0f }, { 72, -1.0f } } },
        { "pulse of a fifth", 4, 0.2f, { { 19, 1.0f }, { 20, -1.0f } } },
        { "a non-finite width is a square", 4, notANumber, { { 47, 1.0f }, { 48, -1.0f } } },
        { "a width of 0.01 draws as 0.05", 4, 0.01f, { { 4, 1.0f }, { 5, -1.0f } } },
        { "shapes above the list are the pulse", 9, 0.95f, { { 91, 1.0f }, { 92, -1.0f } } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto path = makeWaveformPath (c.shape, c.pulseWidth, area);
        const auto points = pointsOf (path);
        // 97 points means one point at each end of the 96 steps, the first on the area's left edge
        // and the last on its right.
        ASSERT_EQ (points.size(), 97u);
        EXPECT_FLOAT_EQ (points.front().x, area.getX());
        EXPECT_FLOAT_EQ (points.back().x, area.getRight());
        for (const auto& [index, value] : c.valuesAt)
            EXPECT_NEAR (waveValueAt (path, index), value, 1e-4f) << "point " << index;
    }

    // A zero width or a negative height gives nothing to draw, so the path stays empty.
    EXPECT_TRUE (makeWaveformPath (0, 0.5f, { 0.0f, 0.0f, 0.0f, 10.0f }).isEmpty());
    EXPECT_TRUE (makeWaveformPath (0, 0.5f, { 0.0f, 0.0f, 10.0f, -1.0f }).isEmpty());
}

TEST (DisplayDrawingTest, TheEnvelopeIsSixPointsOnLogarithmicTimeScales)
{
    struct Case
    {
        const char* name;
        float attack, decay, sustain, release;
        std::vector<juce::Point<float>> points;
    };
    const float x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
    const float bottom = y + h;
    // The attack takes up to 0.22 of the width and the decay up to another 0.22. The sustain ends
    // at 0.7, and the release takes up to 0.28 more, ending at 0.98. Times of 1 ms take no width;
    // 2 s, 5 s and 10 s fill their scales, and longer times are clamped to them. A negative or NaN
    // sustain is drawn at the bottom.
    const Case cases[] = {
        { "shortest times",
          0.001f,
          0.001f,
          0.5f,
          0.001f,
          { { x, bottom },
            { x, y },
            { x, y + h / 2 },
            { x + 0.7f * w, y + h / 2 },
            { x + 0.7f * w, bottom },
            { x + w, bottom } } },
        { "longest times",
          2.0f,
          5.0f,
          1.0f,
          10.0f,
          { { x, bottom },
            { x + 0.22f * w, y },
            { x + 0.44f * w, y },
            { x + 0.7f * w, y },
            { x + 0.98f * w, bottom },
            { x + w, bottom } } },
        { "times beyond the scales",
          50.0f,
          50.0f,
          0.0f,
          50.0f,
          { { x, bottom },
            { x + 0.22f * w, y },
            { x + 0.44f * w, bottom },
            { x + 0.7f * w, bottom },
            { x + 0.98f * w, bottom },
            { x + w, bottom } } },
        { "a negative sustain sits at the bottom",
          0.001f,
          0.001f,
          -0.5f,
          0.001f,
          { { x, bottom },
            { x, y },
            { x, bottom },
            { x + 0.7f * w, bottom },
            { x + 0.7f * w, bottom },
            { x + w, bottom } } },
        { "a non-finite sustain sits at the bottom",
          0.001f,
          0.001f,
          notANumber,
          0.001f,
          { { x, bottom },
            { x, y },
            { x, bottom },
            { x + 0.7f * w, bottom },
            { x + 0.7f * w, bottom },
            { x + w, bottom } } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        expectPoints (makeEnvelopePath (c.attack, c.decay, c.sustain, c.release, area), c.points);
    }

    // With no width there is nothing to draw, whatever the times and sustain.
    EXPECT_TRUE (makeEnvelopePath (0.1f, 0.1f, 0.5f, 0.1f, { 0.0f, 0.0f, 0.0f, 10.0f }).isEmpty());
}

// Points worked out by hand in a 100 x 10 area. The longest decay ends at 0.44 of the width, short
// of where the sustain must at least reach (0.7), so the sustain always ends at 0.7 and the longest
// release at 0.98: neither the push nor the right-edge stop ever moves a point.
TEST (DisplayDrawingTest, TheEnvelopeLandsOnHandWorkedPoints)
{
    struct Case
    {
        const char* name;
        float attack, decay, sustain, release;
        std::vector<juce::Point<float>> points;
    };
    // In a 100 x 10 area, 0.1 s of attack is 2 / 3.30103 = 0.60587 of its scale, times 22, giving
    // 13.3292. Decay adds 0.72965 x 22 = 16.0524, ending at 29.3816. The release takes 0.75 x 28 =
    // 21, ending at 91. A sustain of 0.25 puts the level at 10 - 2.5 = 7.5.
    const Case cases[] = {
        { "the longest decay still ends before the sustain",
          2.0f,
          5.0f,
          0.5f,
          10.0f,
          { { 0.0f, 10.0f }, { 22.0f, 0.0f }, { 44.0f, 5.0f }, { 70.0f, 5.0f }, { 98.0f, 10.0f }, { 100.0f, 10.0f } } },
        // 0.1 s is 2 / log10 (2000) of the attack scale, 0.5 s is log10 (500) / log10 (5000) of the
        // decay scale, 1 s is 3 / 4 of the release scale.
        { "times inside the scales",
          0.1f,
          0.5f,
          0.25f,
          1.0f,
          { { 0.0f, 10.0f },
            { 13.3292f, 0.0f },
            { 29.3816f, 7.5f },
            { 70.0f, 7.5f },
            { 91.0f, 10.0f },
            { 100.0f, 10.0f } } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        expectPoints (makeEnvelopePath (c.attack, c.decay, c.sustain, c.release, { 0.0f, 0.0f, 100.0f, 10.0f }),
                      c.points);
    }
}
