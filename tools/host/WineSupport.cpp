#include "tools/host/WineSupport.h"
#include "tools/host/WindowsApi.h"

#if JUCE_WINDOWS

namespace
{
// A Windows entry point looked up at run time, as the function type it has.
template <typename Function>
Function findExport (const wchar_t* module, const char* name)
{
    const auto handle = GetModuleHandleW (module);
    const auto address = handle != nullptr ? GetProcAddress (handle, name) : nullptr;
    return reinterpret_cast<Function> (reinterpret_cast<void (*)()> (address));
}
} // namespace

bool isRunningUnderWine()
{
    return findExport<const char* (*) ()> (L"ntdll.dll", "wine_get_version") != nullptr;
}

juce::String unixPathOf (const juce::File& file)
{
    using Convert = char* (*) (const wchar_t*);
    const auto convert = findExport<Convert> (L"kernel32.dll", "wine_get_unix_file_name");

    if (convert == nullptr)
        return {};

    auto* path = convert (file.getFullPathName().toWideCharPointer());

    if (path == nullptr)
        return {};

    const auto result = juce::String::fromUTF8 (path);
    HeapFree (GetProcessHeap(), 0, path);
    return result;
}
#endif
