#pragma once

// Counts calls of the global operator new (every form) made while an audio
// scope is open on any thread. The test binary replaces the global allocation
// functions (AllocationCounter.cpp); outside a scope they only forward to
// malloc and free.
namespace allocation
{
// Opens a scope for its lifetime and resets the count when it opens.
class AudioScope final
{
public:
    AudioScope() noexcept;
    ~AudioScope();

    AudioScope (const AudioScope&) = delete;
    AudioScope& operator= (const AudioScope&) = delete;

    // Allocations counted since this scope opened.
    [[nodiscard]] long count() const noexcept;
};
} // namespace allocation
