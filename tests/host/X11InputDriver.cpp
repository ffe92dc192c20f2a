/*
 * Drives an X display from outside through Xlib and the XTest extension. The constructor opens a
 * connection and keeps it only when the server has XTest. The other calls, apart from isAvailable
 * and disconnect, expect that connection to be live. Pointer and key calls fake device events,
 * then XSync so the server has them before returning; key symbols become key codes of the server's
 * current keymap, with Shift added for a shifted symbol. The read-back calls query the window
 * tree, titles, focus and pixels, and turn X pixel values into framework images.
 */
#include "tests/host/X11InputDriver.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace host
{
namespace
{
// Counts the trailing zero bits of a mask, which is where its colour channel starts. A zero mask
// gives 0. Example: 0xff00 gives 8.
int shiftOf (unsigned long mask)
{
    int shift = 0;
    while (mask != 0 && (mask & 1u) == 0)
    {
        mask >>= 1;
        ++shift;
    }
    return shift;
}

// Scales one channel to 0..255: the masked bits are shifted down, then multiplied by 255 over the
// channel's largest value. Example: with mask 0xf800, a value of 31 gives 255 and 16 gives 131.
juce::uint8 channelOf (unsigned long pixel, unsigned long mask)
{
    if (mask == 0)
        return 0;
    const auto maximum = mask >> shiftOf (mask);
    const auto value = (pixel & mask) >> shiftOf (mask);
    return static_cast<juce::uint8> (value * 255u / maximum);
}

// Depth-first walk of the children, in the bottom-to-top stacking order XQueryTree gives. A child
// whose attributes can't be read is skipped with its whole subtree. With onlyMapped an unviewable
// child is skipped the same way, since the walk only descends from added windows.
void collectDescendants (Display* display, Window window, bool onlyMapped, juce::Array<unsigned long>& result)
{
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree (display, window, &root, &parent, &children, &count) == 0)
        return;
    for (unsigned int i = 0; i < count; ++i)
    {
        XWindowAttributes attributes {};
        if (XGetWindowAttributes (display, children[i], &attributes) == 0)
            continue;
        if (onlyMapped && attributes.map_state != IsViewable)
            continue;
        result.add (children[i]);
        collectDescendants (display, children[i], onlyMapped, result);
    }
    // XQueryTree allocates the child list. It is freed only after every child has been walked.
    if (children != nullptr)
        XFree (children);
}
} // namespace

X11InputDriver::X11InputDriver (const juce::String& displayName)
{
    // An empty name passes nullptr, which makes Xlib use the DISPLAY environment variable.
    display = XOpenDisplay (displayName.isEmpty() ? nullptr : displayName.toRawUTF8());
    if (display == nullptr)
        return;

    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    // Without XTest the connection is closed at once, so isAvailable reports false.
    if (XTestQueryExtension (display, &eventBase, &errorBase, &major, &minor) == 0)
    {
        XCloseDisplay (display);
        display = nullptr;
        return;
    }
    // Fake events must not wait for a grab another client may hold.
    XTestGrabControl (display, True);
}

X11InputDriver::~X11InputDriver() { disconnect(); }

// The pointer is cleared, so the destructor's call after an explicit disconnect does nothing.
void X11InputDriver::disconnect()
{
    if (display != nullptr)
        XCloseDisplay (display);
    display = nullptr;
}

void X11InputDriver::moveTo (juce::Point<int> screenPosition)
{
    // Absolute position on the default screen. CurrentTime lets the server stamp the event, and
    // XSync returns once the server has processed it.
    XTestFakeMotionEvent (display, DefaultScreen (display), screenPosition.x, screenPosition.y, CurrentTime);
    XSync (display, False);
}

void X11InputDriver::pressButton (int button)
{
    // True means pressed and False means released. By X convention button 1 is the primary button.
    XTestFakeButtonEvent (display, static_cast<unsigned int> (button), True, CurrentTime);
    XSync (display, False);
}

void X11InputDriver::releaseButton (int button)
{
    XTestFakeButtonEvent (display, static_cast<unsigned int> (button), False, CurrentTime);
    XSync (display, False);
}

void X11InputDriver::tapKey (Key key)
{
    switch (key)
    {
        case Key::returnKey: sendKey (XK_Return); break;
        case Key::escape:    sendKey (XK_Escape); break;
        case Key::tab:       sendKey (XK_Tab); break;
        case Key::left:      sendKey (XK_Left); break;
        case Key::right:     sendKey (XK_Right); break;
        case Key::up:        sendKey (XK_Up); break;
        case Key::down:      sendKey (XK_Down); break;
        case Key::backspace: sendKey (XK_BackSpace); break;
    }
}

void X11InputDriver::typeCharacter (juce::juce_wchar character)
{
    // Latin-1 key symbols equal their code points.
    sendKey (static_cast<unsigned long> (character));
}

void X11InputDriver::sendKey (unsigned long keySymbol)
{
    // A symbol with no key in the current keymap gives key code 0, and then nothing is sent.
    const auto keyCode = XKeysymToKeycode (display, keySymbol);
    if (keyCode == 0)
        return;

    // A symbol that sits on the shifted level of its key needs Shift held.
    const bool needsShift = XkbKeycodeToKeysym (display, keyCode, 0, 0) != keySymbol
                            && XkbKeycodeToKeysym (display, keyCode, 0, 1) == keySymbol;
    const auto shiftCode = XKeysymToKeycode (display, XK_Shift_L);

    // Shift goes down before the key and comes up after it, so the key event sees it held.
    if (needsShift)
        XTestFakeKeyEvent (display, shiftCode, True, CurrentTime);
    XTestFakeKeyEvent (display, keyCode, True, CurrentTime);
    XTestFakeKeyEvent (display, keyCode, False, CurrentTime);
    if (needsShift)
        XTestFakeKeyEvent (display, shiftCode, False, CurrentTime);
    // One XSync covers all the events, which reach the server in the order sent.
    XSync (display, False);
}

