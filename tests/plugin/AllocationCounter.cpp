/*
 * Replaces the global operator new and delete so that allocations pass through one counter on
 * their way to malloc. The plain and the over-aligned forms lay their blocks out differently, so
 * each delete form must undo the layout of its matching new. A flag and a total, shared by all
 * threads, link the operators to AudioScope, which raises the flag when it opens and lowers it
 * when it closes. The flag has no depth: an inner scope would zero the outer one's total and end
 * its counting.
 */
#include "AllocationCounter.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace
{
std::atomic<bool> inAudioScope { false };
std::atomic<long> allocations { 0 };

void count() noexcept
{
    if (inAudioScope.load (std::memory_order_relaxed))
        allocations.fetch_add (1, std::memory_order_relaxed);
}

void* allocate (std::size_t size) noexcept
{
    count();
    // malloc (0) may return null, which orAbort() would take for exhausted memory.
    return std::malloc (size == 0 ? 1 : size);
}

// Over-aligned blocks are carved out of a larger malloc block, with the
// pointer to free stored just before the aligned address (portable to every
// C library the tests build with).
void* allocateAligned (std::size_t size, std::align_val_t alignment) noexcept
{
    count();
    const auto align = static_cast<std::size_t> (alignment);
    // Rounding up moves the start by at most align - 1 bytes, so size bytes still fit behind it.
    auto* raw = static_cast<char*> (std::malloc (size + align + sizeof (void*)));

    if (raw == nullptr)
        return nullptr;

    const auto start = reinterpret_cast<std::uintptr_t> (raw + sizeof (void*));
    // The mask needs a power of two. With align 64 and start 0x1018, the sum 0x1057 is cut to
    // 0x1040.
    auto* aligned = reinterpret_cast<char*> ((start + align - 1) & ~(static_cast<std::uintptr_t> (align) - 1));
    reinterpret_cast<void**> (aligned)[-1] = raw;
    return aligned;
}

void freeAligned (void* p) noexcept
{
    // Deleting null is legal, but there is no stored pointer in front of it to read.
    if (p != nullptr)
        std::free (static_cast<void**> (p)[-1]);
}

// The throwing forms may not return null; running out of memory in a test is
// fatal.
void* orAbort (void* p) noexcept
{
    if (p == nullptr)
        std::abort();
    return p;
}
} // namespace

namespace allocation
{
AudioScope::AudioScope() noexcept
{
    // Zeroed before the flag goes up, so the reset cannot wipe out an allocation already counted
    // in this scope.
    allocations.store (0);
    inAudioScope.store (true);
}

AudioScope::~AudioScope()
{
    inAudioScope.store (false);
}

long AudioScope::count() const noexcept
{
    return allocations.load();
}
} // namespace allocation

// The replaced allocation functions.
void* operator new (std::size_t size) { return orAbort (allocate (size)); }
void* operator new[] (std::size_t size) { return orAbort (allocate (size)); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept { return allocate (size); }
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept { return allocate (size); }
void* operator new (std::size_t size, std::align_val_t a) { return orAbort (allocateAligned (size, a)); }
void* operator new[] (std::size_t size, std::align_val_t a) { return orAbort (allocateAligned (size, a)); }
void* operator new (std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept { return allocateAligned (size, a); }
void* operator new[] (std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept { return allocateAligned (size, a); }

void operator delete (void* p) noexcept { std::free (p); }
void operator delete[] (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::size_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept { std::free (p); }
void operator delete (void* p, const std::nothrow_t&) noexcept { std::free (p); }
void operator delete[] (void* p, const std::nothrow_t&) noexcept { std::free (p); }
// An aligned address is not the one malloc returned, so these forms fetch the stored pointer
// first.
void operator delete (void* p, std::align_val_t) noexcept { freeAligned (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { freeAligned (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept { freeAligned (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept { freeAligned (p); }
void operator delete (void* p, std::align_val_t, const std::nothrow_t&) noexcept { freeAligned (p); }
void operator delete[] (void* p, std::align_val_t, const std::nothrow_t&) noexcept { freeAligned (p); }
