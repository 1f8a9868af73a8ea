#include "platform/Platform.h"

// The framework's X11 declarations (its window system and the library's
// functions, which it loads at run time) come with its header when asked for.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_events/native/juce_linux_EventLoopInternal.h>
#include <juce_gui_basics/juce_gui_basics.h>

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
bool dispatchStalledWindowEvents()
{
    auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
    auto* display = windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;
    if (display == nullptr)
        return false;

    auto* x11 = juce::X11Symbols::getInstance();
    int queued = 0;
    {
        juce::XWindowSystemUtilities::ScopedXLock lock;
        // Counts what is queued already, and reads nothing from the server.
        queued = x11->xEventsQueued (display, QueuedAlready);
    }

    if (queued == 0)
        return false;

    // The framework's own handler of the connection, as when data arrives on
    // it: it takes every queued event.
    juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd (x11->xConnectionNumber (display));
    return true;
}
} // namespace qel::platform
