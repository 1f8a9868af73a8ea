#pragma once

#include <juce_core/juce_core.h>

namespace producttest
{
// The GUI.qel the product editor tests load: the skin the build generates for
// the bundle when it exists, otherwise a complete stand-in skin written once
// per test process into a temporary folder.
juce::File productSkinFile();
} // namespace producttest
