// A bank write killed at any moment leaves the old or the new bank file whole:
// a child process rewrites a bank without end and is killed at many points
// of its writes; after each kill the bank reads back complete. A write that
// finds the disk full leaves the bank file as it was.
#include "support/ScratchFolder.h"

#include "presets/SharedBanks.h"

#include <gtest/gtest.h>

#include <vector>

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

// A bank write into a file system with no room left reports the writer's
// error, leaves the bank file byte for byte as it was and no temporary file
// behind, and leaves the library in memory as a failed write does: the change
// is held, the entry names and the container still describe the old file.
// The full disk is a small tmpfs mounted in a private mount namespace
// (unshare), filled up before the child makes its change there.
struct FullDiskCase
{
    const char* operation;
    const char* tempName;
    std::vector<const char*> library; // the child's report after the error line
};

void PrintTo (const FullDiskCase& param, std::ostream* os)
{
    *os << param.operation;
}

std::string fullDiskCaseName (const ::testing::TestParamInfo<FullDiskCase>& param)
{
    return param.param.operation;
}

class BankWriteOnFullDisk : public ::testing::TestWithParam<FullDiskCase>
{
};

TEST_P (BankWriteOnFullDisk, ReportsTheErrorAndLeavesTheBankFileAsItWas)
{
    const auto& param = GetParam();
    ScratchFolder scratch;
    const auto mountPoint = scratch.file ("full");
    ASSERT_TRUE (mountPoint.createDirectory().wasOk());

    {
        juce::ChildProcess probe;
        ASSERT_TRUE (probe.start ({ "unshare", "-rm", "sh", "-c", "mount -t tmpfs -o size=64k tmpfs \"$1\"", "sh",
                                    mountPoint.getFullPathName() }));
        const auto output = probe.readAllProcessOutput();
        ASSERT_TRUE (probe.waitForProcessToFinish (60000));
        if (probe.getExitCode() != 0)
            GTEST_SKIP() << "cannot mount a tmpfs in a private mount namespace: " << output;
    }

    const auto user = scratch.file ("user");
    {
        juce::ChildProcess prepare;
        ASSERT_TRUE (prepare.start (childCommand (user, { "prepare", "3" })));
        ASSERT_TRUE (prepare.waitForProcessToFinish (60000));
        ASSERT_EQ (prepare.getExitCode(), 0u) << prepare.readAllProcessOutput();
    }
    const auto bankFile = user.getChildFile ("Kill.qel");
    juce::MemoryBlock before;
    ASSERT_TRUE (bankFile.loadFileAsData (before));

    // The bank goes in first, then a file takes every block that is left; the
    // child's write is the first to find the disk full. What is left in the
    // tmpfs is copied out before the namespace, and the mount, go away.
    const auto out = scratch.file ("out");
    ASSERT_TRUE (out.createDirectory().wasOk());
    const juce::String script = "set -e\n"
                                "export LC_ALL=C\n"
                                "full=\"$1\"; bank=\"$2\"; out=\"$3\"; shift 3\n"
                                "mount -t tmpfs -o size=64k tmpfs \"$full\"\n"
                                "cp \"$bank\" \"$full/\"\n"
                                "dd if=/dev/zero of=\"$full/fill\" bs=1k 2>/dev/null || true\n"
                                "\"$@\" > \"$out/report\"\n"
                                "ls -A \"$full\" > \"$out/listing\"\n"
                                "cp \"$full/Kill.qel\" \"$out/Kill.qel\"\n";
    juce::StringArray command { "unshare", "-rm", "sh", "-c", script, "sh", mountPoint.getFullPathName(),
                                bankFile.getFullPathName(), out.getFullPathName() };
    command.addArray (childCommand (mountPoint, { "fail", param.operation }));

    juce::ChildProcess run;
    ASSERT_TRUE (run.start (command));
    const auto output = run.readAllProcessOutput();
    ASSERT_TRUE (run.waitForProcessToFinish (60000));
    ASSERT_EQ (run.getExitCode(), 0u) << output;

    juce::StringArray expected { "result failed", "error Cannot write temp file: " + mountPoint.getChildFile (param.tempName).getFullPathName() };
    for (const auto* line : param.library)
        expected.add (line);
    EXPECT_EQ (juce::StringArray::fromLines (out.getChildFile ("report").loadFileAsString().trimEnd())
                   .joinIntoString ("\n"),
               expected.joinIntoString ("\n"));

    // Only the bank and the filler: no temporary file, no new bank file.
    EXPECT_EQ (out.getChildFile ("listing").loadFileAsString(), "Kill.qel\nfill\n");

    juce::MemoryBlock after;
    ASSERT_TRUE (out.getChildFile ("Kill.qel").loadFileAsData (after));
    EXPECT_TRUE (after == before) << "the bank file changed: " << before.getSize() << " bytes before, "
                                  << after.getSize() << " after";
}

INSTANTIATE_TEST_SUITE_P (
    Operations, BankWriteOnFullDisk,
    ::testing::Values (
        // A new preset: held in memory at the end, with no entry of its own
        // in the file; the others keep their entries and read as before.
        FullDiskCase { "add",
                       "Kill.tmp",
                       { "bank Kill Kill.qel", "preset P0 'preset_000' -1", "preset P1 'preset_001' -1",
                         "preset P2 'preset_002' -1", "preset Big '' -3", "reread -1", "reread -1", "reread -1",
                         "reread void" } },
        // An overwritten preset: the new values in memory, the old ones in
        // the file.
        FullDiskCase { "overwrite",
                       "Kill.tmp",
                       { "bank Kill Kill.qel", "preset P0 'preset_000' -1", "preset P1 'preset_001' -3",
                         "preset P2 'preset_002' -1", "reread -1", "reread -1", "reread -1" } },
        // A new bank: not added to the store, no file left for it.
        FullDiskCase { "create",
                       "Fresh.tmp",
                       { "bank Kill Kill.qel", "preset P0 'preset_000' unread", "preset P1 'preset_001' unread",
                         "preset P2 'preset_002' unread", "reread -1", "reread -1", "reread -1" } }),
    fullDiskCaseName);
