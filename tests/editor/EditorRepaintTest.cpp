// The refresh repaints only what changed, so it must never leave a stale picture: the window as its
// own peer painted it, tick after tick, against the same window painted fresh, pixel for pixel, on
// every page, with the meters moving, at rest, and after values the displays draw changed without
// telling them, together and each alone. And once the meters rest, ticks paint nothing at all.

#include "editor/displays/EnvelopeDisplayComponent.h"
#include "editor/displays/WaveformDisplayComponent.h"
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
// drawing (a meter's old height, an old trace, an old alpha) is off by far more. Measured: the
// noise is at most 3 steps on every page; a display left with its old trace is 252 steps off, one
// left at its old dimming 139. So 8 leaves 5 steps above the noise and 131 below the least stale.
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

// One value a display's paint reads, changed alone; or a section switched off, which its owner shows
// by dimming a display. The picture starts from every row's settled value, so that the pulse
// widths draw on a pulse and the releases fall from a sustain.
struct DrawnChange
{
    const char* what;
    const char* id;    // the control's, which is also its parameter's
    const char* panel; // the module whose panel holds the display that shows the change
    double settled;
    double changed;
    bool throughParameter; // as a host would switch it; otherwise the control changes silently
};

constexpr int pulse = 4, triangle = 1, sine = 3;

// Times are in seconds, on the displays' logarithmic axes (to 2, 5 and 10 s).
const DrawnChange drawnChanges[] = {
    { "oscillator 1 waveform", "osc1Waveform", "oscillator1", pulse, triangle, false },
    { "oscillator 1 pulse width", "osc1PulseWidth", "oscillator1", 0.5, 0.2, false },
    { "oscillator 2 waveform", "osc2Waveform", "oscillator2", pulse, sine, false },
    { "oscillator 2 pulse width", "osc2PulseWidth", "oscillator2", 0.5, 0.8, false },
    { "amp attack", "ampAttack", "ampEnvelope", 0.01, 0.5, false },
    { "amp decay", "ampDecay", "ampEnvelope", 0.05, 2.0, false },
    { "amp sustain", "ampSustain", "ampEnvelope", 0.5, 0.2, false },
    { "amp release", "ampRelease", "ampEnvelope", 0.1, 4.0, false },
    { "filter attack", "filterAttack", "filterEnvelope", 0.01, 0.5, false },
    { "filter decay", "filterDecay", "filterEnvelope", 0.05, 2.0, false },
    { "filter sustain", "filterSustain", "filterEnvelope", 0.5, 0.2, false },
    { "filter release", "filterRelease", "filterEnvelope", 0.1, 4.0, false },
    { "oscillator 2 off", "osc2Enabled", "oscillator2", 1.0, 0.0, true },
    { "filter off", "filterEnabled", "filterEnvelope", 1.0, 0.0, true },
};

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
    // Returns the fresh picture.
    juce::Image expectShownAsPaintedFresh (const char* when)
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
        return fresh;
    }

    void set (const DrawnChange& row, double value, juce::NotificationType toControlListeners)
    {
        if (row.throughParameter)
        {
            auto* parameter = processor.getValueTreeState().getParameter (row.id);
            parameter->setValueNotifyingHost (parameter->convertTo0to1 ((float) value));
        }
        else if (auto* box = dynamic_cast<juce::ComboBox*> (&rig.find (row.id)))
            box->setSelectedItemIndex ((int) value, toControlListeners);
        else
            rig.find<juce::Slider> (row.id).setValue (value, toControlListeners);
    }

    // Where the row's display sits in the window.
    juce::Rectangle<int> displayAreaOf (const DrawnChange& row)
    {
        auto& panel = *rig.find (juce::String ("random.") + row.panel).getParentComponent();
        for (auto* child : panel.getChildren())
            if (dynamic_cast<wrenfield::gui::WaveformDisplayComponent*> (child) != nullptr
                || dynamic_cast<wrenfield::gui::EnvelopeDisplayComponent*> (child) != nullptr)
                return window.getLocalArea (child, child->getLocalBounds());
        ADD_FAILURE() << "no display in the " << row.panel << " panel";
        return {};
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

TEST_F (EditorRepaintTest, EachDrawnValueChangedAloneIsShownAfterTheTick)
{
    ASSERT_GT (window.frames, 0) << "the window never painted";
    editor.setPage (Page::main);
    for (const auto& row : drawnChanges)
        set (row, row.settled, juce::sendNotificationSync);

    for (const auto& row : drawnChanges)
    {
        SCOPED_TRACE (row.what);
        tick();
        const auto before = expectShownAsPaintedFresh ("settled");

        set (row, row.changed, juce::dontSendNotification);
        tick();
        const auto after = expectShownAsPaintedFresh ("changed alone");

        // Otherwise the row would pass with no refresh at all.
        const auto display = displayAreaOf (row);
        EXPECT_GT (compare (before.getClippedImage (display), after.getClippedImage (display)).pixels, 0)
            << "the change draws nothing new in its display";

        set (row, row.settled, juce::sendNotificationSync);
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
