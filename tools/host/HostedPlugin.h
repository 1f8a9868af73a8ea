#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// One VST3 bundle opened through JUCE's VST3 hosting, and the instances made
// from it. Message thread only, like all of JUCE's VST3 hosting.
class HostedPlugin final
{
public:
    // The path JUCE's VST3 format takes for a bundle on this platform. On
    // Windows, JUCE 7.0.5 opens the module file itself, so a bundle folder
    // becomes Contents/x86_64-win/<name>.vst3 inside it; elsewhere the bundle
    // folder is what JUCE expects. A path that is already a module file, or
    // that does not exist, is returned unchanged.
    [[nodiscard]] static juce::File resolveModulePath (const juce::File& bundle);

    // Reads the plug-in's description from the bundle's factory. Returns false
    // with a message when the bundle is missing or holds no audio effect class.
    [[nodiscard]] bool open (const juce::File& bundle, juce::String& error);

    // A new, unprepared instance (stereo in, stereo out: the plug-in's default
    // layout). Returns nullptr with a message when the factory refuses.
    [[nodiscard]] std::unique_ptr<juce::AudioPluginInstance> createInstance (juce::String& error);

    [[nodiscard]] const juce::PluginDescription& getDescription() const noexcept { return description; }

private:
    juce::VST3PluginFormat format;
    juce::PluginDescription description;
};
