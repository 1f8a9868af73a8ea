#pragma once

#include <juce_core/juce_core.h>

// What each fuzz target's seed program defines: writes that target's seed
// inputs, made with the product's own writers, into folder (which exists).
// False when any could not be written; the reason goes to stderr.
bool writeSeeds (const juce::File& folder);
