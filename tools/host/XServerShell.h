#pragma once

#include <juce_graphics/juce_graphics.h>

// Runs a shell script on the X server's side with its arguments ("$1", ...)
// and returns its standard output: natively as a child process, under Wine as
// a Unix program that Wine starts. False with a message when the script could
// not run or failed. Any thread; the caller waits up to 30 seconds.
[[nodiscard]] bool runShell (const juce::String& script, const juce::StringArray& arguments, juce::String& output,
                             juce::String& error);

// Grabs a rectangle of the X server's screen, in screen pixels, into a PNG
// with ImageMagick's import from the root window: what the windows show there,
// the plug-in's own child windows included. False with a message when no
// image was written. Any thread.
[[nodiscard]] bool grabScreenArea (juce::Rectangle<int> area, const juce::File& png, juce::String& error);
