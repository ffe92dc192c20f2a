// The refresh repaints only what changed, so it must never leave a stale picture: the window as its
// own peer painted it, tick after tick, against the same window painted fresh, pixel for pixel, on
// every page, with the meters moving, at rest, and after values the displays draw changed without
// telling them. And once the meters rest, ticks paint nothing at all.

#include "tests/support/EditorRig.h"
#include "tests/support/ProcessorHarness.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace
{
using wrenfield::gui::Page;

constexpr Page allPages[] = { Page::main, Page::modulation, Page::effects, Page::settings };
constexpr int samplesPerTick = 44100 / 30;

// The host's side, as the VST3 wrapper builds it: an opaque black holder with the editor at its
// top left. Every frame the peer paints passes through its paintOverChildren once.
struct HostWindow : juce::Component
{
    explicit HostWindow (juce::Component& editor)
    {
        setOpaque (true);
        addAndMakeVisible (editor);
        editor.setTopLeftPosition (0, 0);
        setSize (editor.getWidth(), editor.getHeight());
    }

    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::black); }
    void paintOverChildren (juce::Graphics& g) override
    {
        ++frames;
        painted.add (g.getClipBounds());
    }

    void forgetFrames()
    {
        frames = 0;
        painted.clear();
    }

    int frames = 0;
    juce::RectangleList<int> painted;
};

// What the X server holds for the window: what its peer really painted, frame after frame.
juce::Image windowPixels (juce::Component& window)
{
    static Display* const display = XOpenDisplay (nullptr);
    const auto handle = (::Window) (juce::pointer_sized_uint) window.getPeer()->getNativeHandle();
    XSync (display, False);
    auto* xImage = XGetImage (display, handle, 0, 0, (unsigned) window.getWidth(), (unsigned) window.getHeight(),
                              AllPlanes, ZPixmap);
    if (xImage == nullptr)
        return {};

    const auto channel = [] (unsigned long pixel, unsigned long mask)
    {
        int shift = 0;
        while (mask != 0 && (mask & 1) == 0)
        {
            mask >>= 1;
            ++shift;
        }
        return (juce::uint8) ((pixel >> shift) & mask);
    };
    juce::Image image (juce::Image::RGB, window.getWidth(), window.getHeight(), false);
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto pixel = XGetPixel (xImage, x, y);
            image.setPixelAt (x, y, juce::Colour (channel (pixel, xImage->red_mask), channel (pixel, xImage->green_mask),
                                                  channel (pixel, xImage->blue_mask)));
        }
    XDestroyImage (xImage);
    return image;
}

struct Difference
{
    int pixels = 0;
    int largestStep = 0;
    juce::Rectangle<int> area;
};

// A clipped repaint renders its curved and antialiased edges from another origin than the whole
// window does, and the framework's renderer rounds their coverage a few steps differently there
// (the unchanged code shows it after any slider repaint). Such steps count as equal; a stale
// drawing (a meter's old height, an old trace, an old alpha) is off by far more.
constexpr int renderingNoise = 8;

Difference compare (const juce::Image& shown, const juce::Image& fresh)
{
    if (! shown.isValid() || shown.getBounds() != fresh.getBounds())
        return { -1, 0, {} };

    Difference difference;
    const juce::Image::BitmapData shownPixels (shown, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData freshPixels (fresh, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < shown.getHeight(); ++y)
        for (int x = 0; x < shown.getWidth(); ++x)
        {
            const auto a = shownPixels.getPixelColour (x, y);
            const auto b = freshPixels.getPixelColour (x, y);
            const int step = juce::jmax (std::abs (a.getRed() - b.getRed()), std::abs (a.getGreen() - b.getGreen()),
                                         std::abs (a.getBlue() - b.getBlue()));
            if (step <= renderingNoise)
                continue;
            ++difference.pixels;
            difference.largestStep = juce::jmax (difference.largestStep, step);
            difference.area = difference.area.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1)
                                                        : difference.area.getUnion ({ x, y, 1, 1 });
        }
    return difference;
}

class EditorRepaintTest : public testing::Test
{
protected:
    EditorRepaintTest()
    {
        // The ticks are stepped by hand, so nothing changes between a frame and the look at it.
        editor.stopTimer();
        window.addToDesktop (juce::ComponentPeer::windowIsTemporary);
        window.setVisible (true);
        const auto deadline = juce::Time::getMillisecondCounter() + 5000;
        while (window.frames == 0 && juce::Time::getMillisecondCounter() < deadline)
            test::pumpMessages (10);
    }

