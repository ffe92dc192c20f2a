/*
 * Counts and traces heap allocations on the calling thread by replacing the malloc family and
 * every global operator new and delete. Each replacement calls noteAllocation before handing off
 * to the C library's internal allocator entry points. noteAllocation acts only while an
 * AllocationWatch has set the thread-local watching flag. It takes a backtrace, counts the
 * allocation a second time if any frame lies in the range set by attributeAllocationsTo, and keeps
 * the first maxRecords backtraces for describe. In a sanitized build the replacements are left out
 * and only the query functions and the watch remain, so counts stay zero.
 */
#include "tests/host/HostAllocationCounter.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>
#include <link.h>
#include <new>

#if defined(__has_feature)
    #if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
        #define WRENFIELD_HOST_SANITIZED 1
    #endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    #define WRENFIELD_HOST_SANITIZED 1
#endif

namespace
{
// Only the first four allocations of a watch keep their stacks, each cut to its innermost 48
// frames; count still grows past four.
constexpr std::size_t maxRecords = 4;
constexpr int maxFrames = 48;

// A fixed-size array, so a record can be filled and copied inside malloc without allocating.
struct Record
{
    void* frames[maxFrames];
    int numFrames;
};

// Plain thread-local data without constructors, so reading it inside malloc needs nothing that
// could allocate.
thread_local bool watching = false;
// Set while noteAllocation runs, so allocations made by backtrace itself return early instead of
// recursing or being counted.
thread_local bool insideHook = false;
// Per thread, so a watch on one thread never sees another thread's allocations.
thread_local std::size_t count = 0;
thread_local std::size_t countFromModule = 0;
thread_local Record records[maxRecords];

// The address range of the attributed module's loaded segments; set outside any watch.
std::uintptr_t moduleBegin = 0, moduleEnd = 0;

void noteAllocation() noexcept
{
    if (! watching || insideHook)
        return;

    insideHook = true;
    Record record;
    record.numFrames = ::backtrace (record.frames, maxFrames);

    // An allocation counts toward the module at most once, at its first matching frame, however
    // many of its frames lie in the module.
    for (int i = 0; i < record.numFrames; ++i)
    {
        const auto address = reinterpret_cast<std::uintptr_t> (record.frames[i]);
        // With no module attributed both bounds are zero, so no address matches.
        if (address >= moduleBegin && address < moduleEnd)
        {
            ++countFromModule;
            break;
        }
    }

    // Beyond maxRecords only the count moves; the sixth allocation, for instance, is counted but
    // its stack is dropped.
    if (count < maxRecords)
        records[count] = record;
    ++count;
    insideHook = false;
}

struct ModuleSearch
{
    const char* fileName;
    std::uintptr_t begin, end;
};

// Callback for dl_iterate_phdr that matches the object whose path ends in the wanted file name.
// Returning 1 stops the walk at the first match, and 0 goes on to the next object.
int findModuleRange (dl_phdr_info* info, std::size_t, void* data)
{
    auto& search = *static_cast<ModuleSearch*> (data);
    // Names without a slash never match, so the file name must be given bare and the module must
    // have been loaded by a path.
    const auto* slash = info->dlpi_name != nullptr ? std::strrchr (info->dlpi_name, '/') : nullptr;
    if (slash == nullptr || std::strcmp (slash + 1, search.fileName) != 0)
        return 0;

    for (int i = 0; i < info->dlpi_phnum; ++i)
    {
        const auto& segment = info->dlpi_phdr[i];
        if (segment.p_type != PT_LOAD)
            continue;
        // The range spans from the lowest segment start to the highest segment end, gaps included.
        // Segments at base+0x1000 of 0x200 bytes and at base+0x3000 of 0x100 bytes give
        // [base+0x1000, base+0x3100).
        const auto begin = static_cast<std::uintptr_t> (info->dlpi_addr + segment.p_vaddr);
        search.begin = search.begin == 0 ? begin : std::min (search.begin, begin);
        search.end = std::max (search.end, begin + static_cast<std::uintptr_t> (segment.p_memsz));
    }
    return 1;
}

// Renders one frame as module file name, hex offset from the module's load base and demangled
// symbol, or "?" for anything dladdr cannot resolve.
std::string describeFrame (void* address)
{
    Dl_info info {};
    if (::dladdr (address, &info) == 0)
        return "  ?\n";

    std::string module = info.dli_fname != nullptr ? info.dli_fname : "?";
    // With no slash find_last_of gives npos, and npos + 1 wraps to zero, which keeps the whole
    // name.
    module = module.substr (module.find_last_of ('/') + 1);

    std::string symbol = "?";
    if (info.dli_sname != nullptr)
    {
        int status = 0;
        char* demangled = abi::__cxa_demangle (info.dli_sname, nullptr, nullptr, &status);
        // Falls back to the mangled name when demangling fails; free accepts the null that a
        // failed demangle returns.
        symbol = status == 0 && demangled != nullptr ? demangled : info.dli_sname;
        std::free (demangled);
    }
    const auto offset = static_cast<const char*> (address) - static_cast<const char*> (info.dli_fbase);
    char offsetText[32];
    std::snprintf (offsetText, sizeof (offsetText), " +0x%tx", offset);
    return "  " + module + offsetText + ": " + symbol + "\n";
}

} // namespace

#if ! WRENFIELD_HOST_SANITIZED

