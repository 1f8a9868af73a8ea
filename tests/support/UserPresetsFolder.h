#pragma once

// The user presets folder of this test: natively the local application-data
// folder is pointed into a scratch folder (XDG_DATA_HOME, which the hosts a
// test starts inherit) for as long as this lives; under Wine it is the shell's
// folder inside the test prefix, which every test there shares.

#include "platform/Platform.h"
#include "support/ScratchFolder.h"

#include <cstdlib>

class UserPresetsFolder
{
public:
    UserPresetsFolder()
    {
#if ! JUCE_WINDOWS
        previous = juce::SystemStats::getEnvironmentVariable ("XDG_DATA_HOME", {});
        setenv ("XDG_DATA_HOME", scratch.get().getFullPathName().toRawUTF8(), 1);
#endif
        folder = qel::platform::getLocalAppDataFolder().getChildFile ("Tenvoksound/Quillmar/Presets");
    }

    ~UserPresetsFolder()
    {
#if ! JUCE_WINDOWS
        if (previous.isEmpty())
            unsetenv ("XDG_DATA_HOME");
        else
            setenv ("XDG_DATA_HOME", previous.toRawUTF8(), 1);
#endif
    }

    UserPresetsFolder (const UserPresetsFolder&) = delete;
    UserPresetsFolder& operator= (const UserPresetsFolder&) = delete;

    [[nodiscard]] juce::File file (const juce::String& name) const { return folder.getChildFile (name); }
    [[nodiscard]] const juce::File& get() const { return folder; }

private:
    ScratchFolder scratch;
    juce::String previous;
    juce::File folder;
};
