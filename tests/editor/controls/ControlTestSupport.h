#pragma once

// What the editor's control tests share: a host's view of the gestures and changes a processor
// sends, and mouse and keyboard input delivered to a widget's own handlers.

#include "tests/support/EditorRig.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>

namespace test
{
// Counts what the host would hear: begin and end gestures and value changes, of any parameter.
class HostLog : public juce::AudioProcessorListener
{
public:
    explicit HostLog (juce::AudioProcessor& processorToWatch) : processor (processorToWatch)
    {
        processor.addListener (this);
    }
    ~HostLog() override { processor.removeListener (this); }

    int begins() const noexcept { return beginCount; }
    int ends() const noexcept { return endCount; }
    int changes() const noexcept { return changeCount; }

    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override { ++changeCount; }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int) override { ++beginCount; }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int) override { ++endCount; }

private:
    juce::AudioProcessor& processor;
    std::atomic<int> beginCount{ 0 }, endCount{ 0 }, changeCount{ 0 };
};

// A left-button mouse event at `position` in the component's own coordinates.
inline juce::MouseEvent mouseEventAt (juce::Component& component, juce::Point<float> position,
                                      juce::Point<float> downPosition, int numberOfClicks = 1, bool dragged = false,
                                      juce::ModifierKeys modifiers = juce::ModifierKeys::leftButtonModifier)
{
    const auto now = juce::Time::getCurrentTime();
    return { juce::Desktop::getInstance().getMainMouseSource(),
             position,
             modifiers,
             juce::MouseInputSource::defaultPressure,
             juce::MouseInputSource::defaultOrientation,
             juce::MouseInputSource::defaultRotation,
             juce::MouseInputSource::defaultTiltX,
             juce::MouseInputSource::defaultTiltY,
             &component,
             &component,
             now,
             downPosition,
             now,
             numberOfClicks,
             dragged };
}

// A press, an upward drag of `pixels` and, unless `release` is false, the release: what a user's
// drag of a knob delivers to it.
inline void dragVertically (juce::Component& component, float pixels, bool release = true)
{
    const auto start = component.getLocalBounds().getCentre().toFloat();
    const auto end = start.translated (0.0f, -pixels);
    component.mouseDown (mouseEventAt (component, start, start));
    component.mouseDrag (mouseEventAt (component, end, start, 1, true));
    if (release)
        component.mouseUp (mouseEventAt (component, end, start, 1, true, {}));
}

// A left-button press and an upward drag of `pixels` delivered through the window's peer, as the
// windowing system would; unless `release` is false, the button then goes up again.
inline void dragThroughPeer (juce::Component& component, float pixels, bool release = true)
{
    auto* peer = component.getPeer();
    if (peer == nullptr)
        return;
    const auto start =
        peer->getComponent().getLocalPoint (&component, component.getLocalBounds().getCentre()).toFloat();
    static juce::int64 time = 0;
    const auto send = [&] (juce::Point<float> where, juce::ModifierKeys modifiers)
    {
        time = juce::jmax (time + 50, juce::Time::currentTimeMillis());
        juce::ModifierKeys::currentModifiers = modifiers;
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, where, modifiers,
                                juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                time);
    };
    const juce::ModifierKeys held (juce::ModifierKeys::leftButtonModifier);
    send (start, {});
    send (start, held);
    for (int step = 1; step <= 4; ++step)
        send (start.translated (0.0f, -pixels * (float) step / 4.0f), held);
    if (release)
        send (start.translated (0.0f, -pixels), {});
    else
        juce::ModifierKeys::currentModifiers = {};
    pumpMessages();
}

inline void clickWithHandlers (juce::Component& component, int numberOfClicks = 1)
{
    const auto centre = component.getLocalBounds().getCentre().toFloat();
    component.mouseDown (mouseEventAt (component, centre, centre, numberOfClicks));
    component.mouseUp (mouseEventAt (component, centre, centre, numberOfClicks, false, {}));
    if (numberOfClicks >= 2)
        component.mouseDoubleClick (mouseEventAt (component, centre, centre, numberOfClicks, false, {}));
}

inline void scrollWheel (juce::Component& component, float deltaY)
{
    const auto centre = component.getLocalBounds().getCentre().toFloat();
    juce::MouseWheelDetails wheel{};
    wheel.deltaY = deltaY;
    component.mouseWheelMove (mouseEventAt (component, centre, centre, 0, false, {}), wheel);
}

// The value box of a slider (its label child).
inline juce::Label* valueBoxOf (juce::Slider& slider)
{
    for (auto* child : slider.getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child))
            return label;
    return nullptr;
}

// Opens the slider's value box, types `text` and presses Return, as a user does.
inline void typeIntoValueBox (juce::Slider& slider, const juce::String& text)
{
    auto* box = valueBoxOf (slider);
    if (box == nullptr)
        return;
    box->showEditor();
    if (auto* editor = box->getCurrentTextEditor())
    {
        editor->setText (text, false);
        editor->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
        pumpMessages(); // the editor posts its Return to itself
    }
}

inline juce::String valueBoxText (juce::Slider& slider)
{
    auto* box = valueBoxOf (slider);
    return box != nullptr ? box->getText() : juce::String();
}
} // namespace test
