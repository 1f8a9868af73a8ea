#pragma once

#include <juce_core/juce_core.h>

// The few operating-system calls the product makes. One source file per OS
// implements these (PlatformLinux.cpp, PlatformWindows.cpp); nothing else in the
// product asks the system for them. Every function may be called from any
// thread, and returns an empty juce::File or false when the system cannot say.
namespace qel::platform
{
// The plug-in module's own file: the shared object (Linux) or DLL (Windows)
// that holds this code, found from an address inside it, never the host's
// executable. Inside a bundle it lies in Quillmar.vst3/Contents/<arch>/.
[[nodiscard]] juce::File getModuleFile();

// The user's local application-data folder. Windows: the shell's
// CSIDL_LOCAL_APPDATA folder. Linux: $XDG_DATA_HOME when it is an absolute
// path, else ~/.local/share. Never created here.
[[nodiscard]] juce::File getLocalAppDataFolder();

// The user's documents folder. Windows: the shell's CSIDL_PERSONAL folder.
// Linux: JUCE's own lookup (~/Documents by default). Never created here.
[[nodiscard]] juce::File getDocumentsFolder();

// Replaces target by source in one step, so that there is no moment at which
// target is missing: rename(2) over the target on POSIX, MoveFileExW with
// MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH on Windows. Returns false
// and leaves both files as they were when the system refuses.
[[nodiscard]] bool replaceFileAtomically (const juce::File& source, const juce::File& target);

// Hands the framework the window-system events it has read but not yet seen,
// and says whether there were any; call it on the message thread, often, while
// windows are open. Only X11 needs it: there the framework waits for data on
// the connection, but a call that waits for an answer from the server (which
// the framework makes from timers too) reads the events that arrived meanwhile
// into the library's queue, where they would stay (a key's release, say)
// until the next event came. Elsewhere it does nothing.
bool dispatchStalledWindowEvents();
} // namespace qel::platform
