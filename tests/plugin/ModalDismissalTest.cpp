// Before the program quits, every menu and dialog is not only cancelled but destroyed, while what
// it points at still exists: the continuation finds none of them left.

#include "plugin/ModalDismissal.h"
#include "tests/support/EditorRig.h"
#include "tests/support/RequireDisplay.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace
{
using SafeComponent = juce::Component::SafePointer<juce::Component>;

// An alert box the framework owns and deletes when it is dismissed, as our preset dialogs are.
void showOwnedAlert (const juce::String& title, std::function<void (int)> onFinished = {})
{
    // Nothing here keeps the pointer: the last true passed to enterModalState has the modal
    // manager delete the box when it is dismissed.
    auto* alert = new juce::AlertWindow (title, "Message", juce::MessageBoxIconType::NoIcon);
    alert->addButton ("OK", 1);
    alert->addButton ("Cancel", 0);
    // An empty onFinished passes no callback at all, rather than one wrapping an empty function.
    alert->enterModalState (true, onFinished ? juce::ModalCallbackFunction::create (std::move (onFinished)) : nullptr,
                            true);
}

// Each SafePointer turns null once its component is deleted, so later checks can tell destroyed
// components from live ones.
std::vector<SafeComponent> modalComponents()
{
    std::vector<SafeComponent> found;
    auto& manager = *juce::ModalComponentManager::getInstance();
    for (int i = 0; i < manager.getNumModalComponents(); ++i)
        found.emplace_back (manager.getModalComponent (i));
    return found;
}

TEST (ModalDismissalTest, TheContinuationRunsOnceEveryMenuAndDialogIsDestroyed)
{
    test::requireDisplay();

    // Opened by a callback of a dismissed box: it must go too.
    SafeComponent openedOnTheWayOut;

    struct Case
    {
        const char* name;
        std::function<void()> open;
    };
    const Case cases[] = {
        { "an alert box", [] { showOwnedAlert ("Alert"); } },
        { "a dialog window",
          []
          {
              juce::DialogWindow::LaunchOptions options;
              auto* content = new juce::Component();
              content->setSize (200, 100);
              options.content.setOwned (content);
              options.dialogTitle = "Dialog";
              options.launchAsync();
          } },
        { "a popup menu",
          []
          {
              juce::PopupMenu menu;
              menu.addItem (1, "One");
              menu.addItem (2, "Two");
              menu.showMenuAsync (juce::PopupMenu::Options());
          } },
        { "a box whose callback opens another",
          [&openedOnTheWayOut]
          {
              showOwnedAlert ("First",
                              [&openedOnTheWayOut] (int)
                              {
                                  showOwnedAlert ("Second");
                                  // Records the second box, opened while the first is being
                                  // dismissed, so the continuation can check that it was destroyed
                                  // too.
                                  openedOnTheWayOut = juce::ModalComponentManager::getInstance()->getModalComponent (0);
                              });
          } },
        { "two boxes at once",
          []
          {
              showOwnedAlert ("One");
              showOwnedAlert ("Two");
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        c.open();
        // Pumping lets the asynchronous launches, the dialog and the menu, actually appear before
        // they are collected.
        test::pumpMessages (50);
        const auto opened = modalComponents();
        ASSERT_FALSE (opened.empty());

        bool finished = false;
        // -1 in either counter shows the continuation never ran.
        int stillAlive = -1;
        int stillModal = -1;
        wrenfield::dismissModalComponentsThen (
            [&]
            {
                finished = true;
                stillAlive = 0;
                for (const auto& component : opened)
                    stillAlive += component != nullptr ? 1 : 0;
                stillAlive += openedOnTheWayOut != nullptr ? 1 : 0;
                stillModal = juce::ModalComponentManager::getInstance()->getNumModalComponents();
            });
        // Dismissal may take several message rounds, so up to 100 rounds of 10 ms are pumped until
        // the continuation runs.
        for (int i = 0; i < 100 && ! finished; ++i)
            test::pumpMessages (10);

        EXPECT_TRUE (finished);
        EXPECT_EQ (stillAlive, 0) << "a menu or dialog outlived the dismissal";
        EXPECT_EQ (stillModal, 0);
        // Pumping again shows whether anything reopened after the continuation ran.
        test::pumpMessages (50);
        EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
    }
}

// Nothing open: the continuation runs at once, as a quit with nothing to close should.
TEST (ModalDismissalTest, WithNothingOpenTheContinuationRunsAtOnce)
{
    bool finished = false;
    // No messages are pumped between this call and the check, so the continuation must run inside
    // the call.
    wrenfield::dismissModalComponentsThen ([&] { finished = true; });
    EXPECT_TRUE (finished);
}
} // namespace
