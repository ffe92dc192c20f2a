#pragma once

// What the page tests share: a host-side log of change gestures, real mouse input through the
// editor's window, the editor's Tab order, and an optional PNG of what a page shows.

#include "engine/ParameterLayout.h"
#include "engine/fx/FxOrder.h"
#include "tests/support/EditorRig.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace test
{
// A component keeps its alpha in 8 bits: 0.45 reads back as 115 / 255.
constexpr float alphaTolerance = 0.5f / 255.0f;

// A rig whose editor is a real window, for input through its peer.
inline EditorRig::Options onDesktop()
{
    EditorRig::Options options;
    options.onDesktop = true;
    return options;
}

// Begin and end gestures per parameter, as the host sees them.
class GestureLog : public juce::AudioProcessorListener
{
public:
    explicit GestureLog (juce::AudioProcessor& processorToWatch) : processor (processorToWatch)
    {
        processor.addListener (this);
    }
    ~GestureLog() override { processor.removeListener (this); }

    int begins() const noexcept { return totalBegins; }
    int ends() const noexcept { return totalEnds; }
    // Parameter indices that saw a begin, in order.
    const std::vector<int>& touched() const noexcept { return touchedIndices; }
    void clear()
    {
        totalBegins = totalEnds = 0;
        touchedIndices.clear();
    }

    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override
    {
        ++totalBegins;
        touchedIndices.push_back (index);
    }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int) override { ++totalEnds; }

private:
    juce::AudioProcessor& processor;
    int totalBegins = 0, totalEnds = 0;
    std::vector<int> touchedIndices;
};

inline int parameterIndexOf (juce::AudioProcessor& processor, const juce::String& id)
{
    const auto& parameters = processor.getParameters();
    for (int i = 0; i < parameters.size(); ++i)
        if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameters[i]))
            if (withId->paramID == id)
                return i;
    return -1;
}

// Knob drags through the editor's peer, as the window system delivers them (clicks and keys go
// through the rig's own helpers). The editor must be on the desktop.
class Mouse
{
public:
    explicit Mouse (juce::Component& editorOnDesktop) : editor (editorOnDesktop) {}

    juce::Point<float> centreOf (juce::Component& component) const
    {
        return editor.getLocalPoint (&component, component.getLocalBounds().getCentre()).toFloat();
    }

    void move (juce::Point<float> where) { send (where, juce::ModifierKeys()); }
    // With the button held: a press, then a drag for every further call.
    void press (juce::Point<float> where) { send (where, juce::ModifierKeys::leftButtonModifier); }
    void release (juce::Point<float> where) { send (where, juce::ModifierKeys()); }

    // Press, move by `delta` in a few steps, release.
    void drag (juce::Component& component, juce::Point<float> delta)
    {
        const auto start = centreOf (component);
        move (start);
        for (int step = 0; step <= 4; ++step)
            press (start + delta * ((float) step / 4.0f));
        release (start + delta);
        pumpMessages();
    }

private:
    void send (juce::Point<float> where, juce::ModifierKeys buttons)
    {
        auto* peer = editor.getPeer();
        ASSERT_NE (peer, nullptr) << "the editor is not on the desktop";
        juce::ModifierKeys::currentModifiers = buttons;
        // Well apart, so that presses never count as double clicks.
        time = juce::jmax (time + 400, juce::Time::currentTimeMillis());
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, where, buttons,
                                juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                time);
    }

    juce::Component& editor;
    juce::int64 time = 0;
};

// The explicit focus orders met on `page` when Tab is pressed in the window, from the last widget
// of the oscillator row on; value boxes and other widgets without a number are passed over. The
// editor must be on the desktop.
inline std::vector<int> numberedTabOrder (EditorRig& rig, juce::Component& page)
{
    std::vector<int> orders;
    rig.find ("osc2FineTune").grabKeyboardFocus();
    bool entered = false;
    for (int step = 0; step < 300; ++step)
    {
        pressKey (rig.getEditor(), juce::KeyPress (juce::KeyPress::tabKey));
        auto* focused = juce::Component::getCurrentlyFocusedComponent();
        const bool onPage = focused != nullptr && page.isParentOf (focused);
        if (entered && !onPage)
            break;
        entered = entered || onPage;
        if (onPage && focused->getExplicitFocusOrder() > 0)
            orders.push_back (focused->getExplicitFocusOrder());
    }
    return orders;
}

// With WRENFIELD_SNAPSHOT_DIR set, writes what the component shows to <dir>/<name>.png, to be
// looked at by eye.
inline void writeSnapshotIfAsked (juce::Component& component, const juce::String& name)
{
    const auto folder = juce::SystemStats::getEnvironmentVariable ("WRENFIELD_SNAPSHOT_DIR", {});
    if (folder.isEmpty())
        return;
    const auto file = juce::File (folder).getChildFile (name + ".png");
    file.deleteFile();
    juce::FileOutputStream stream (file);
    juce::PNGImageFormat().writeImageToStream (snapshotOf (component), stream);
}

