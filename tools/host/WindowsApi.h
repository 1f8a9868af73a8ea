#pragma once

#include <juce_core/juce_core.h>

// The Windows API, for the test host's few calls under Wine (its windows,
// its processes), without the min and max macros that would break the
// framework's code.
#if JUCE_WINDOWS
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#endif
