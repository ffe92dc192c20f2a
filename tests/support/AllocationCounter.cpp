/*
 * Counts heap allocations per thread for ScopedAllocationCounter, which snapshots the count when
 * constructed and reports how far it has risen since. A build macro chooses the counting. Under
 * the sanitizer build, a malloc hook does the counting. Otherwise every global operator new is
 * replaced by a malloc-based version that bumps the counter, and every operator delete by a plain
 * free. Releases are never counted.
 */
#include "tests/support/AllocationCounter.h"

#include <cstdlib>
#include <new>

namespace
{
// Each thread has its own count, so a counter only sees allocations made on the thread that
// created it.
thread_local std::size_t allocationCount = 0;
} // namespace

#if WRENFIELD_COUNT_ALLOCATIONS_BY_HOOK

// The ThreadSanitizer runtime defines the global allocation functions itself, so there the count
// comes from its allocation hook, which sees every heap allocation of the thread.
#include <sanitizer/allocator_interface.h>

namespace
{
// Runs on each allocation the sanitizer sees; the size is ignored because only the number of
// allocations matters.
void countAllocation (const volatile void*, std::size_t) { ++allocationCount; }
void ignoreRelease (const volatile void*) {}

// Installed once while static objects are initialised, before any test can start a counter; the
// result is kept only so the call runs.
[[maybe_unused]] const int allocationHookInstalled =
    __sanitizer_install_malloc_and_free_hooks (&countAllocation, &ignoreRelease);
} // namespace

#else

namespace
{
void* allocate (std::size_t size)
{
    ++allocationCount;
    // A zero-byte request asks for one byte, since malloc (0) may return null and would otherwise
    // throw a false bad_alloc.
    if (void* memory = std::malloc (size == 0 ? 1 : size))
        return memory;
    throw std::bad_alloc();
}

void* allocateAligned (std::size_t size, std::align_val_t alignment)
{
    ++allocationCount;
    const auto align = static_cast<std::size_t> (alignment);
    // aligned_alloc needs a size that is a multiple of the alignment: 10 bytes at 32 rounds to 32,
    // and 0 becomes 1, then 32.
    const auto rounded = ((size == 0 ? 1 : size) + align - 1) / align * align;
    if (void* memory = std::aligned_alloc (align, rounded))
        return memory;
    throw std::bad_alloc();
}
} // namespace

void* operator new (std::size_t size) { return allocate (size); }
void* operator new[] (std::size_t size) { return allocate (size); }
// The nothrow forms return malloc's null on failure instead of throwing, but still count the
// attempt.
void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    ++allocationCount;
    return std::malloc (size == 0 ? 1 : size);
}
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept
{
    ++allocationCount;
    return std::malloc (size == 0 ? 1 : size);
}
void* operator new (std::size_t size, std::align_val_t alignment) { return allocateAligned (size, alignment); }
void* operator new[] (std::size_t size, std::align_val_t alignment) { return allocateAligned (size, alignment); }
// Reuses the throwing aligned path and turns its bad_alloc into the null that nothrow callers
// expect.
void* operator new (std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    try
    {
        return allocateAligned (size, alignment);
    }
    catch (const std::bad_alloc&)
    {
        return nullptr;
    }
}
void* operator new[] (std::size_t size, std::align_val_t alignment, const std::nothrow_t& tag) noexcept
{
    return operator new (size, alignment, tag);
}

// Every replaced new gets its memory from malloc or aligned_alloc, both released by free, so each
// delete ignores any size or alignment it is given.
void operator delete (void* memory) noexcept { std::free (memory); }
void operator delete[] (void* memory) noexcept { std::free (memory); }
void operator delete (void* memory, std::size_t) noexcept { std::free (memory); }
void operator delete[] (void* memory, std::size_t) noexcept { std::free (memory); }
void operator delete (void* memory, std::align_val_t) noexcept { std::free (memory); }
void operator delete[] (void* memory, std::align_val_t) noexcept { std::free (memory); }
void operator delete (void* memory, std::size_t, std::align_val_t) noexcept { std::free (memory); }
void operator delete[] (void* memory, std::size_t, std::align_val_t) noexcept { std::free (memory); }
void operator delete (void* memory, const std::nothrow_t&) noexcept { std::free (memory); }
void operator delete[] (void* memory, const std::nothrow_t&) noexcept { std::free (memory); }
void operator delete (void* memory, std::align_val_t, const std::nothrow_t&) noexcept { std::free (memory); }
void operator delete[] (void* memory, std::align_val_t, const std::nothrow_t&) noexcept { std::free (memory); }

#endif

namespace test
{
ScopedAllocationCounter::ScopedAllocationCounter() noexcept : startCount (allocationCount) {}
ScopedAllocationCounter::~ScopedAllocationCounter() = default;
// Valid only on the thread that built the counter, whose count has not gone below startCount.
std::size_t ScopedAllocationCounter::getCount() const noexcept { return allocationCount - startCount; }
} // namespace test
