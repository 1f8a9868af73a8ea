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

bool runUnixShell (const juce::String& script, const juce::StringArray& arguments, juce::String& output, juce::String& error)
{
    const auto marker = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("quillmar-shell", ".out");
    const auto target = unixPathOf (marker);

    if (target.isEmpty())
    {
        error = "Wine gives no Unix path for \"" + marker.getFullPathName() + "\"";
        return false;
    }

    const juce::File part (marker.getFullPathName() + ".part"), log (marker.getFullPathName() + ".log"),
        failed (marker.getFullPathName() + ".failed");
    // The wrapper neither starts nor ends with a quote: ChildProcess quotes an
    // argument only at an end that does not already have one, and an argument
    // ending in a quote would swallow the ones after it.
    juce::StringArray command { "/bin/sh", "-c",
                                "out=$1; shift; if { " + script + "; } >\"$out.part\" 2>\"$out.log\" && mv \"$out.part\" \"$out\" && rm -f \"$out.log\"; then :; else : >\"$out.failed\"; fi",
                                "sh", target };
    command.addArray (arguments);
    juce::ChildProcess process;

    if (! process.start (command, 0))
    {
        error = "Cannot start /bin/sh through Wine";
        return false;
    }

    const auto deadline = juce::Time::getMillisecondCounter() + 30000u;

    while (! marker.existsAsFile() && ! failed.existsAsFile() && juce::Time::getMillisecondCounter() < deadline)
        juce::Thread::sleep (20);

    const auto ok = marker.existsAsFile();
    output = marker.loadFileAsString();

    if (! ok)
        error = "\"" + script + "\" failed: " + log.loadFileAsString().trim();

    for (const auto& f : { marker, part, log, failed })
        f.deleteFile();

    return ok;
}
#endif
