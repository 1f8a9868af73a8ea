#include "HostProcess.h"

#include <atomic>
#include <thread>

juce::String HostRun::describe() const
{
    // Its start and its end, where the report is: a run that logs a lot
    // would push the report out of a head alone.
    constexpr int part = 10000;
    const auto shown = output.length() <= 2 * part ? output : output.substring (0, part) + "\n[...]\n" + output.substring (output.length() - part);
    return "started " + juce::String (started ? "yes" : "no") + ", exit code " + juce::String (exitCode) + ", output:\n" + shown;
}

namespace HostProcess
{
namespace
{
// A path as the child process expects it. On Windows (this binary running
// under Wine) a path rooted with a slash is taken on the working folder's
// drive, which is how the host itself reads such paths.
juce::String toNativePath (const juce::String& path)
{
    if (juce::File::getSeparatorChar() != '\\' || ! path.startsWithChar ('/') || path.startsWith ("//"))
        return path;

    return juce::File::getCurrentWorkingDirectory().getFullPathName().substring (0, 2) + path.replaceCharacter ('/', '\\');
}
} // namespace

juce::String getBundle()
{
    return juce::SystemStats::getEnvironmentVariable ("QUILLMAR_BUNDLE", {});
}

juce::StringArray getHostCommand()
{
    auto words = juce::StringArray::fromTokens (juce::SystemStats::getEnvironmentVariable ("QUILLMAR_HOST_COMMAND", {}),
                                                true);
    words.trim();
    words.removeEmptyStrings();

    for (auto& word : words)
        word = toNativePath (word.unquoted());

    return words;
}

HostRun run (const juce::String& command, const juce::StringArray& arguments, const juce::StringArray& wrapper,
             int timeoutSeconds)
{
    HostRun result;
    const auto host = getHostCommand();
    const auto bundle = getBundle();

    if (host.isEmpty() || bundle.isEmpty())
    {
        result.output = "QUILLMAR_HOST_COMMAND and QUILLMAR_BUNDLE must name the test host and the bundle "
                        "(CTest sets both)";
        return result;
    }

    juce::StringArray commandLine (wrapper);
    commandLine.addArray (host);
    commandLine.add (command);
    commandLine.add ("--plugin");
    commandLine.add (bundle);
    commandLine.addArray (arguments);

#if JUCE_WINDOWS
    // Under Wine the framework's reader of the pipe may stop short of the
    // end of what the host wrote (the pipe counts as broken once the host has
    // ended, with data still in it): the host writes its JSON into a file too.
    const juce::TemporaryFile report ("quillmar-host-report.json");
    if (command != "play")
        commandLine.addArray ({ "--report", report.getFile().getFullPathName() });
#endif

    juce::ChildProcess process;

    if (! process.start (commandLine, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
    {
        result.output = "Cannot start: " + commandLine.joinIntoString (" ");
        return result;
    }

    result.started = true;

    // Read on until the pipe closes; a watchdog kills a host that hangs past
    // the deadline, which closes the pipe too.
    std::atomic<bool> finished { false };
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutSeconds * 1000u;
    std::thread watchdog ([&process, &finished, deadline]
                          {
                              while (! finished && juce::Time::getMillisecondCounter() < deadline)
                                  juce::Thread::sleep (20);

                              if (! finished)
                                  process.kill(); });
    juce::MemoryOutputStream output;

    auto readUntilNothingComes = [&process, &output]
    {
        for (;;)
        {
            char buffer[4096];
            const auto n = process.readProcessOutput (buffer, (int) sizeof (buffer));

            if (n <= 0)
                break;

            output.write (buffer, (size_t) n);
        }
    };

    readUntilNothingComes();
    finished = true;
    watchdog.join();
    process.waitForProcessToFinish (timeoutSeconds * 1000);

    // On Windows the framework's reader looks into the pipe, finds it empty,
    // then asks whether the host still runs: what the host wrote just before
    // it ended, between those two looks, is still in the pipe when the
    // reader gives up. The host has ended now, so this reads the rest.
    readUntilNothingComes();
    result.exitCode = (int) process.getExitCode();
    result.output = output.toString();

    // The JSON object starts on a line of its own and is the last thing printed.
    const auto start = result.output.startsWithChar ('{') ? 0 : result.output.indexOf ("\n{") + 1;
    const auto end = result.output.lastIndexOfChar ('}');

    if (start >= 0 && end > start)
        result.json = juce::JSON::parse (result.output.substring (start, end + 1));

#if JUCE_WINDOWS
    // The whole object, where the output's copy may be cut.
    if (const auto whole = report.getFile().loadFileAsString(); whole.isNotEmpty())
        result.json = juce::JSON::parse (whole);
#endif

    for (const auto& line : juce::StringArray::fromLines (result.output))
        if (line.contains ("JUCE Assertion failure"))
            result.assertions.add (line.trim());

    return result;
}

::testing::AssertionResult succeeded (const HostRun& run)
{
    if (! run.started || run.exitCode != 0 || ! run.json.isObject() || ! (bool) run.json["ok"])
        return ::testing::AssertionFailure() << run.describe();

    if (! run.assertions.isEmpty())
        return ::testing::AssertionFailure() << "JUCE assertions:\n"
                                             << run.assertions.joinIntoString ("\n");

    return ::testing::AssertionSuccess();
}

juce::var findByProperty (const juce::var& array, const juce::Identifier& property, const juce::String& value)
{
    if (auto* items = array.getArray())
        for (const auto& item : *items)
            if (item[property].toString() == value)
                return item;

    return {};
}

juce::var findByName (const juce::var& array, const juce::String& name)
{
    return findByProperty (array, "name", name);
}

juce::File getOutputFolder()
{
    return juce::File::getCurrentWorkingDirectory();
}
} // namespace HostProcess
