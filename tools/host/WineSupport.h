#pragma once

#include <juce_core/juce_core.h>

#if JUCE_WINDOWS
// Under Wine the windows live on an X server, and the host reaches them with
// Unix programs (ImageMagick's import, xdotool) that Wine starts. These ask
// Wine itself, through the entry points it adds to Windows' own modules.

// Wine's ntdll exports wine_get_version; Windows' does not.
[[nodiscard]] bool isRunningUnderWine();

// The file's path on the Unix side of Wine, for the Unix programs it starts;
// empty when there is none.
[[nodiscard]] juce::String unixPathOf (const juce::File& file);
#endif