juce::Image X11InputDriver::capture (unsigned long window) const
{
    // A failed attribute lookup, as for a window that no longer exists, gives an invalid image.
    XWindowAttributes attributes {};
    if (XGetWindowAttributes (display, window, &attributes) == 0)
        return {};
    return capture (window, { attributes.width, attributes.height });
}

juce::Image X11InputDriver::capture (unsigned long window, juce::Rectangle<int> area) const
{
    // An empty area returns an invalid image without asking the server.
    if (area.isEmpty())
        return {};

    // ZPixmap returns whole pixel values, which are split into channels with the image's masks. A
    // null result gives an invalid image.
    auto* image = XGetImage (display, window, area.getX(), area.getY(), static_cast<unsigned int> (area.getWidth()),
                             static_cast<unsigned int> (area.getHeight()), AllPlanes, ZPixmap);
    if (image == nullptr)
        return {};

    // The image is not cleared, because every pixel is written below.
    juce::Image result (juce::Image::RGB, area.getWidth(), area.getHeight(), false);
    {
        // Scoped so the bitmap data is released before the image is returned.
        const juce::Image::BitmapData pixels (result, juce::Image::BitmapData::writeOnly);
        for (int y = 0; y < area.getHeight(); ++y)
        {
            for (int x = 0; x < area.getWidth(); ++x)
            {
                const auto pixel = XGetPixel (image, x, y);
                // Each channel comes from the image's own masks, so any channel layout and bit
                // depth converts to 8 bits per channel.
                pixels.setPixelColour (x, y, juce::Colour (channelOf (pixel, image->red_mask),
                                                           channelOf (pixel, image->green_mask),
                                                           channelOf (pixel, image->blue_mask)));
            }
        }
    }
    XDestroyImage (image);
    return result;
}

juce::Rectangle<int> X11InputDriver::getScreenBounds (unsigned long window) const
{
    XWindowAttributes attributes {};
    if (XGetWindowAttributes (display, window, &attributes) == 0)
        return {};

    int screenX = 0, screenY = 0;
    Window child = 0;
    // Translating the window's (0, 0) into root coordinates gives its screen position. The call
    // needs child as an output.
    XTranslateCoordinates (display, window, attributes.root, 0, 0, &screenX, &screenY, &child);
    return { screenX, screenY, attributes.width, attributes.height };
}

juce::Array<unsigned long> X11InputDriver::getDescendants (unsigned long window, bool onlyMapped) const
{
    juce::Array<unsigned long> result;
    collectDescendants (display, window, onlyMapped, result);
    return result;
}

unsigned long X11InputDriver::getRootWindow() const { return DefaultRootWindow (display); }

unsigned long X11InputDriver::getFocusWindow() const
{
    Window focus = 0;
    int revert = 0;
    // revert, the focus's revert setting, is not needed.
    XGetInputFocus (display, &focus, &revert);
    return focus;
}

juce::String X11InputDriver::getName (unsigned long window) const
{
    // The framework writes the title as UTF8_STRING, which XFetchName does not return.
    XTextProperty name {};
    // Only 8-bit data is decoded, as UTF-8; any other format gives an empty string. value is freed
    // in either case.
    if (XGetWMName (display, window, &name) == 0 || name.value == nullptr)
        return {};
    const auto result = name.format == 8 ? juce::String::fromUTF8 (reinterpret_cast<const char*> (name.value),
                                                                   static_cast<int> (name.nitems))
                                         : juce::String();
    XFree (name.value);
    return result;
}

bool X11InputDriver::hasWindowManager() const
{
    // The root names a window of the manager's; a manager that died leaves the name behind, but
    // its window goes with its connection.
    const auto check = XInternAtom (display, "_NET_SUPPORTING_WM_CHECK", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;
    Window named = 0;
    // Reads one window id from the root's check property. Any other result leaves named at 0.
    if (XGetWindowProperty (display, DefaultRootWindow (display), check, 0, 1, False, XA_WINDOW, &type, &format, &count,
                            &remaining, &data)
            == Success
        && count == 1 && data != nullptr)
        named = *reinterpret_cast<Window*> (data);
    if (data != nullptr)
        XFree (data);

    XWindowAttributes attributes {};
    // A stale id fails XGetWindowAttributes, so a manager that has exited reads as absent.
    return named != 0 && XGetWindowAttributes (display, named, &attributes) != 0;
}

void X11InputDriver::askWindowManagerToClose (unsigned long window)
{
    // Format 32 lets data.l carry the timestamp and the source of the request.
    XEvent event {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom (display, "_NET_CLOSE_WINDOW", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = CurrentTime;
    event.xclient.data.l[1] = 2; // a pager's or a user's request, as from the title bar
    // The message goes to the root window, not to the target window, with the substructure masks
    // that a window manager selects on the root.
    XSendEvent (display, DefaultRootWindow (display), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    XSync (display, False);
}
} // namespace host
