#pragma once

// Real input from outside the program, as a user's mouse and keyboard give it: the XTest extension
// makes the X server fake device events and route them like any others, to the window under the
// pointer or the one with the input focus. Also reads back what the server shows (XGetImage).
// Its own connection to the display; message thread only.

#include <juce_graphics/juce_graphics.h>

struct _XDisplay;

namespace host
{
class X11InputDriver
{
public:
    enum class Key { returnKey, escape, tab, left, right, up, down, backspace };

    // The display DISPLAY names, or the one given (":N").
    explicit X11InputDriver (const juce::String& displayName = {});
    ~X11InputDriver();

    // False without a display or without the XTest extension, and once disconnected.
    bool isAvailable() const noexcept { return display != nullptr; }
    // Lets go of the display, before a test ends its server: Xlib ends a process whose connection
    // breaks.
    void disconnect();

    // Each call reaches the server before it returns (XSync); the program still has to pump its
    // event loop to see it.
    void moveTo (juce::Point<int> screenPosition);
    void pressButton (int button = 1);
    void releaseButton (int button = 1);
    void tapKey (Key key);
    // Letters, digits and the punctuation of a US keyboard, with Shift where a character needs it.
    void typeCharacter (juce::juce_wchar character);

    // The window's pixels as the server holds them, child windows included (same depth): the whole
    // window or an area of it in window coordinates; an invalid image when it is not all on screen.
    juce::Image capture (unsigned long window) const;
    juce::Image capture (unsigned long window, juce::Rectangle<int> area) const;

    // Screen rectangle of a window, or empty when it does not exist.
    juce::Rectangle<int> getScreenBounds (unsigned long window) const;

    // The descendants of a window, depth first, all or only the mapped ones (the plug-in's own
    // window sits in the host's). The root window stands for the whole desktop.
    juce::Array<unsigned long> getDescendants (unsigned long window, bool onlyMapped) const;
    unsigned long getRootWindow() const;

    // The window with the keyboard focus (0 for None, 1 for PointerRoot).
    unsigned long getFocusWindow() const;

    // A window's title (WM_NAME), empty when it has none.
    juce::String getName (unsigned long window) const;
    // Whether a window manager runs on the display (it names itself on the root window).
    bool hasWindowManager() const;
    // Asks the window manager to close a window, as its close button does.
    void askWindowManagerToClose (unsigned long window);

private:
    void sendKey (unsigned long keySymbol);

    ::_XDisplay* display = nullptr;

    JUCE_DECLARE_NON_COPYABLE (X11InputDriver)
};
} // namespace host
