#pragma once

// Whether a picture changed, or shows anything at all: the editor's snapshots and the X server's
// captures are compared pixel for pixel, with no tolerance.

#include <juce_graphics/juce_graphics.h>

namespace test
{
// Whether a picture is one colour all over (nothing drawn yet, say); true for a missing one.
inline bool isUniform (const juce::Image& image)
{
    if (! image.isValid())
        return true;
    const auto first = image.getPixelAt (0, 0);
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y) != first)
                return false;
    return true;
}

// How many pixels two pictures of the same area differ in; -1 when their sizes differ or one is
// missing.
inline int countDifferingPixels (const juce::Image& a, const juce::Image& b)
{
    if (! a.isValid() || ! b.isValid() || a.getBounds() != b.getBounds())
        return -1;
    int count = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                ++count;
    return count;
}
} // namespace test
