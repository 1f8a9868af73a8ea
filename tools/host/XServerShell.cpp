/*
 * Runs scripts through /bin/sh and builds the screen grab on top of that. Outside Windows builds
 * runShell starts the shell itself; otherwise it hands over to runUnixShell.
 */
#include "tools/host/XServerShell.h"

#include "tools/host/WineSupport.h"

bool runShell (const juce::String& script, const juce::StringArray& arguments, juce::String& output, juce::String& error)
{
#if JUCE_WINDOWS
    return runUnixShell (script, arguments, output, error);
#else
    // The second "sh" becomes $0, so the caller's arguments start at $1.
    juce::StringArray command { "/bin/sh", "-c", script, "sh" };
    command.addArray (arguments);
    juce::ChildProcess process;

    if (! process.start (command, juce::ChildProcess::wantStdOut))
    {
        error = "Cannot start /bin/sh";
        return false;
    }

    // Read before the wait, since a child that fills the pipe would block and never exit.
    output = process.readAllProcessOutput();

    if (! process.waitForProcessToFinish (30000) || process.getExitCode() != 0)
    {
        error = "\"" + script + "\" failed: " + output.trim();
        return false;
    }

    return true;
#endif
}

bool grabScreenArea (juce::Rectangle<int> area, const juce::File& png, juce::String& error)
{
    png.getParentDirectory().createDirectory();
    // An image from an earlier grab must not pass for this one.
    png.deleteFile();
#if JUCE_WINDOWS
    const auto target = unixPathOf (png);

    if (target.isEmpty())
    {
        error = "Wine gives no Unix path for \"" + png.getFullPathName() + "\"";
        return false;
    }
#else
    const auto target = png.getFullPathName();
#endif
    // For example, 800 by 600 at 10, 20 becomes "800x600+10+20".
    const auto geometry = juce::String (area.getWidth()) + "x" + juce::String (area.getHeight()) + "+" + juce::String (area.getX()) + "+" + juce::String (area.getY());
    juce::String output;

    if (! runShell ("import -window root -crop \"$1\" +repage \"png:$2\"", { geometry, target }, output, error))
    {
        error = "ImageMagick's import could not grab " + geometry + " from the X server: " + error;
        return false;
    }

    return true;
}