    // One refresh tick, then the frame the peer paints for it, as the running window would.
    void tick()
    {
        rig.tick();
        test::pumpMessages (25);
    }

    // Plays a loud chord every eighth tick, so the meters keep rising and falling.
    void tickWithSound (int tickNumber)
    {
        juce::MidiBuffer midi;
        for (int note : { 48, 55, 60, 64, 67 })
            midi.addEvent (tickNumber % 8 == 0 ? juce::MidiMessage::noteOn (1, note, (juce::uint8) 120)
                                               : juce::MidiMessage::noteOff (1, note),
                           0);
        if (tickNumber % 8 == 0 || tickNumber % 8 == 3)
            test::renderBlock (processor, samplesPerTick, midi);
        else
            test::renderBlock (processor, samplesPerTick);
        tick();
    }

    void letTheMetersRest()
    {
        for (int i = 0; i < 120; ++i)
            tick();
    }

    // Waits out frames still on their way; a stale area never heals, since nothing else repaints.
    void expectShownAsPaintedFresh (const char* when)
    {
        SCOPED_TRACE (when);
        const auto fresh = window.createComponentSnapshot (window.getLocalBounds(), true, 1.0f);
        Difference difference;
        const auto deadline = juce::Time::getMillisecondCounter() + 2000;
        do
        {
            test::pumpMessages (20);
            difference = compare (windowPixels (window), fresh);
        } while (difference.pixels != 0 && juce::Time::getMillisecondCounter() < deadline);
        EXPECT_EQ (difference.pixels, 0) << "stale pixels within " << difference.area.toString() << ", up to "
                                         << difference.largestStep << " steps off";
    }

    test::EditorRig rig;
    WrenfieldAudioProcessor& processor = rig.getProcessor();
    WrenfieldAudioProcessorEditor& editor = rig.getEditor();
    HostWindow window { editor };
};

TEST_F (EditorRepaintTest, TheWindowAfterManyTicksIsTheWindowPaintedFresh)
{
    ASSERT_GT (window.frames, 0) << "the window never painted";
    auto& waveform1 = rig.find<juce::ComboBox> ("osc1Waveform");
    auto& waveform2 = rig.find<juce::ComboBox> ("osc2Waveform");
    auto& pulseWidth1 = rig.find<juce::Slider> ("osc1PulseWidth");
    auto& attack = rig.find<juce::Slider> ("ampAttack");
    auto& sustain = rig.find<juce::Slider> ("filterSustain");

    int step = 0;
    for (const auto page : allPages)
    {
        SCOPED_TRACE ("page " + std::to_string ((int) page));
        editor.setPage (page);
        ++step;

        for (int i = 0; i < 30; ++i)
            tickWithSound (i);
        expectShownAsPaintedFresh ("meters moving");

        // Values the displays draw, changed without a word to them (the controls repaint
        // themselves): only the refresh can bring the drawings up to date.
        waveform1.setSelectedItemIndex (step % 5, juce::dontSendNotification);
        waveform2.setSelectedItemIndex ((step + 2) % 5, juce::dontSendNotification);
        pulseWidth1.setValue (0.1 + 0.2 * step, juce::dontSendNotification);
        attack.setValue (0.05 * step, juce::dontSendNotification);
        sustain.setValue (0.2 * step, juce::dontSendNotification);
        tickWithSound (1);
        expectShownAsPaintedFresh ("drawn values changed silently");

        letTheMetersRest();
        expectShownAsPaintedFresh ("at rest");
    }
}

TEST_F (EditorRepaintTest, OnceTheMetersRestTicksPaintNothingOnEveryPage)
{
    ASSERT_GT (window.frames, 0) << "the window never painted";
    for (const auto page : allPages)
    {
        SCOPED_TRACE ("page " + std::to_string ((int) page));
        editor.setPage (page);
        for (int i = 0; i < 16; ++i)
            tickWithSound (i);
        letTheMetersRest();

        window.forgetFrames();
        for (int i = 0; i < 30; ++i)
            tick();
        test::pumpMessages (100);
        EXPECT_EQ (window.frames, 0) << "painted within " << window.painted.getBounds().toString();
    }
}
} // namespace
