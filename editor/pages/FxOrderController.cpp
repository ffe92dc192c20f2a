/*
 * Keeps three Position combo boxes and one order parameter in step. The parameter listener can be
 * called off the message thread, so it only stores the decoded order index in an atomic. refresh,
 * on the message thread, compares that index with the order last shown and reselects the boxes
 * when they differ. A user's pick goes the other way: positionChanged computes the new order with
 * moveFxToPosition, writes it to the parameter as one gesture and reselects all three boxes, since
 * moving one effect shifts another.
 */
#include "editor/pages/FxOrderController.h"

#include "engine/fx/FxOrder.h"

namespace wrenfield::gui
{
namespace
{
constexpr const char* fxOrderId = "fxOrder";
} // namespace

FxOrderController::FxOrderController (juce::AudioProcessorValueTreeState& valueTreeState, juce::ComboBox& chorus,
                                      juce::ComboBox& delay, juce::ComboBox& reverb) :
    state (valueTreeState),
    chorusPosition (&chorus), delayPosition (&delay), reverbPosition (&reverb)
{
    state.addParameterListener (fxOrderId, this);

    chorusPosition->onChange = [this] { positionChanged ((int) RackEffect::chorus, *chorusPosition); };
    delayPosition->onChange = [this] { positionChanged ((int) RackEffect::delay, *delayPosition); };
    reverbPosition->onChange = [this] { positionChanged ((int) RackEffect::reverb, *reverbPosition); };

    // The index is seeded from the current value because the listener reports only later changes.
    if (auto* raw = state.getRawParameterValue (fxOrderId))
        orderIndex.store (toFxOrderIndex (raw->load()), std::memory_order_relaxed);

    updateComboBoxes (getOrderIndex());
}

FxOrderController::~FxOrderController()
{
    // Waits out a call in progress on another thread: the state locks around its listener calls.
    state.removeParameterListener (fxOrderId, this);

    // Removes the handlers, which capture this, so a box that outlives the controller calls
    // nothing.
    chorusPosition->onChange = nullptr;
    delayPosition->onChange = nullptr;
    reverbPosition->onChange = nullptr;
}

void FxOrderController::parameterChanged (const juce::String&, float newValue)
{
    // Only the atomic is touched here; the boxes wait for the next refresh on the message thread.
    orderIndex.store (toFxOrderIndex (newValue), std::memory_order_relaxed);
}

void FxOrderController::refresh()
{
    const int index = getOrderIndex();
    if (index != shownOrder)
        updateComboBoxes (index);
}

void FxOrderController::resetOrder() { applyOrder (0); }

void FxOrderController::positionChanged (int effect, juce::ComboBox& box)
{
    // updating is set while updateComboBoxes selects ids, so the controller's own selections never
    // turn into a new order.
    if (updating || effect < 0 || effect > (int) RackEffect::reverb)
        return;

    // Item ids are positions 1 to 3; 0 means no item is selected.
    const int position = box.getSelectedId();
    if (position <= 0)
    {
        // Nothing to move; the next refresh puts the order back into the box.
        shownOrder = -1;
        return;
    }

    applyOrder (moveFxToPosition (getOrderIndex(), static_cast<RackEffect> (effect), position));
}

void FxOrderController::applyOrder (int index)
{
    // Clamped so an out-of-range index never reaches the parameter or the boxes; resetOrder's 0 is
    // the lowest index.
    const int clamped = juce::jlimit (0, numFxOrders - 1, index);
    orderIndex.store (clamped, std::memory_order_relaxed);

    if (auto* parameter = state.getParameter (fxOrderId))
    {
        // Begin, set and end around the one value, so the host sees a complete edit rather than a
        // bare value change.
        parameter->beginChangeGesture();
        parameter->setValueNotifyingHost (parameter->convertTo0to1 ((float) clamped));
        parameter->endChangeGesture();
    }

    // The boxes are reselected at once rather than on the next refresh, because the move may have
    // shifted the other two effects as well.
    updateComboBoxes (clamped);
}

void FxOrderController::updateComboBoxes (int index)
{
    // Restores the previous value when the function returns.
    const juce::ScopedValueSetter<bool> selecting (updating, true);

    chorusPosition->setSelectedId (getFxPosition (index, RackEffect::chorus), juce::dontSendNotification);
    delayPosition->setSelectedId (getFxPosition (index, RackEffect::delay), juce::dontSendNotification);
    reverbPosition->setSelectedId (getFxPosition (index, RackEffect::reverb), juce::dontSendNotification);
    shownOrder = index;
}
} // namespace wrenfield::gui
