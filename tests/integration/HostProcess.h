#pragma once

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

// Runs the test host as a child process, the way the integration tests meet
// the plug-in: through its VST3 bundle only. The host and the bundle come from
// the environment (QUILLMAR_HOST_COMMAND, a command prefix, and
// QUILLMAR_BUNDLE), so the same tests check the Windows bundle under Wine.
struct HostRun final
{
    bool started = false;
    int exitCode = -1;
    juce::String output;          // the host's stdout and stderr
    juce::var json;               // the JSON object it printed, void when there was none
    juce::StringArray assertions; // JUCE assertion messages of the host or the plug-in

    // A one-line summary for failure messages.
    [[nodiscard]] juce::String describe() const;
};

namespace HostProcess
{
// The bundle path from QUILLMAR_BUNDLE; empty when the variable is not set.
[[nodiscard]] juce::String getBundle();

// QUILLMAR_HOST_COMMAND split into words (double quotes group words); empty
// when the variable is not set.
[[nodiscard]] juce::StringArray getHostCommand();

// Runs "<wrapper...> <host command...> <command> --plugin <bundle> <arguments...>"
// and parses the first JSON object of its output. A host that is still running
// after timeoutSeconds is killed.
[[nodiscard]] HostRun run (const juce::String& command, const juce::StringArray& arguments,
                           const juce::StringArray& wrapper = {}, int timeoutSeconds = 120);

// Success: the host ran, exited with 0, printed "ok": true and hit no JUCE
// assertion (its own, or the plug-in's in the Debug build; both logged to stderr).
[[nodiscard]] ::testing::AssertionResult succeeded (const HostRun& run);

// The entry of a JSON array whose "name" property equals name (void if none).
[[nodiscard]] juce::var findByProperty (const juce::var& array, const juce::Identifier& property, const juce::String& value);
[[nodiscard]] juce::var findByName (const juce::var& array, const juce::String& name);

// Where tests may leave files for people to look at: the working folder,
// which CTest sets to this test folder inside the build tree.
[[nodiscard]] juce::File getOutputFolder();
} // namespace HostProcess
