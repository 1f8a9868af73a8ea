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

// Runs a shell script with its arguments ("$1", ...) as a Unix program that
// Wine starts, and returns its standard output. Wine gives no handle to wait
// on such a program, so the output goes to a file that appears, complete, when
// the script is done, and this waits for that file (up to 30 seconds). False
// with a message when the script could not run or failed. Any thread.
[[nodiscard]] bool runUnixShell (const juce::String& script, const juce::StringArray& arguments, juce::String& output,
                                 juce::String& error);
#endif
