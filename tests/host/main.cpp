// Host test entry point: the framework's message manager exists for the whole run, as in a host, and
// the windows go to an X display of the program's own.

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

// Last: Xlib's macros (None, Bool, Status) would clash with the names above.
#include "tests/support/TestDisplay.h"

int main (int argc, char** argv)
{
    testing::InitGoogleTest (&argc, argv);
    const test::TestDisplay display (! testing::GTEST_FLAG (list_tests));
    const juce::ScopedJuceInitialiser_GUI juceInitialiser;
    return RUN_ALL_TESTS();
}
