// The plug-in writes no log: the module users install carries no framework
// assertion logging, and a host that loads it, runs audio, saves and restores
// state and opens the editor sees nothing on the plug-in's error stream.
#include "HostProcess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

// Only for the builds users install: the Debug build, never installed, logs
// framework assertions and prints the framework's debug messages (its
// version at start-up, X errors) by design.
#if ! (JUCE_LOG_ASSERTIONS || JUCE_DEBUG)
namespace
{
juce::File bundleModule()
{
    const juce::File bundle (HostProcess::getBundle());
#if JUCE_WINDOWS
    return bundle.getChildFile ("Contents/x86_64-win/Quillmar.vst3");
#else
    return bundle.getChildFile ("Contents/x86_64-linux/Quillmar.so");
#endif
}
} // namespace

TEST (HostNoLog, TheModuleHoldsNoAssertionLogging)
{
    const auto module = bundleModule();
    juce::MemoryBlock bytes;
    ASSERT_TRUE (module.loadFileAsData (bytes)) << module.getFullPathName();
    ASSERT_GT (bytes.getSize(), 100000u);

    // The framework's assertion message text, which its assertion logger
    // builds, and a control text that every build of the module holds.
    auto holds = [&bytes] (const char* text)
    {
        const auto length = std::strlen (text);
        const auto* data = static_cast<const char*> (bytes.getData());
        return std::search (data, data + bytes.getSize(), text, text + length) != data + bytes.getSize();
    };

    EXPECT_TRUE (holds ("GetPluginFactory"));
    EXPECT_FALSE (holds ("JUCE Assertion failure"));
}

// A Debug build prints the framework's banner and assertions by design.
#if ! JUCE_WINDOWS && ! (JUCE_LOG_ASSERTIONS || JUCE_DEBUG)
TEST (HostNoLog, NothingOnTheErrorStreamThroughLoadProcessStateAndEditor)
{
    // The host's own error stream goes to a file, through a shell, so that
    // what the plug-in might print there is told apart from the JSON on
    // standard output. The editor needs an X server: xvfb-run starts one.
    struct Step
    {
        const char* command;
        juce::StringArray arguments;
        bool needsDisplay;
    };

    const Step steps[] {
        { "identity", {}, false },
        { "render", { "--signal", "burst", "--seconds", "2", "--set", "Threshold=-30", "--layout", "mono-stereo" }, false },
        { "state", { "--set", "Ratio=8", "--set", "Mode=Vari-Mu" }, false },
        { "editor", { "--seconds", "1" }, true },
    };

    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.command);
        const auto errors = HostProcess::getOutputFolder().getChildFile (juce::String ("stderr-") + step.command + ".txt");
        errors.deleteFile();

        juce::StringArray wrapper { "sh", "-c", "f=\"$1\"; shift; exec \"$@\" 2>\"$f\"", "sh", errors.getFullPathName() };

        if (step.needsDisplay)
            wrapper.addArray ({ "xvfb-run", "-a", "-s", "-screen 0 1280x1024x24" });

        const auto run = HostProcess::run (step.command, step.arguments, wrapper);
        ASSERT_TRUE (HostProcess::succeeded (run));
        ASSERT_TRUE (errors.existsAsFile()) << errors.getFullPathName();
        EXPECT_EQ (errors.loadFileAsString(), juce::String()) << errors.getFullPathName();
    }
}
#endif
#endif
