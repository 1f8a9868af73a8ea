#pragma once

#include <gtest/gtest.h>

#include <juce_core/juce_core.h>

// A fresh, empty folder under the system's temporary folder, removed with
// everything in it when the test ends. CTest runs test cases in parallel
// processes, so the name is unique across processes, not only within one.
class ScratchFolder
{
public:
    ScratchFolder()
        : folder (juce::File::getSpecialLocation (juce::File::tempDirectory)
                      .getChildFile ("quillmar-test-" + juce::Uuid().toString()))
    {
        EXPECT_TRUE (folder.createDirectory().wasOk()) << folder.getFullPathName();
    }

    ~ScratchFolder() { folder.deleteRecursively(); }

    ScratchFolder (const ScratchFolder&) = delete;
    ScratchFolder& operator= (const ScratchFolder&) = delete;

    [[nodiscard]] juce::File file (const juce::String& name) const { return folder.getChildFile (name); }
    [[nodiscard]] const juce::File& get() const { return folder; }

    // Writes bytes to a file in the folder (name may hold sub-folders, which
    // are made), replacing it. Not File::replaceWithData, which deletes the
    // file for empty data.
    juce::File write (const juce::String& name, const juce::MemoryBlock& bytes) const
    {
        auto f = file (name);
        EXPECT_TRUE (f.getParentDirectory().createDirectory().wasOk()) << f.getFullPathName();
        f.deleteFile();
        juce::FileOutputStream out (f);
        EXPECT_TRUE (out.openedOk()) << f.getFullPathName();
        EXPECT_TRUE (bytes.isEmpty() || out.write (bytes.getData(), bytes.getSize()));
        return f;
    }

private:
    juce::File folder;
};