// Loads a factory sound far from the defaults (the rack reordered and in use when one is), as a
// user would pick it; returns its values.
inline wrenfield::ParameterValues loadNonDefaultSound (EditorRig& rig)
{
    auto& processor = rig.getProcessor();
    const auto& entries = processor.getFactoryLibrary().entries;
    if (entries.empty())
    {
        ADD_FAILURE() << "no factory sounds";
        return {};
    }
    const auto at = [] (const wrenfield::FactoryPresetEntry& e, wrenfield::ParameterIndex i)
    { return e.values[wrenfield::toIndex (i)]; };
    const auto* chosen = &entries[entries.size() / 2];
    for (const auto& entry : entries)
        if (at (entry, wrenfield::ParameterIndex::fxOrder) != 0.0f
            && at (entry, wrenfield::ParameterIndex::reverbBypass) < 0.5f
            && at (entry, wrenfield::ParameterIndex::delayBypass) < 0.5f)
        {
            chosen = &entry;
            break;
        }

    juce::String error;
    EXPECT_TRUE (processor.loadPresetById (chosen->id, error)) << error;
    rig.tick();
    return chosen->values;
}

// Plain value of a parameter.
inline float plainValueOf (juce::AudioProcessorValueTreeState& state, const juce::String& id)
{
    return state.getRawParameterValue (id)->load();
}

// Sets a parameter as the host's automation would, on the message thread.
inline void setPlainValue (juce::AudioProcessorValueTreeState& state, const juce::String& id, float value)
{
    auto* parameter = state.getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

// Parameter values that make a control apply, set before it is checked.
struct Precondition
{
    const char* parameterId;
    float plainValue;
};

struct BindingCase
{
    const char* widgetId;
    std::vector<Precondition> preconditions{};
};

// For each widget: a value other than the parameter's default shows in it after a tick, and moving
// it the way a user does (drag, click, arrow key) writes the parameter in exactly one gesture. The
// editor must be on the desktop with `page` shown.
inline void checkBindings (EditorRig& rig, const std::vector<BindingCase>& cases)
{
    auto& processor = rig.getProcessor();
    auto& state = processor.getValueTreeState();
    Mouse mouse (rig.getEditor());
    GestureLog gestures (processor);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.widgetId);
        for (const auto& p : c.preconditions)
            setPlainValue (state, p.parameterId, p.plainValue);

        const juce::String widgetId (c.widgetId);
        const bool isPosition = widgetId.startsWith ("fx.position.");
        const auto parameterId = isPosition ? juce::String ("fxOrder") : widgetId;
        auto* parameter = state.getParameter (parameterId);
        ASSERT_NE (parameter, nullptr);

        const float defaultNormalised = parameter->getDefaultValue();
        float target = defaultNormalised < 0.5f ? 0.7f : 0.3f;
        if (dynamic_cast<juce::AudioParameterBool*> (parameter) != nullptr)
            target = defaultNormalised < 0.5f ? 1.0f : 0.0f;
        const float plain = parameter->convertFrom0to1 (target);
        ASSERT_NE (parameter->convertTo0to1 (plain), defaultNormalised);
        setPlainValue (state, parameterId, plain);
        rig.tick();
        pumpMessages();

        auto& widget = rig.find (widgetId);
        ASSERT_TRUE (widget.isShowing());
        ASSERT_TRUE (widget.isEnabled());
        const int index = parameterIndexOf (processor, parameterId);
        gestures.clear();

        if (auto* slider = dynamic_cast<juce::Slider*> (&widget))
        {
            EXPECT_NEAR (slider->getValue(), plain, 1e-4 * juce::jmax (1.0f, std::abs (plain)));
            mouse.drag (*slider, { 0.0f, target < 0.5f ? -100.0f : 100.0f });
        }
        else if (auto* button = dynamic_cast<juce::Button*> (&widget))
        {
            EXPECT_EQ (button->getToggleState(), plain >= 0.5f);
            click (*button);
        }
        else if (auto* box = dynamic_cast<juce::ComboBox*> (&widget))
        {
            if (isPosition)
            {
                const auto effect = widgetId.endsWith ("chorus")  ? wrenfield::RackEffect::chorus
                                    : widgetId.endsWith ("delay") ? wrenfield::RackEffect::delay
                                                                  : wrenfield::RackEffect::reverb;
                EXPECT_EQ (box->getSelectedId(), wrenfield::getFxPosition ((int) plain, effect));
            }
            else
            {
                EXPECT_EQ (box->getSelectedItemIndex(), (int) plain);
            }
            const bool last = box->getSelectedItemIndex() == box->getNumItems() - 1;
            box->keyPressed (juce::KeyPress (last ? juce::KeyPress::upKey : juce::KeyPress::downKey));
            pumpMessages();
        }
        else
        {
            ADD_FAILURE() << "no widget of a known kind";
            continue;
        }

        EXPECT_NE (plainValueOf (state, parameterId), plain);
        EXPECT_EQ (gestures.begins(), 1);
        EXPECT_EQ (gestures.ends(), 1);
        EXPECT_EQ (gestures.touched(), std::vector<int>{ index });
    }
}
} // namespace test
