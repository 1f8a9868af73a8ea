// The "programs" command (the host's view of the plug-in's programs, and what
// selecting one does to the parameters) and the program selection that the
// state and editor commands share.
#include "tools/host/CommandSupport.h"

#include "tools/host/OfflineRenderer.h"
#include "tools/host/ParameterAccess.h"

#include <thread>

namespace juce
{
// The framework's one-message pump (defined in juce_events on every platform);
// its public loops are compiled out without modal loops.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace HostCommands
{
namespace
{
// The preset the plug-in's saved state names, as "<bank> / <preset>" (empty
// when it names none), and whether it is marked modified.
struct NamedPreset
{
    juce::String program;
    bool dirty = false;
};

NamedPreset namedPreset (juce::AudioPluginInstance& instance)
{
    juce::MemoryBlock state;
    instance.getStateInformation (state);
    const auto attributes = decodeComponentState (state)["componentXmlAttributes"];
    NamedPreset named;

    if (attributes.hasProperty ("presetBank") && attributes.hasProperty ("presetName"))
        named.program = attributes["presetBank"].toString() + " / " + attributes["presetName"].toString();

    named.dirty = attributes["presetDirty"].toString() == "1";
    return named;
}

juce::var programNames (juce::AudioPluginInstance& instance)
{
    juce::Array<juce::var> names;

    for (int i = 0; i < instance.getNumPrograms(); ++i)
        names.add (instance.getProgramName (i));

    return names;
}
} // namespace

bool selectProgram (juce::AudioPluginInstance& instance, const HostOptions& options, juce::String& error)
{
    if (options.program < 0)
        return true;

    if (options.program >= instance.getNumPrograms())
    {
        error = "The plug-in has no program " + juce::String (options.program);
        return false;
    }

    const auto name = instance.getProgramName (options.program);

    if (options.programFromThread)
        std::thread ([&]
                     { instance.setCurrentProgram (options.program); })
            .join();
    else
        instance.setCurrentProgram (options.program);

    const auto deadline = juce::Time::getMillisecondCounterHiRes() + 30000.0;

    for (;;)
    {
        const auto named = namedPreset (instance);

        if (named.program == name && ! named.dirty)
            return true;

        if (juce::Time::getMillisecondCounterHiRes() > deadline)
        {
            error = "Program " + juce::String (options.program) + " (" + name + ") was not applied; the state names \"" + named.program + "\"";
            return false;
        }

        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::yield();
    }
}

// The programs command: the host's view of the plug-in's programs, and what
// selecting one does to the parameters.
int runPrograms (const HostOptions& options, juce::var& result)
{
    juce::AudioProcessor::BusesLayout layout;
    juce::String error;
    Session session;

    if (! OfflineRenderer::layoutFromName (options.layout, layout, error) || ! session.open (options, error) || ! OfflineRenderer::prepare (*session.instance, layout, options.sampleRate, options.blockSize, error))
        return fail (result, options.command, error);

    auto& instance = *session.instance;
    auto object = makeResult (options.command);
    object->setProperty ("numPrograms", instance.getNumPrograms());
    object->setProperty ("programs", programNames (instance));
    object->setProperty ("currentProgram", instance.getCurrentProgram());
    object->setProperty ("valuesBefore", ParameterAccess::describeValues (instance));

    if (options.program >= 0)
    {
        if (! selectProgram (instance, options, error))
            return fail (result, options.command, error);

        OfflineRenderer::processSilentBlock (instance, options.blockSize);
        object->setProperty ("selected", options.program);
        object->setProperty ("currentProgramAfter", instance.getCurrentProgram());
        object->setProperty ("valuesAfter", ParameterAccess::describeValues (instance));
    }

    juce::MemoryBlock state;
    instance.getStateInformation (state);
    object->setProperty ("chunk", decodeComponentState (state));
    result = juce::var (object.get());
    return 0;
}
} // namespace HostCommands
