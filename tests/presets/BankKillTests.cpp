// A bank write killed at any moment leaves the old or the new bank file whole:
// a child process rewrites a bank without end and is killed at many points
// of its writes; after each kill the bank reads back complete.
#include "support/ScratchFolder.h"

#include "presets/SharedBanks.h"

#include <gtest/gtest.h>

namespace
{
constexpr int presetCount = 400;

// Reads the child's output until it holds marker; false when the child ended.
bool readUntil (juce::ChildProcess& child, const juce::String& marker, juce::String& output)
{
    char buffer[256];
    while (! output.contains (marker))
    {
        const auto n = child.readProcessOutput (buffer, sizeof (buffer));
        if (n <= 0)
            return false;
        output += juce::String::fromUTF8 (buffer, n);
    }
    return true;
}

juce::StringArray childCommand (const juce::File& folder, const juce::StringArray& arguments)
{
    juce::StringArray command { QUILLMAR_BANK_WRITER_CHILD, folder.getFullPathName() };
    command.addArray (arguments);
    return command;
}
} // namespace

TEST (BankWriteKilled, LeavesTheOldOrTheNewBankWhole)
{
    ScratchFolder scratch;
    const auto folder = scratch.file ("user");
    {
        juce::ChildProcess prepare;
        ASSERT_TRUE (prepare.start (childCommand (folder, { "prepare", juce::String (presetCount) })));
        ASSERT_TRUE (prepare.waitForProcessToFinish (60000));
        ASSERT_EQ (prepare.getExitCode(), 0u) << prepare.readAllProcessOutput();
    }

    // Killed at the start of write n (n = 0 is the first), or at once after a
    // write is done: with writes of this size the kill lands at a different
    // point of the write each time.
    for (int round = 0; round < 30; ++round)
    {
        SCOPED_TRACE ("round " + juce::String (round));
        juce::ChildProcess child;
        ASSERT_TRUE (child.start (childCommand (folder, { "loop" })));
        juce::String output;
        const auto marker = (round % 2 == 0 ? "write " : "done ") + juce::String (round % 5);
        ASSERT_TRUE (readUntil (child, marker, output)) << output;
        ASSERT_TRUE (child.kill());
        ASSERT_TRUE (child.waitForProcessToFinish (60000));

        // What a new instance finds: the bank with every preset, all holding
        // the same threshold, from one write or the other.
        qel::SharedBanks store;
        store.initPresetLibrary ({}, folder, {}, "Other");
        ASSERT_EQ (store.banks.size(), 1);
        EXPECT_EQ (store.banks[0]->displayName, "Kill");
        ASSERT_EQ (store.getPresetCount (0), presetCount);

        juce::StringArray thresholds;
        for (int i = 0; i < presetCount; ++i)
        {
            const auto params = store.getPresetParams (0, i);
            ASSERT_TRUE (params.getDynamicObject() != nullptr) << "preset " << i;
            thresholds.addIfNotAlreadyThere (params["threshold"].toString());
            EXPECT_EQ (store.getPresetName (0, i), "P" + juce::String (i));
        }
        ASSERT_EQ (thresholds.size(), 1) << thresholds.joinIntoString (", ");
    }
}
