/*
 * Declares the editor's colours as C++17 `inline` constants, so every file that includes this
 * header shares one definition of each.
 */
#pragma once

// The editor's ten colours, named by role; every component takes its colours from here.

#include <juce_graphics/juce_graphics.h>

namespace wrenfield::gui::palette
{
inline const juce::Colour background  = juce::Colour::fromRGB (3, 10, 12);
inline const juce::Colour panel       = juce::Colour::fromRGB (5, 19, 22);
// The welcome card's fill.
inline const juce::Colour panelRaised = juce::Colour::fromRGB (8, 27, 30);
// Drawn at 65% alpha as the footer's separator line.
inline const juce::Colour outline     = juce::Colour::fromRGB (28, 62, 65);
// The colour of the product name in the footer and on the welcome card.
inline const juce::Colour accent      = juce::Colour::fromRGB (36, 220, 226);
// The welcome card's border.
inline const juce::Colour accentDim   = juce::Colour::fromRGB (38, 130, 137);
inline const juce::Colour accentWarm  = juce::Colour::fromRGB (255, 139, 23);
// The welcome card's hint line.
inline const juce::Colour brand       = juce::Colour::fromRGB (226, 164, 76);
inline const juce::Colour text        = juce::Colour::fromRGB (227, 232, 231);
// The footer's version text.
inline const juce::Colour textMuted   = juce::Colour::fromRGB (132, 143, 143);
} // namespace wrenfield::gui::palette
