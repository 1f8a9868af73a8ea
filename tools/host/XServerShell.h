#pragma once

#include <juce_core/juce_core.h>

// Runs a shell script on the X server's side with its arguments ("$1", ...)
// and returns its standard output: natively as a child process, under Wine as
// a Unix program that Wine starts. False with a message when the script could
// not run or failed. Any thread; the caller waits up to 30 seconds.
[[nodiscard]] bool runShell (const juce::String& script, const juce::StringArray& arguments, juce::String& output,
                             juce::String& error);
