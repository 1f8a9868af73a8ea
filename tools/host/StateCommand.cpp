// The "state" command: the state of one instance, prepared, set up and run
// for a block, is read and given to a second instance, whose parameters must
// then match; the JSON shows both chunks as the host reads them.
#include "tools/host/CommandSupport.h"

#include "tools/host/OfflineRenderer.h"
#include "tools/host/ParameterAccess.h"

namespace HostCommands
{
int runState (const HostOptions& options, juce::var& result)
{
    juce::AudioProcessor::BusesLayout layout;
    juce::String error;

    if (! OfflineRenderer::layoutFromName (options.layout, layout, error))
        return fail (result, options.command, error);

    // The first instance gets the settings; hosts pass them on with a process
    // call, so one block runs before its state is read.
    Session first;

    if (! first.open (options, error) || ! OfflineRenderer::prepare (*first.instance, layout, options.sampleRate, options.blockSize, error) || ! selectProgram (*first.instance, options, error) || ! applySettings (*first.instance, options, error))
        return fail (result, options.command, error);

    OfflineRenderer::processSilentBlock (*first.instance, options.blockSize);
    juce::MemoryBlock state;
    first.instance->getStateInformation (state);
    const auto saved = ParameterAccess::describeValues (*first.instance);

    Session second;

    if (! second.open (options, error) || ! OfflineRenderer::prepare (*second.instance, layout, options.sampleRate, options.blockSize, error))
        return fail (result, options.command, error);

    const auto before = ParameterAccess::describeValues (*second.instance);
    second.instance->setStateInformation (state.getData(), (int) state.getSize());
    OfflineRenderer::processSilentBlock (*second.instance, options.blockSize);
    const auto restored = ParameterAccess::describeValues (*second.instance);

    juce::MemoryBlock stateAgain;
    second.instance->getStateInformation (stateAgain);

    juce::StringArray mismatches, changedBySettings;
    const auto& savedList = *saved.getArray();
    const auto& beforeList = *before.getArray();
    const auto& restoredList = *restored.getArray();

    for (int i = 0; i < savedList.size(); ++i)
    {
        const auto& a = savedList.getReference (i);
        const auto name = a["name"].toString();

        if (i >= restoredList.size() || std::abs ((double) a["value"] - (double) restoredList[i]["value"]) > 1.0e-6 || a["text"] != restoredList[i]["text"])
            mismatches.add (name);

        if (i < beforeList.size() && std::abs ((double) a["value"] - (double) beforeList[i]["value"]) > 1.0e-6)
            changedBySettings.add (name);
    }

    if (savedList.size() != restoredList.size())
        mismatches.add ("(parameter count)");

    auto toVar = [] (const juce::StringArray& names)
    {
        juce::Array<juce::var> list;

        for (const auto& name : names)
            list.add (name);

        return list;
    };

    auto object = makeResult (options.command);
    object->setProperty ("stateBytes", (int) state.getSize());
    object->setProperty ("saved", saved);
    object->setProperty ("secondBefore", before);
    object->setProperty ("restored", restored);
    object->setProperty ("changedBySettings", toVar (changedBySettings));
    object->setProperty ("mismatches", toVar (mismatches));
    object->setProperty ("matches", mismatches.isEmpty());
    object->setProperty ("chunk", decodeComponentState (state));
    object->setProperty ("chunkAfterRestore", decodeComponentState (stateAgain));
    result = juce::var (object.get());
    return 0;
}
} // namespace HostCommands
