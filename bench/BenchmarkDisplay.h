#pragma once

// The X display the editor benchmarks put their windows on: made ready once per process, or a
// benchmark reports that there is none instead of crashing in the framework's windowing code.

#include <benchmark/benchmark.h>

namespace bench
{
// Starts the framework's GUI on the display; false when there is no X display.
bool initialiseGui();

// True (with the reason reported) when the benchmark cannot run for want of a display.
bool skippedWithoutDisplay (benchmark::State& state);
} // namespace bench
