/*
 * Picks the first audio effect in a VST3 bundle and makes instances of it. open has to succeed
 * first, because it stores the description from which createInstance builds. Failures come back as
 * false or nullptr with a message in error.
 */
#include "tools/host/HostedPlugin.h"

juce::File HostedPlugin::resolveModulePath (const juce::File& bundle)
{
#if JUCE_WINDOWS
    if (bundle.isDirectory())
    {
        auto module = bundle.getChildFile ("Contents")
                          .getChildFile ("x86_64-win")
                          .getChildFile (bundle.getFileName());

        // Without such a file the bundle path goes on unchanged, and the checks in open decide
        // about it.
        if (module.existsAsFile())
            return module;
    }
#endif
    return bundle;
}

bool HostedPlugin::open (const juce::File& bundle, juce::String& error)
{
    if (! bundle.exists())
    {
        error = "The plug-in bundle \"" + bundle.getFullPathName() + "\" does not exist";
        return false;
    }

    const auto modulePath = resolveModulePath (bundle).getFullPathName();

    if (! format.fileMightContainThisPluginType (modulePath))
    {
        error = "\"" + modulePath + "\" is not a VST3 module";
        return false;
    }

    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, modulePath);

    for (auto* candidate : found)
    {
        if (! candidate->isInstrument)
        {
            // Copied, because found deletes its descriptions when the function returns.
            description = *candidate;
            return true;
        }
    }

    error = found.isEmpty() ? "The VST3 module \"" + modulePath + "\" lists no plug-in classes"
                            : "The VST3 module \"" + modulePath + "\" holds no audio effect";
    return false;
}

std::unique_ptr<juce::AudioPluginInstance> HostedPlugin::createInstance (juce::String& error)
{
    // The rate and block size given here are provisional: each command
    // prepares the instance with its own before processing.
    auto instance = format.createInstanceFromDescription (description, 44100.0, 512, error);

    // Makes sure that a null instance comes with a message, even when the format gave none.
    if (instance == nullptr && error.isEmpty())
        error = "The plug-in \"" + description.name + "\" could not be created";

    return instance;
}
