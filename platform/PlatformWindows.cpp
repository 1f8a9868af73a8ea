#include "platform/Platform.h"

#include <windows.h>
#include <shlobj.h>

namespace qel::platform
{
namespace
{
// A shell folder by its CSIDL, or an empty File when the shell cannot say.
juce::File shellFolder (int csidl)
{
    WCHAR path[MAX_PATH + 1] = {};
    // FALSE: the folder is never created here.
    if (! SHGetSpecialFolderPathW (nullptr, path, csidl, FALSE) || path[0] == 0)
        return {};
    return juce::File (juce::String (path));
}
} // namespace

juce::File getModuleFile()
{
    // The module that holds this function's code, not the host's executable.
    HMODULE module = nullptr;
    if (! GetModuleHandleExW (GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                              reinterpret_cast<LPCWSTR> (&getModuleFile),
                              &module))
        return {};

    // Long enough for any path Windows can give (32767 characters); on the heap,
    // since this may run on a thread with a small stack. A result that fills the
    // buffer was cut short and names no file.
    constexpr DWORD capacity = 32768;
    juce::HeapBlock<WCHAR> path (capacity, true);
    const auto length = GetModuleFileNameW (module, path.get(), capacity);
    if (length == 0 || length >= capacity)
        return {};
    return juce::File (juce::String (path.get()));
}

juce::File getLocalAppDataFolder()
{
    return shellFolder (CSIDL_LOCAL_APPDATA);
}

juce::File getDocumentsFolder()
{
    return shellFolder (CSIDL_PERSONAL);
}

bool replaceFileAtomically (const juce::File& source, const juce::File& target)
{
    return MoveFileExW (source.getFullPathName().toWideCharPointer(),
                        target.getFullPathName().toWideCharPointer(),
                        MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

bool dispatchStalledWindowEvents()
{
    return false;
}
} // namespace qel::platform
