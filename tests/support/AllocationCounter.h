#pragma once

// Counts global operator new calls made on the calling thread while a scope is open, so a test can
// prove that the audio path allocates nothing. (Under ThreadSanitizer it counts every heap
// allocation of the thread, operator new or not.)

#include <cstddef>

namespace test
{
class ScopedAllocationCounter
{
public:
    ScopedAllocationCounter() noexcept;
    ~ScopedAllocationCounter();
    std::size_t getCount() const noexcept;

    ScopedAllocationCounter (const ScopedAllocationCounter&) = delete;
    ScopedAllocationCounter& operator= (const ScopedAllocationCounter&) = delete;

private:
    std::size_t startCount;
};
} // namespace test
