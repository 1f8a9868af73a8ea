#include "platform/Platform.h"

#include <cstdio>
#include <dlfcn.h>

namespace qel::platform
{
juce::File getModuleFile()
{
    // dladdr on a function of ours names the shared object that holds it.
    Dl_info info {};
    if (dladdr (reinterpret_cast<const void*> (&getModuleFile), &info) == 0 || info.dli_fname == nullptr)
        return {};

    const juce::String path (juce::CharPointer_UTF8 (info.dli_fname));
    if (! juce::File::isAbsolutePath (path))
        return juce::File::getCurrentWorkingDirectory().getChildFile (path);
    return juce::File (path);
}

juce::File getLocalAppDataFolder()
{
    const auto xdg = juce::SystemStats::getEnvironmentVariable ("XDG_DATA_HOME", {});
    if (xdg.isNotEmpty() && juce::File::isAbsolutePath (xdg))
        return juce::File (xdg);

    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    if (home == juce::File())
        return {};
    return home.getChildFile (".local").getChildFile ("share");
}

juce::File getDocumentsFolder()
{
    return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
}

bool replaceFileAtomically (const juce::File& source, const juce::File& target)
{
    return std::rename (source.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) == 0;
}
} // namespace qel::platform
