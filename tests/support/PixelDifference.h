#pragma once

// Whether a picture changed, or shows anything at all: the editor's snapshots and the X server's
// captures are compared pixel for pixel, with no tolerance unless a test asks for one.

#include <juce_graphics/juce_graphics.h>

#include <cstdlib>

namespace test
{
// Whether a picture is one colour all over (nothing drawn yet, say); true for a missing one.
inline bool isUniform (const juce::Image& image)
{
    if (! image.isValid())
        return true;
    // One read of the pixels for the whole picture: a picture of the window is large, and each
    // Image::getPixelAt maps the pixels anew.
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
    const auto first = pixels.getPixelColour (0, 0);
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (pixels.getPixelColour (x, y) != first)
                return false;
    return true;
}

// How many pixels two pictures of the same area differ in, by more than the tolerance in any
// channel (0 to 255); -1 when their sizes differ or one is missing. A tolerance lets a picture
// drawn whole equal one drawn in parts, whose blends may round a step apart.
inline int countDifferingPixels (const juce::Image& a, const juce::Image& b, int tolerance = 0)
{
    if (! a.isValid() || ! b.isValid() || a.getBounds() != b.getBounds())
        return -1;
    const auto differs = [tolerance] (juce::Colour p, juce::Colour q)
    {
        return std::abs (p.getRed() - q.getRed()) > tolerance || std::abs (p.getGreen() - q.getGreen()) > tolerance
               || std::abs (p.getBlue() - q.getBlue()) > tolerance
               || std::abs (p.getAlpha() - q.getAlpha()) > tolerance;
    };
    const juce::Image::BitmapData pixelsA (a, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData pixelsB (b, juce::Image::BitmapData::readOnly);
    int count = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (differs (pixelsA.getPixelColour (x, y), pixelsB.getPixelColour (x, y)))
                ++count;
    return count;
}
} // namespace test
