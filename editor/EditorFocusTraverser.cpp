#include "editor/EditorFocusTraverser.h"

#include <algorithm>
#include <limits>
#include <map>

namespace wrenfield::gui
{
namespace
{
struct Entry
{
    juce::Component* component;
    int order;
    juce::Point<int> position;
};

bool precedes (const Entry& a, const Entry& b)
{
    return std::make_tuple (a.order, a.position.y, a.position.x) < std::make_tuple (b.order, b.position.y, b.position.x);
}

class AreaOrder
{
public:
    AreaOrder (juce::Component& rootToUse, juce::Component& area) : root (rootToUse)
    {
        if (area.getWantsKeyboardFocus())
            primaries.push_back (makeEntry (area));
        if (! area.isKeyboardFocusContainer())
            collect (area, area.getWantsKeyboardFocus() ? &area : nullptr);
    }

    void appendTo (std::vector<juce::Component*>& out)
    {
        std::stable_sort (primaries.begin(), primaries.end(), precedes);
        for (auto& [owner, list] : followers)
            std::stable_sort (list.begin(), list.end(), precedes);
        for (const auto& entry : primaries)
            append (entry.component, out);
    }

private:
    Entry makeEntry (juce::Component& c) const
    {
        const int explicitOrder = c.getExplicitFocusOrder();
        return { &c, explicitOrder > 0 ? explicitOrder : std::numeric_limits<int>::max(),
                 root.getLocalPoint (&c, juce::Point<int>()) };
    }

    void collect (juce::Component& parent, juce::Component* owner)
    {
        for (auto* child : parent.getChildren())
        {
            if (! child->isVisible() || ! child->isEnabled())
                continue;

            auto* ownerBelow = owner;
            if (child->getWantsKeyboardFocus())
            {
                const auto entry = makeEntry (*child);
                if (owner != nullptr && child->getExplicitFocusOrder() <= 0)
                    followers[owner].push_back (entry);
                else
                    primaries.push_back (entry);
                ownerBelow = child;
            }

            if (! child->isKeyboardFocusContainer())
                collect (*child, ownerBelow);
        }
    }

    void append (juce::Component* component, std::vector<juce::Component*>& out)
    {
        out.push_back (component);
        const auto found = followers.find (component);
        if (found != followers.end())
            for (const auto& follower : found->second)
                append (follower.component, out);
    }

    juce::Component& root;
    std::vector<Entry> primaries;
    std::map<juce::Component*, std::vector<Entry>> followers;
};
} // namespace

std::vector<juce::Component*> orderForKeyboardFocus (juce::Component& root, const std::vector<juce::Component*>& areas)
{
    std::vector<juce::Component*> listedAreas;
    for (auto* area : areas)
        if (area != nullptr && area->getParentComponent() == &root)
            listedAreas.push_back (area);

    std::vector<Entry> otherAreas;
    for (auto* child : root.getChildren())
        if (std::find (listedAreas.begin(), listedAreas.end(), child) == listedAreas.end())
            otherAreas.push_back ({ child, 0, child->getPosition() });
    std::stable_sort (otherAreas.begin(), otherAreas.end(), precedes);
    for (const auto& entry : otherAreas)
        listedAreas.push_back (entry.component);

    std::vector<juce::Component*> order;
    for (auto* area : listedAreas)
        if (area->isVisible() && area->isEnabled())
            AreaOrder (root, *area).appendTo (order);
    return order;
}

EditorFocusTraverser::EditorFocusTraverser (juce::Component& rootToUse, std::vector<juce::Component*> areasInOrder)
    : root (rootToUse), areas (std::move (areasInOrder))
{
}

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
    const auto all = orderForKeyboardFocus (root, areas);
    if (all.empty())
        return nullptr;

    // The root itself sits before the first entry (and after the last).
    if (current == &root)
        return wrap ? (forwards ? all.front() : all.back()) : nullptr;

    // A text editor open in a value box stands for the box that holds it.
    auto entry = all.end();
    for (auto* c = current; c != nullptr && c != &root && entry == all.end(); c = c->getParentComponent())
        entry = std::find (all.begin(), all.end(), c);
    if (entry == all.end())
        return nullptr;

    if (forwards)
    {
        if (std::next (entry) != all.end())
            return *std::next (entry);
        return wrap ? all.front() : nullptr;
    }
    if (entry != all.begin())
        return *std::prev (entry);
    return wrap ? all.back() : nullptr;
}
} // namespace wrenfield::gui
