/*
 * Draws the editor's controls in the palette's colours: gradient buttons with optional icons,
 * switch-style or padlock toggles, combo boxes, popup menus, tooltips and layered rotary knobs.
 * buttonIconForComponentId picks an icon from a button's component ID. drawButtonIcon then draws
 * it in a box of at most 18 by 18 pixels, centred in the given area. Buttons, toggles and knobs
 * draw an accent ring while they or a child have the keyboard focus, and combo boxes draw their
 * outline in the accent colour. getSliderLayout sizes rotary knobs from a per-slider diameter
 * property and reserves a 24-pixel value box underneath.
 */
#include "editor/WrenfieldLookAndFeel.h"

#include "editor/Palette.h"

#include <cmath>

namespace wrenfield::gui
{
namespace
{
// A diameter read from rotaryDiameterProperty is clamped to 16..160; an unset property gives 64.
constexpr int defaultRotaryDiameter = 64;
constexpr int minimumRotaryDiameter = 16;
constexpr int maximumRotaryDiameter = 160;
constexpr int rotaryTextBoxHeight = 24;
constexpr float iconSize = 18.0f;

// Sizes below zero would draw mirrored shapes; the drawing never shows a negative extent.
juce::Rectangle<float> box (float x, float y, float w, float h)
{
    return { x, y, juce::jmax (0.0f, w), juce::jmax (0.0f, h) };
}

// Square bounds of the circle centred on the point; for example, centre 10,10 with diameter 4
// gives 8,8,4,4.
juce::Rectangle<float> circleAround (float centreX, float centreY, float diameter)
{
    return { centreX - diameter * 0.5f, centreY - diameter * 0.5f, diameter, diameter };
}

void strokeRounded (juce::Graphics& g, const juce::Path& path, float thickness)
{
    // Round caps and curved joins for the icons' thin strokes.
    g.strokePath (path, juce::PathStrokeType (thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

void strokeArc (juce::Graphics& g, float centreX, float centreY, float radius, float from, float to,
                juce::PathStrokeType stroke)
{
    // A radius of zero or less draws nothing.
    if (radius <= 0.0f)
        return;
    juce::Path arc;
    // Angles are radians measured clockwise from 12 o'clock, and true starts a new sub-path for
    // the arc.
    arc.addCentredArc (centreX, centreY, radius, radius, 0.0f, from, to, true);
    g.strokePath (arc, stroke);
}

// Any ID starting with lock. is a padlock toggle; drawToggleButton draws it as a button instead of
// a switch.
bool isPadlockId (const juce::String& componentId) { return componentId.startsWith ("lock."); }

// Shared by the button, toggle and knob rings so all focus rings look alike.
constexpr float focusRingAlpha = 0.92f;
constexpr float knobFocusRingGap = 3.0f;       // outside the knob's rim, clear of its drop shadow
constexpr float knobFocusRingThickness = 1.3f;
} // namespace

// IDs not listed here give none, and the button then draws its text only.
ButtonIcon buttonIconForComponentId (const juce::String& componentId)
{
    // The undo button shares the "random." prefix, so its exact id comes first.
    if (componentId == "random.undo")
        return ButtonIcon::undo;
    if (componentId.startsWith ("random."))
        return ButtonIcon::dice;
    if (isPadlockId (componentId))
        return ButtonIcon::padlock;
    if (componentId == "preset.save" || componentId == "preset.saveAs")
        return ButtonIcon::save;
    if (componentId == "preset.delete")
        return ButtonIcon::trash;
    if (componentId == "preset.refresh")
        return ButtonIcon::refresh;
    if (componentId == "preset.openFolder")
        return ButtonIcon::folder;
    if (componentId == "preset.previous")
        return ButtonIcon::previous;
    if (componentId == "preset.next")
        return ButtonIcon::next;
    return ButtonIcon::none;
}

void drawButtonIcon (juce::Graphics& g, const juce::String& componentId, juce::Rectangle<float> area, juce::Colour colour)
{
    const auto icon = buttonIconForComponentId (componentId);
    if (icon == ButtonIcon::none)
        return;

    g.setColour (colour);
    // Example: a 40 by 24 area gives an 18 by 18 box at x + 11, y + 3, with cx at x + 20.
    const float s = juce::jmin (area.getWidth(), iconSize);
    const float t = juce::jmin (area.getHeight(), iconSize);
    const float bx = area.getX() + (area.getWidth() - s) * 0.5f;
    const float by = area.getY() + (area.getHeight() - t) * 0.5f;
    const float cx = bx + s * 0.5f;

    switch (icon)
    {
        case ButtonIcon::dice:
        {
            g.drawRoundedRectangle (box (bx + 1.0f, by + 1.0f, s - 2.0f, t - 2.0f), 2.5f, 1.5f);
            // Pip centres as fractions of the box: the four corners and the middle, as on a five
            // face.
            const std::pair<float, float> pips[] = { { 0.28f, 0.28f }, { 0.72f, 0.28f }, { 0.5f, 0.5f },
                                                     { 0.28f, 0.72f }, { 0.72f, 0.72f } };
            for (const auto& [u, v] : pips)
                g.fillEllipse (circleAround (bx + s * u, by + t * v, 2.5f));
            break;
        }
        case ButtonIcon::padlock:
        {
            // The body fills the lower part from by + 8. The shackle rises from by + 9 toward by +
            // 1.5 and comes back down, and a dot with a short line below it marks the keyhole.
            g.drawRoundedRectangle (box (bx + 2.0f, by + 8.0f, s - 4.0f, t - 9.0f), 2.5f, 1.7f);
            juce::Path shackle;
            shackle.startNewSubPath (bx + 5.0f, by + 9.0f);
            shackle.lineTo (bx + 5.0f, by + 6.0f);
            shackle.cubicTo (bx + 5.0f, by + 1.5f, bx + s - 5.0f, by + 1.5f, bx + s - 5.0f, by + 6.0f);
            shackle.lineTo (bx + s - 5.0f, by + 9.0f);
            strokeRounded (g, shackle, 1.7f);
            g.fillEllipse (circleAround (cx, by + 12.5f, 3.0f));
            g.drawVerticalLine (juce::roundToInt (cx), by + 13.5f, by + t - 3.0f);
            break;
        }
        case ButtonIcon::undo:
        {
            juce::Path arrow;
            // A hook from the lower right curves up to by + 6.5 and runs left. The filled triangle
            // at bx + 1.5 makes it point left.
            arrow.startNewSubPath (bx + s - 3.0f, by + t - 2.5f);
            arrow.cubicTo (bx + s + 0.5f, by + t - 2.5f, bx + s + 0.5f, by + 6.5f, bx + s - 4.5f, by + 6.5f);
            arrow.lineTo (bx + 6.0f, by + 6.5f);
            strokeRounded (g, arrow, 1.8f);
            juce::Path head;
            head.addTriangle (bx + 1.5f, by + 6.5f, bx + 7.0f, by + 2.5f, bx + 7.0f, by + 10.5f);
            g.fillPath (head);
            break;
        }
        case ButtonIcon::save:
            g.drawRoundedRectangle (box (bx + 2.0f, by + 2.0f, s - 4.0f, t - 4.0f), 1.5f, 1.5f);
            // An outlined body with a small 8 by 6 label at the top and a dot near the bottom.
            g.drawRect (box (bx + 5.0f, by + 2.0f, 8.0f, 6.0f), 1.2f);
            g.fillEllipse (circleAround (cx, by + t - 5.0f, 4.0f));
            break;
        case ButtonIcon::trash:
            // With t = 18 the can is 7 pixels tall, from by + 7 to by + 14, under a lid line at by
            // + 4. For t below 11 the height would be negative, and box clamps it to zero.
            g.drawRect (box (bx + 5.0f, by + 7.0f, s - 10.0f, juce::jmax (t - 8.0f, 0.0f) - 3.0f), 1.5f);
            g.drawHorizontalLine (juce::roundToInt (by + 4.0f), bx + 3.0f, bx + s - 3.0f);
            break;
        case ButtonIcon::refresh:
        {
            juce::Path arc;
            const auto bounds = box (bx + 2.0f, by + 2.0f, s - 4.0f, t - 4.0f);
            // The arc runs from 0.1 to 5.1 radians, leaving a gap of about 1.28 radians just left
            // of 12 o'clock.
            arc.addArc (bounds.getX(), bounds.getY(), bounds.getWidth(), bounds.getHeight(), 0.1f, 5.1f, true);
            strokeRounded (g, arc, 1.8f);
            break;
        }
        case ButtonIcon::folder:
        {
            juce::Path folder;
            // An outline with a tab rising at the upper left and a slightly slanted right side.
            folder.startNewSubPath (bx, by + 5.0f);
            folder.lineTo (bx + 7.0f, by + 5.0f);
            folder.lineTo (bx + 9.0f, by + 2.0f);
            folder.lineTo (bx + s, by + 2.0f);
            folder.lineTo (bx + s - 2.0f, by + t - 2.0f);
            folder.lineTo (bx + 1.0f, by + t - 2.0f);
            folder.closeSubPath();
            g.strokePath (folder, juce::PathStrokeType (1.7f));
            break;
        }
        case ButtonIcon::previous:
        case ButtonIcon::next:
        {
            // d flips the chevron: previous has its point at cx - 4 with its arms at cx + 4, and
            // next mirrors that.
            const float d = icon == ButtonIcon::previous ? 4.0f : -4.0f;
            juce::Path chevron;
            chevron.startNewSubPath (cx + d, by + 3.0f);
            chevron.lineTo (cx - d, by + t * 0.5f);
            chevron.lineTo (cx + d, by + t - 3.0f);
            strokeRounded (g, chevron, 1.8f);
            break;
        }
        case ButtonIcon::none:
            break;
    }
}

void drawFocusRing (juce::Graphics& g, juce::Rectangle<float> area, float lineThickness)
{
    g.setColour (palette::accent.withAlpha (focusRingAlpha));
    g.drawRoundedRectangle (area, 3.0f, lineThickness);
}

WrenfieldLookAndFeel::WrenfieldLookAndFeel()
{
    // Colour IDs read by framework drawing that this class does not replace, such as label text,
    // slider value boxes, menu items and tooltip parts.
    const std::pair<int, juce::Colour> colourTable[] = {
        { juce::Label::textColourId, palette::text },
        { juce::Slider::textBoxTextColourId, palette::accent },
        { juce::Slider::textBoxBackgroundColourId, palette::background },
        { juce::Slider::textBoxOutlineColourId, palette::outline },
        { juce::ComboBox::backgroundColourId, palette::background },
        { juce::ComboBox::textColourId, palette::text },
        { juce::ComboBox::outlineColourId, palette::outline },
        { juce::PopupMenu::backgroundColourId, palette::panel },
        { juce::PopupMenu::textColourId, palette::text },
        { juce::PopupMenu::highlightedBackgroundColourId, palette::accentDim },
        { juce::TooltipWindow::backgroundColourId, palette::panelRaised },
        { juce::TooltipWindow::textColourId, palette::text },
        { juce::TooltipWindow::outlineColourId, palette::accentDim },
    };
    for (const auto& [id, colour] : colourTable)
        setColour (id, colour);
}

void WrenfieldLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                                 bool highlighted, bool down)
{
    // Inset by half a pixel so the 1-pixel outline falls on whole pixels.
    const auto b = button.getLocalBounds().toFloat().reduced (0.5f);
    const bool toggled = button.getToggleState();

    // The top of the gradient shows the state: dimmed accent when toggled, a brighter panel on
    // hover, the raised panel otherwise. Pressing changes only the bottom colour.
    const auto top = toggled       ? palette::accentDim.withMultipliedBrightness (0.72f)
                     : highlighted ? palette::panelRaised.brighter (0.08f)
                                   : palette::panelRaised;
    const auto bottom = down ? palette::background.brighter (0.025f) : palette::background.darker (0.18f);

    g.setColour (juce::Colours::black.withAlpha (0.34f));
    // A soft shadow one pixel below the body.
    g.fillRoundedRectangle (b.translated (0.0f, 1.0f), 4.0f);

    g.setGradientFill (juce::ColourGradient (top, b.getX(), b.getY(), bottom, b.getX(), b.getBottom(), false));
    g.fillRoundedRectangle (b, 4.0f);

    g.setColour (toggled ? palette::accent : palette::outline.brighter (0.12f));
    g.drawRoundedRectangle (b, 4.0f, 1.0f);

    // Two hairlines inside the outline: a pale top highlight that brightens on hover, and a warm
    // bottom line that strengthens when toggled.
    const auto i = b.reduced (1.5f);
    g.setColour (palette::text.withAlpha (highlighted ? 0.13f : 0.075f));
    g.drawLine (i.getX() + 3.0f, i.getY(), i.getRight() - 3.0f, i.getY(), 1.0f);
    g.setColour (palette::accentWarm.withAlpha (toggled ? 0.38f : 0.18f));
    g.drawLine (i.getX() + 4.0f, i.getBottom(), i.getRight() - 4.0f, i.getBottom(), 1.0f);

    // The ring sits 2 pixels inside the edge and also shows while a child of the button has the
    // focus.
    if (button.hasKeyboardFocus (true))
        drawFocusRing (g, box (b.getX() + 2.0f, b.getY() + 2.0f, b.getWidth() - 4.0f, b.getHeight() - 4.0f), 1.4f);
}

void WrenfieldLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    const auto id = button.getComponentID();
    const auto icon = buttonIconForComponentId (id);
    // 5 pixels of padding at the sides and 2 at the top and bottom.
    const auto a = button.getLocalBounds().toFloat().reduced (5.0f, 2.0f);
    const auto colour = button.isEnabled() ? palette::text : palette::textMuted;
    const auto text = button.getButtonText();

    auto textArea = a;
    if (icon != ButtonIcon::none)
    {
        auto iconArea = a;
        // With text, the icon takes a left column of at most 20 pixels. Example: a 100 by 24
        // button gives a 90 by 20 area, a 20 by 20 icon and 70 by 20 of text. Without text the
        // icon centres in the whole area.
        if (text.isNotEmpty())
            iconArea = textArea.removeFromLeft (juce::jmin (a.getWidth(), 20.0f));
        drawButtonIcon (g, id, iconArea, colour);
    }

    if (text.isNotEmpty())
    {
        g.setColour (colour);
        g.setFont (juce::Font (12.0f, juce::Font::plain));
        // One line, shrunk to fit if needed.
        g.drawFittedText (text, textArea.toNearestInt(), juce::Justification::centred, 1);
    }
}

void WrenfieldLookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool highlighted,
                                             bool down)
{
    const auto id = button.getComponentID();
    const bool on = button.getToggleState();

    if (isPadlockId (id))
    {
        // A locked padlock shows the toggled background with a warm icon; an unlocked one shows
        // the plain background with a brand-coloured icon.
        drawButtonBackground (g, button, {}, highlighted, down);
        drawButtonIcon (g, id, button.getLocalBounds().toFloat(), on ? palette::accentWarm : palette::brand);
        return;
    }

    const auto b = button.getLocalBounds().toFloat().reduced (4.0f);
    const float column = juce::jmin (b.getWidth(), 34.0f);
    // The 32 by 16 track centres in a column at most 34 pixels wide, and the label starts after
    // that column. Example: a 200-pixel button gives b width 192, a 34-pixel column and the track
    // at b.x + 1.
    const juce::Rectangle<float> track (b.getX() + (column - 32.0f) * 0.5f, b.getY() + (b.getHeight() - 16.0f) * 0.5f,
                                        32.0f, 16.0f);
    const auto rim = on ? palette::accent : palette::outline;

    g.setColour (on ? palette::accentDim : palette::background);
    g.fillRoundedRectangle (track, 8.0f);
    g.setColour (rim);
    g.drawRoundedRectangle (track, 8.0f, 1.0f);
    // The 12-pixel thumb sits 2 pixels from the left end when off, and at 18, 2 pixels from the
    // right end, when on.
    g.fillEllipse (track.getX() + (on ? 18.0f : 2.0f), track.getY() + 2.0f, 12.0f, 12.0f);

    g.setColour (button.isEnabled() ? palette::text : palette::textMuted);
    g.setFont (juce::Font (11.0f, juce::Font::plain));
    g.drawFittedText (button.getButtonText(), box (b.getX() + column, b.getY(), b.getWidth() - column, b.getHeight()).toNearestInt(),
                      juce::Justification::centredLeft, 1);

    if (button.hasKeyboardFocus (true))
        drawFocusRing (g, button.getLocalBounds().toFloat().reduced (1.5f), 1.2f);
}

void WrenfieldLookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    g.fillAll (palette::panel);
    g.setColour (palette::outline);
    g.drawRect (0, 0, width, height, 1);
}

void WrenfieldLookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool, int, int, int, int,
                                         juce::ComboBox& comboBox)
{
    const auto body = box (0.5f, 0.5f, (float) width - 1.0f, (float) height - 1.0f);
    g.setColour (palette::background);
    g.fillRoundedRectangle (body, 4.0f);
    g.setColour (comboBox.hasKeyboardFocus (true) ? palette::accent : palette::outline);
    g.drawRoundedRectangle (body, 4.0f, 1.0f);

    // The chevron's centre sits 13 pixels in from the right edge, at mid-height.
    const juce::Point<float> c ((float) width - 13.0f, (float) height * 0.5f);
    juce::Path chevron;
    chevron.startNewSubPath (c.x - 4.0f, c.y - 2.0f);
    chevron.lineTo (c.x, c.y + 2.0f);
    chevron.lineTo (c.x + 4.0f, c.y - 2.0f);
    g.setColour (palette::textMuted);
    g.strokePath (chevron, juce::PathStrokeType (1.4f));
}

void WrenfieldLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float position,
                                             float startAngle, float endAngle, juce::Slider& slider)
{
    // The knob is 8 pixels smaller than the shorter side and centred. Example: 64 by 64 gives D
    // 56, kx = x + 4 and R 28.
    const float D = juce::jmax (0.0f, (float) juce::jmin (width, height) - 8.0f);
    const float kx = (float) x + ((float) width - D) * 0.5f;
    const float ky = (float) y + ((float) height - D) * 0.5f;
    const float R = D * 0.5f;
    const float centreX = kx + R;
    const float centreY = ky + R;
    const float angle = startAngle + position * (endAngle - startAngle);

    // Shadow offset slightly right and down.
    g.setColour (juce::Colours::black.withAlpha (0.46f));
    g.fillEllipse (kx + 0.8f, ky + 1.2f, D, D);

    g.setGradientFill (juce::ColourGradient (palette::panelRaised.brighter (0.2f), kx, ky,
                                             palette::background.darker (0.38f), kx + D, ky + D, false));
    g.fillEllipse (kx, ky, D, D);

    g.setColour (palette::outline.brighter (0.28f));
    g.drawEllipse (kx, ky, D, D, 1.25f);

    // The face is inset 4.2 pixels on each side, so D 56 gives a 47.6-pixel face.
    const float d = juce::jmax (D - 8.4f, 0.0f);
    const float fx = kx + 4.2f;
    const float fy = ky + 4.2f;
    // A radial gradient whose centre sits toward the upper left, with a darker stop at 0.54
    // shaping the shading.
    juce::ColourGradient face (palette::panelRaised.brighter (0.34f), fx + 0.32f * d, fy + 0.28f * d,
                               palette::background.darker (0.26f), fx + d, fy + d, true);
    face.addColour (0.54, palette::panelRaised.darker (0.1f));
    g.setGradientFill (face);
    g.fillEllipse (fx, fy, d, d);

    g.setGradientFill (juce::ColourGradient (palette::text.withAlpha (0.2f), fx, fy,
                                             juce::Colours::black.withAlpha (0.52f), fx + d, fy + d, false));
    g.drawEllipse (fx, fy, d, d, 1.15f);

    // A dark groove 2 pixels inside the face's edge.
    const float inner = juce::jmax (d - 4.0f, 0.0f);
    g.setColour (juce::Colours::black.withAlpha (0.48f));
    g.drawEllipse (fx + 2.0f, fy + 2.0f, inner, inner, 1.0f);

    const float r = d * 0.5f;
    g.setColour (palette::text.withAlpha (0.12f));
    // A faint highlight arc from -1.22 to 0.18 radians, across the top-left of the face.
    strokeArc (g, fx + r, fy + r, r - 2.2f, -1.22f, 0.18f,
               juce::PathStrokeType (1.05f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

    g.setColour (palette::outline.brighter (0.25f));
    // The full track arc first, then the value arc from startAngle to the current angle drawn over
    // it.
    strokeArc (g, centreX, centreY, R - 2.0f, startAngle, endAngle, juce::PathStrokeType (2.2f));

    g.setColour (slider.isEnabled() ? palette::accent : palette::accentDim);
    strokeArc (g, centreX, centreY, R - 2.0f, startAngle, angle, juce::PathStrokeType (2.4f));

    g.setColour (palette::accentWarm);
    // The pointer runs from the centre to 72 percent of the face radius. Since angles run
    // clockwise from 12 o'clock, x uses sin and y uses minus cos, so angle 0 points straight up.
    g.drawLine (centreX, centreY, centreX + std::sin (angle) * 0.72f * r, centreY - std::cos (angle) * 0.72f * r, 1.7f);

    // The value box is part of the knob's stop: typing in it keeps the ring.
    if (slider.hasKeyboardFocus (true))
    {
        g.setColour (palette::accent.withAlpha (focusRingAlpha));
        // Ring diameter D + 6, leaving a 3-pixel gap outside the rim.
        g.drawEllipse (circleAround (centreX, centreY, D + 2.0f * knobFocusRingGap), knobFocusRingThickness);
    }
}

juce::Slider::SliderLayout WrenfieldLookAndFeel::getSliderLayout (juce::Slider& slider)
{
    auto layout = LookAndFeel_V4::getSliderLayout (slider);
    // Other slider styles keep the framework's layout.
    if (slider.getSliderStyle() != juce::Slider::RotaryHorizontalVerticalDrag)
        return layout;

    const auto bounds = slider.getLocalBounds();
    const int x = bounds.getX(), y = bounds.getY(), w = bounds.getWidth(), h = bounds.getHeight();
    const int textBox = slider.getTextBoxPosition() != juce::Slider::NoTextBox ? rotaryTextBoxHeight : 0;
    // Example: an 80 by 110 slider with a value box gets the box at x + 5, y + 86, 70 by 24,
    // leaving 86 pixels above. A default diameter of 64 then gives a 64-pixel knob at x + 8, y +
    // 11.
    layout.textBoxBounds = { x + 5, y + h - textBox, juce::jmax (w - 10, 0), textBox };

    const int free = juce::jmax (h - textBox, 0);
    const int diameter = juce::jlimit (minimumRotaryDiameter, maximumRotaryDiameter,
                                       (int) slider.getProperties().getWithDefault (rotaryDiameterProperty,
                                                                                    defaultRotaryDiameter));
    // The side is never below 16, even when the free area is smaller.
    const int side = juce::jmax (minimumRotaryDiameter, juce::jmin (free, w, diameter));
    layout.sliderBounds = { x + (w - side) / 2, y + (free - side) / 2, side, side };
    return layout;
}

void WrenfieldLookAndFeel::drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height)
{
    g.fillAll (palette::panelRaised);
    g.setColour (palette::accentDim);
    g.drawRect (0, 0, width, height, 1);
    g.setColour (palette::text);
    g.setFont (juce::Font (13.0f, juce::Font::plain));
    // 8 pixels of padding on each side, wrapping to at most three lines.
    g.drawFittedText (text, juce::Rectangle<int> (8, 8, juce::jmax (0, width - 16), juce::jmax (0, height - 16)),
                      juce::Justification::centredLeft, 3);
}

juce::Font WrenfieldLookAndFeel::getLabelFont (juce::Label& label)
{
    return withInstalledTypeface (LookAndFeel_V4::getLabelFont (label));
}

juce::Font WrenfieldLookAndFeel::withInstalledTypeface (juce::Font font)
{
    // Checked once per process, on first use.
    static const bool arialInstalled = juce::Font::findAllTypefaceNames().contains ("Arial");
    // Only a font naming that typeface is switched, and only when that typeface is not installed;
    // all other fonts pass through unchanged.
    if (! arialInstalled && font.getTypefaceName() == "Arial")
        font.setTypefaceName ("Liberation Sans");
    return font;
}
} // namespace wrenfield::gui
