#include "tools/host/XServerShell.h"

#include "tools/host/WineSupport.h"

// Under Wine the script runs as a Unix program that Wine starts without a
// handle to wait on: its output goes to a file that appears, complete, when it
// is done.
bool runShell (const juce::String& script, const juce::StringArray& arguments, juce::String& output, juce::String& error)
{
#if JUCE_WINDOWS
    const auto marker = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("quillmar-shell", ".out");
    const auto target = unixPathOf (marker);

    if (target.isEmpty())
    {
        error = "Wine gives no Unix path for \"" + marker.getFullPathName() + "\"";
        return false;
    }

    const juce::File part (marker.getFullPathName() + ".part"), log (marker.getFullPathName() + ".log"),
        failed (marker.getFullPathName() + ".failed");
    // The wrapper neither starts nor ends with a quote: ChildProcess quotes an
    // argument only at an end that does not already have one, and an argument
    // ending in a quote would swallow the ones after it.
    juce::StringArray command { "/bin/sh", "-c",
                                "out=$1; shift; if { " + script + "; } >\"$out.part\" 2>\"$out.log\" && mv \"$out.part\" \"$out\" && rm -f \"$out.log\"; then :; else : >\"$out.failed\"; fi",
                                "sh", target };
    command.addArray (arguments);
    juce::ChildProcess process;

    if (! process.start (command, 0))
    {
        error = "Cannot start /bin/sh through Wine";
        return false;
    }

    const auto deadline = juce::Time::getMillisecondCounter() + 30000u;

    while (! marker.existsAsFile() && ! failed.existsAsFile() && juce::Time::getMillisecondCounter() < deadline)
        juce::Thread::sleep (20);

    const auto ok = marker.existsAsFile();
    output = marker.loadFileAsString();

    if (! ok)
        error = "\"" + script + "\" failed: " + log.loadFileAsString().trim();

    for (const auto& f : { marker, part, log, failed })
        f.deleteFile();

    return ok;
#else
    juce::StringArray command { "/bin/sh", "-c", script, "sh" };
    command.addArray (arguments);
    juce::ChildProcess process;

    if (! process.start (command, juce::ChildProcess::wantStdOut))
    {
        error = "Cannot start /bin/sh";
        return false;
    }

    output = process.readAllProcessOutput();

    if (! process.waitForProcessToFinish (30000) || process.getExitCode() != 0)
    {
        error = "\"" + script + "\" failed: " + output.trim();
        return false;
    }

    return true;
#endif
}