// Everything forwards to the C library's own allocator, so memory from either side may be freed
// by the other; only free itself is left alone.
extern "C"
{
// glibc's internal allocator entry points, which the replacements below call so that they do not
// resolve back to themselves.
void* __libc_malloc (std::size_t);
void* __libc_calloc (std::size_t, std::size_t);
void* __libc_realloc (void*, std::size_t);
void* __libc_memalign (std::size_t, std::size_t);
void* __libc_valloc (std::size_t);
void* __libc_pvalloc (std::size_t);

// Each replacement notes the call before forwarding, so a call that then fails is counted too.
void* malloc (std::size_t size) noexcept
{
    noteAllocation();
    return __libc_malloc (size);
}

void* calloc (std::size_t count, std::size_t size) noexcept
{
    noteAllocation();
    return __libc_calloc (count, size);
}

void* realloc (void* memory, std::size_t size) noexcept
{
    noteAllocation();
    return __libc_realloc (memory, size);
}

void* memalign (std::size_t alignment, std::size_t size) noexcept
{
    noteAllocation();
    return __libc_memalign (alignment, size);
}

void* aligned_alloc (std::size_t alignment, std::size_t size) noexcept
{
    noteAllocation();
    return __libc_memalign (alignment, size);
}

int posix_memalign (void** result, std::size_t alignment, std::size_t size) noexcept
{
    noteAllocation();
    // Checks the POSIX rule before allocating: alignment must be a power of two and a multiple of
    // the pointer size. With 8-byte pointers, 24 fails because 24 & 23 is 16, and 4 fails the
    // multiple test. On error *result is left untouched.
    if (alignment % sizeof (void*) != 0 || (alignment & (alignment - 1)) != 0)
        return EINVAL;
    void* memory = __libc_memalign (alignment, size);
    if (memory == nullptr)
        return ENOMEM;
    *result = memory;
    return 0;
}

void* valloc (std::size_t size) noexcept
{
    noteAllocation();
    return __libc_valloc (size);
}

void* pvalloc (std::size_t size) noexcept
{
    noteAllocation();
    return __libc_pvalloc (size);
}
}

namespace
{
// Size zero becomes one so operator new still returns a distinct usable pointer. Here a null from
// the C library becomes std::bad_alloc, while the nothrow helpers pass the null through.
void* allocate (std::size_t size)
{
    noteAllocation();
    if (void* memory = __libc_malloc (size == 0 ? 1 : size))
        return memory;
    throw std::bad_alloc();
}

void* allocateAligned (std::size_t size, std::align_val_t alignment)
{
    noteAllocation();
    if (void* memory = __libc_memalign (static_cast<std::size_t> (alignment), size == 0 ? 1 : size))
        return memory;
    throw std::bad_alloc();
}

void* allocateOrNull (std::size_t size) noexcept
{
    noteAllocation();
    return __libc_malloc (size == 0 ? 1 : size);
}

void* allocateAlignedOrNull (std::size_t size, std::align_val_t alignment) noexcept
{
    noteAllocation();
    return __libc_memalign (static_cast<std::size_t> (alignment), size == 0 ? 1 : size);
}
} // namespace

void* operator new (std::size_t size) { return allocate (size); }
void* operator new[] (std::size_t size) { return allocate (size); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept { return allocateOrNull (size); }
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept { return allocateOrNull (size); }
void* operator new (std::size_t size, std::align_val_t alignment) { return allocateAligned (size, alignment); }
void* operator new[] (std::size_t size, std::align_val_t alignment) { return allocateAligned (size, alignment); }
void* operator new (std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return allocateAlignedOrNull (size, alignment);
}
void* operator new[] (std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return allocateAlignedOrNull (size, alignment);
}

// The size and alignment arguments are not needed because every block came from the C library
// allocator, and these deletes are never counted.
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

namespace host
{
// Fixed at compile time by the same sanitizer test that leaves the replacements out.
bool canCountAllocations() noexcept
{
#if WRENFIELD_HOST_SANITIZED
    return false;
#else
    return true;
#endif
}

// Writes plain globals that the hook reads on any thread. If the module is not found, both bounds
// become zero, the function returns false and later watches attribute nothing.
bool attributeAllocationsTo (const char* moduleFileName)
{
    ModuleSearch search { moduleFileName, 0, 0 };
    ::dl_iterate_phdr (findModuleRange, &search);
    moduleBegin = search.begin;
    moduleEnd = search.end;
    return moduleEnd > moduleBegin;
}

// The static initialiser runs once per process, on the first watch. Counters are zeroed before
// watching turns on. Records keep older stacks, but describe reads only the first min(count,
// maxRecords), all written during this watch.
AllocationWatch::AllocationWatch() noexcept
{
    // The first backtrace loads the unwinder, which allocates: do that before watching.
    static const bool unwinderLoaded = []
    {
        void* frames[1];
        return ::backtrace (frames, 1) >= 0;
    }();
    (void) unwinderLoaded;

    count = 0;
    countFromModule = 0;
    watching = true;
}

AllocationWatch::~AllocationWatch() { stop(); }

void AllocationWatch::stop() noexcept { watching = false; }

// Reads the calling thread's counter, so ask from the thread that opened the watch.
std::size_t AllocationWatch::getCount() const noexcept { return count; }

std::size_t AllocationWatch::getCountFromAttributedModule() const noexcept { return countFromModule; }

// With count 10 it prints four stacks, headed "allocation 1 of 10" to "allocation 4 of 10". Its
// string building allocates, so calling it while still watching would add to the count.
std::string AllocationWatch::describe() const
{
    std::string text;
    for (std::size_t i = 0; i < std::min (count, maxRecords); ++i)
    {
        text += "allocation " + std::to_string (i + 1) + " of " + std::to_string (count) + ":\n";
        for (int frame = 0; frame < records[i].numFrames; ++frame)
            text += describeFrame (records[i].frames[frame]);
    }
    return text;
}
} // namespace host
