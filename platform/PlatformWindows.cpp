#include "platform/Platform.h"

#include <windows.h>
#include <shlobj.h>

namespace qel::platform
{
namespace
{
juce::File shellFolder (int csidl)
{
    WCHAR path[MAX_PATH + 1] = {};
    // FALSE: the folder is never created here.
    if (! SHGetSpecialFolderPathW (nullptr, path, csidl, FALSE))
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

    WCHAR path[32768] = {};
    const auto length = GetModuleFileNameW (module, path, static_cast<DWORD> (std::size (path)));
    if (length == 0 || length >= std::size (path))
        return {};
    return juce::File (juce::String (path));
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
                        MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)
           != 0;
}
} // namespace qel::platform
