#pragma once

// The RMS window of the RMS and Loudness detections: a view of the engine's
// ring of squared detector values with its running sum, and the step that
// moves it on by one value. processSample (EngineSamplePath.cpp) and the block
// path (EngineBlockPath.cpp) both step it with this one kernel, so the two
// give the same results bit for bit. The view is a value: the block path
// holds the sum and the index in registers while a chunk runs and the engine
// takes them back afterwards. Private to the engine.

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>

namespace EngineKernels
{
struct RunningRms final
{
    float* ring; // the squared values of the window, length of them in use
    int length;  // the window length in values, 1 or more
    double sum;  // the running sum of the squares in the window
    int index;   // the next slot of ring to overwrite

    // Audio thread: the running RMS over the ring's last length values, x
    // included. The running sum is kept in double; the squares and their
    // difference in float.
    forcedinline float step (float x) noexcept
    {
        const auto q = x * x;
        sum += static_cast<double> (q - ring[index]);
        ring[index] = q;

        if (++index >= length)
            index = 0;

        // The running sum can drift a little below zero through rounding.
        return std::sqrt (std::max (static_cast<float> (sum) / static_cast<float> (length), 0.0f));
    }
};
} // namespace EngineKernels
