/*
 * Computes one Tab order for the whole editor window. `orderForKeyboardFocus` starts with the
 * listed areas that are direct children of `root`, in the given order. It then adds the remaining
 * children of `root`, sorted by y and then x. It walks each visible, enabled area with an
 * `AreaOrder`, which gathers that area's focus stops and stable-sorts them. `EditorFocusTraverser`
 * rebuilds this order on every query, so components hidden or disabled since the last call drop
 * out at once. It finds a component's neighbour by walking up from the focused component to the
 * first ancestor that is in the order.
 */
#include "editor/EditorFocusTraverser.h"

#include <algorithm>
#include <limits>

namespace wrenfield::gui
{
namespace
{
// One candidate stop, with the key it is sorted by.
struct Entry
{
    juce::Component* component;
    // The explicit focus order, or INT_MAX when the component has none, so numbered stops sort
    // before unnumbered ones.
    int order;
    // The top-left corner in `root` coordinates, so stops nested at different depths can be
    // compared.
    juce::Point<int> position;
};

// Compares order, then y, then x. For example, a stop numbered 3 at (10, 50) precedes an
// unnumbered stop at (0, 0), because 3 < INT_MAX.
bool precedes (const Entry& a, const Entry& b)
{
    return std::make_tuple (a.order, a.position.y, a.position.x) < std::make_tuple (b.order, b.position.y, b.position.x);
}

class AreaOrder
{
public:
    // The area is a stop only if it wants focus itself. A focus container is not descended into,
    // because its inside keeps its own order. When the area wants focus, its unnumbered focusable
    // descendants are not stops.
    AreaOrder (juce::Component& rootToUse, juce::Component& area) : root (rootToUse)
    {
        if (area.getWantsKeyboardFocus())
            stops.push_back (makeEntry (area));
        if (! area.isKeyboardFocusContainer())
            collect (area, area.getWantsKeyboardFocus());
    }

    void appendTo (std::vector<juce::Component*>& out)
    {
        // A stable sort keeps the depth-first collection order for ties, such as two unnumbered
        // stops at the same point.
        std::stable_sort (stops.begin(), stops.end(), precedes);
        for (const auto& entry : stops)
            out.push_back (entry.component);
    }

private:
    Entry makeEntry (juce::Component& c) const
    {
        // Only positive values count as explicit; zero and negatives mean "none" and map to
        // INT_MAX.
        const int explicitOrder = c.getExplicitFocusOrder();
        return { &c, explicitOrder > 0 ? explicitOrder : std::numeric_limits<int>::max(),
                 root.getLocalPoint (&c, juce::Point<int>()) };
    }

    // Skips each hidden or disabled child together with its whole subtree. `insideStop` stays true
    // below the first ancestor that wants focus.
    void collect (juce::Component& parent, bool insideStop)
    {
        for (auto* child : parent.getChildren())
        {
            if (! child->isVisible() || ! child->isEnabled())
                continue;

            // A knob's value box is reached through the knob (Return opens it), not by a stop of
            // its own that would show nothing.
            const bool wantsFocus = child->getWantsKeyboardFocus();
            // A focusable child is skipped only when it lies inside another stop and has no
            // positive explicit number of its own.
            if (wantsFocus && ! (insideStop && child->getExplicitFocusOrder() <= 0))
                stops.push_back (makeEntry (*child));

            if (! child->isKeyboardFocusContainer())
                collect (*child, insideStop || wantsFocus);
        }
    }

    juce::Component& root;
    std::vector<Entry> stops;
};
} // namespace

std::vector<juce::Component*> orderForKeyboardFocus (juce::Component& root, const std::vector<juce::Component*>& areas)
{
    // Drops null entries and entries that are not direct children of `root`.
    std::vector<juce::Component*> listedAreas;
    for (auto* area : areas)
        if (area != nullptr && area->getParentComponent() == &root)
            listedAreas.push_back (area);

    // Every other child of `root` gets order 0, so the sort ranks these by y and then x alone.
    std::vector<Entry> otherAreas;
    for (auto* child : root.getChildren())
        if (std::find (listedAreas.begin(), listedAreas.end(), child) == listedAreas.end())
            otherAreas.push_back ({ child, 0, child->getPosition() });
    std::stable_sort (otherAreas.begin(), otherAreas.end(), precedes);
    for (const auto& entry : otherAreas)
        listedAreas.push_back (entry.component);

    std::vector<juce::Component*> order;
    // A hidden or disabled area contributes nothing, not even its stops.
    for (auto* area : listedAreas)
        if (area->isVisible() && area->isEnabled())
            AreaOrder (root, *area).appendTo (order);
    return order;
}

EditorFocusTraverser::EditorFocusTraverser (juce::Component& rootToUse, std::vector<juce::Component*> areasInOrder)
    : root (rootToUse), areas (std::move (areasInOrder))
{
}

// Returns nothing for null and the full order for `root`. For any other parent it keeps the
// entries inside that parent, still in the full order's sequence.
std::vector<juce::Component*> EditorFocusTraverser::getAllComponents (juce::Component* parent)
{
    if (parent == nullptr)
        return {};
    if (parent == &root)
        return orderForKeyboardFocus (root, areas);

    // Asked for a part of the window (focus handed to a page, say): that part is one area.
    std::vector<juce::Component*> order;
    for (auto* component : orderForKeyboardFocus (root, areas))
        if (parent->isParentOf (component))
            order.push_back (component);
    return order;
}

juce::Component* EditorFocusTraverser::getDefaultComponent (juce::Component* parent)
{
    const auto all = getAllComponents (parent);
    // Null when the parent holds no stop.
    return all.empty() ? nullptr : all.front();
}

juce::Component* EditorFocusTraverser::getNextComponent (juce::Component* current)
{
    return getNeighbour (current, true, false);
}

juce::Component* EditorFocusTraverser::getPreviousComponent (juce::Component* current)
{
    return getNeighbour (current, false, false);
}

juce::Component* EditorFocusTraverser::getNeighbourWrapping (juce::Component* current, bool forwards)
{
    return getNeighbour (current, forwards, true);
}

juce::Component* EditorFocusTraverser::getNeighbour (juce::Component* current, bool forwards, bool wrap)
{
    // Rebuilt on each call, so the result follows the window as it is now.
    const auto all = orderForKeyboardFocus (root, areas);
    if (all.empty())
        return nullptr;

    // The root itself sits before the first entry (and after the last).
    if (current == &root)
        return wrap ? (forwards ? all.front() : all.back()) : nullptr;

    // A value box, or the text editor open in it, stands for the knob that holds it.
    auto entry = all.end();
    // Stops at `root`, so a component outside the order but under `root` yields null rather than
    // matching `root`.
    for (auto* c = current; c != nullptr && c != &root && entry == all.end(); c = c->getParentComponent())
        entry = std::find (all.begin(), all.end(), c);
    if (entry == all.end())
        return nullptr;

    if (forwards)
    {
        // Without wrapping, the last entry has no next one and the first has no previous one; both
        // cases return null.
        if (std::next (entry) != all.end())
            return *std::next (entry);
        return wrap ? all.front() : nullptr;
    }
    if (entry != all.begin())
        return *std::prev (entry);
    return wrap ? all.back() : nullptr;
}
} // namespace wrenfield::gui
