#pragma once

#include "editor/SkinResources.h"

// Points every editor of this test process at a skin file of its own (an empty
// file restores the search beside the module). Message thread, while no editor
// is loading.
struct GuiResourceFileTestAccess
{
    static void set (const juce::File& file) { qel::GuiResourceFileOverride::set (file); }
};
