#pragma once

#include "tools/host/HostOptions.h"
#include "tools/host/HostedPlugin.h"

#include <juce_audio_processors/juce_audio_processors.h>

// What the test host's commands share: the JSON result they start from, the
// failure they report, the bundle and instance they open, the settings they
// apply, and the commands themselves, one group to a source file (see
// HostCommands.cpp for the table that picks one by name). Message thread.
namespace HostCommands
{
// A result object for the command, with "ok": true.
[[nodiscard]] juce::DynamicObject::Ptr makeResult (const juce::String& command);

// Fills result with the command's failure ("ok": false and the error) and
// returns the exit code 1.
int fail (juce::var& result, const juce::String& command, const juce::String& error);

// One bundle and one instance of it; the instance goes first.
struct Session
{
    HostedPlugin plugin;
    std::unique_ptr<juce::AudioPluginInstance> instance;

    ~Session() { instance.reset(); }

    bool open (const HostOptions& options, juce::String& error)
    {
        if (! plugin.open (options.plugin, error))
            return false;

        instance = plugin.createInstance (error);
        return instance != nullptr;
    }
};

// Applies --set and --set-normalised to the processor, in this order.
[[nodiscard]] bool applySettings (juce::AudioProcessor& processor, const HostOptions& options, juce::String& error);

// The state chunk as the host reads it: the host state's XML and, inside it,
// the plug-in's component state, its attributes and parameters.
[[nodiscard]] juce::var decodeComponentState (const juce::MemoryBlock& hostState);

// Selects options.program as a host does, from the message thread or from a
// thread of its own, and runs the message loop until the plug-in's state
// names that program's preset, unmodified (the plug-in may apply a change
// asked for on another thread later, on its message thread).
[[nodiscard]] bool selectProgram (juce::AudioPluginInstance& instance, const HostOptions& options, juce::String& error);

// The synchronous commands: each fills result with the JSON to print and
// returns the exit code.
int runIdentity (const HostOptions& options, juce::var& result);   // DescribeCommands.cpp
int runParameters (const HostOptions& options, juce::var& result); // DescribeCommands.cpp
int runLayouts (const HostOptions& options, juce::var& result);    // DescribeCommands.cpp
int runRender (const HostOptions& options, juce::var& result);     // RenderCommands.cpp
int runPlay (const HostOptions& options, juce::var& result);       // RenderCommands.cpp
int runState (const HostOptions& options, juce::var& result);      // StateCommand.cpp
int runPrograms (const HostOptions& options, juce::var& result);   // ProgramCommand.cpp
} // namespace HostCommands
