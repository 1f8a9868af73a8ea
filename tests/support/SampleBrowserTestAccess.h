#pragma once

#include "editor/SampleBrowserWidget.h"

// Drives a browser widget's scroll timer from a test, one tick per call of the
// timer callback, so that scroll phases are reached without waiting.
struct SampleBrowserWidgetTestAccess
{
    static void tick (SampleBrowserWidget& widget, int count = 1)
    {
        for (int i = 0; i < count; ++i)
            widget.timerCallback();
    }
};
