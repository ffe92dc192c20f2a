#pragma once

// Counts the heap allocations that the calling thread makes while a watch is open, in the whole
// host process: the host's framework, the loaded plug-in and every library either calls. It
// replaces the global operator new and the malloc family of this program, which the plug-in's own
// calls bind to when the host loads it, and keeps where the first few allocations came from.

#include <cstddef>
#include <string>

namespace host
{
// False in a sanitizer build, whose runtime owns the allocation functions: nothing is counted.
bool canCountAllocations() noexcept;

// Allocations whose call stack passes through this loaded module (a file name, such as
// "Wrenfield.so") are counted apart as well. Call outside any watch, after loading it; false when
// no such module is loaded.
bool attributeAllocationsTo (const char* moduleFileName);

class AllocationWatch
{
public:
    // Opens the watch on the calling thread; watches do not nest.
    AllocationWatch() noexcept;
    ~AllocationWatch();

    // Closes the watch; later allocations are not counted. Idempotent.
    void stop() noexcept;

    std::size_t getCount() const noexcept;

    // Those with a frame of the module given to attributeAllocationsTo on their call stack.
    std::size_t getCountFromAttributedModule() const noexcept;

    // The call stacks of the first few allocations, one frame a line. Call after stop().
    std::string describe() const;

    AllocationWatch (const AllocationWatch&) = delete;
    AllocationWatch& operator= (const AllocationWatch&) = delete;
};
} // namespace host
