#pragma once

// QUILLMAR_NONBLOCKING marks a function that must never block: while it runs,
// neither it nor anything it calls may allocate, free, lock, wait or make a
// system call. The audio path carries it. Clang 20 and later know the
// attribute, and a build with -fsanitize=realtime (the real-time test leg)
// reports every such call made while a marked function runs, however deep in
// the framework; other compilers see nothing.
//
// It goes after the parameter list and any noexcept, before override, on the
// declaration and on the definition alike:
//     void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) QUILLMAR_NONBLOCKING override;
#if defined(__clang__) && defined(__has_cpp_attribute)
#if __has_cpp_attribute(clang::nonblocking)
#define QUILLMAR_NONBLOCKING [[clang::nonblocking]]
#endif
#endif

#ifndef QUILLMAR_NONBLOCKING
#define QUILLMAR_NONBLOCKING
#endif
