#pragma once

#include <juce_core/juce_core.h>

// How a bank's name becomes the name of its file in the user presets folder.
//
// A bank file must always be a direct child of that folder, whatever the bank
// is called: names come from users and from imported files. The framework's
// getChildFile reads a name that starts with "~" as a path in some home folder
// on Linux and Mac, Windows opens the console or a port for "CON", "COM1", ...
// (with any extension), and no file system takes a name of a few hundred
// characters. The rules below keep every file name a plain child, and change
// nothing in the names that were safe before, so that existing bank files are
// still found by the name of their bank.
namespace qel
{
// The longest file name stem in UTF-8 bytes. With ".qel", the numbers of the
// numbered variants and the writer's ".tmp" sibling it stays inside the 255
// bytes of Linux file names and, below the user presets folder, inside the
// 260 characters of a Windows path.
inline constexpr int maxBankFileStemBytes = 150;

// A file name stem that the framework and every system take as one plain file
// name: a leading "~" becomes "_", a stem whose part before its first "." is a
// Windows device name (any case) gets a "_" in front, and a stem longer than
// maxBankFileStemBytes is cut there, never inside a character. Everything
// else is kept as it is.
[[nodiscard]] juce::String portableFileStem (const juce::String& stem);

// The stem of a bank's file: the ten characters that some system does not
// take in a file name (space / \ : * ? " < > |) become "_", then
// portableFileStem. Empty for an empty name.
[[nodiscard]] juce::String bankFileStemFor (const juce::String& name);

// folder / (stem + ".qel") for a stem from bankFileStemFor.
[[nodiscard]] juce::File bankFileIn (const juce::File& folder, const juce::String& stem);

// The first of folder / (stem + ".qel"), then the framework's numbered
// variants (stem + "2", stem + "3", ...; "_" before the number when the stem
// ends in a digit), that does not exist yet.
[[nodiscard]] juce::File nonexistentBankFileIn (const juce::File& folder, const juce::String& stem);
} // namespace qel
