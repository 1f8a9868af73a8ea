// The shared bank store: its lifetime, the start-up scan with its signature
// policy, writability and the lookups.
#include "support/BankFixtures.h"

#include "presets/SharedBanks.h"

#include <juce_cryptography/juce_cryptography.h>

using namespace banktest;

namespace
{
// Built on first use and shared by the tests after that, so the key pair is made once per run. The
// library is given the public half of this pair.
const containertest::KeyPair& bankKeys()
{
    static const containertest::KeyPair keys (512, 7);
    return keys;
}

// A different pair, for banks whose signature is well formed but doesn't fit the key the library
// is given.
const containertest::KeyPair& otherKeys()
{
    static const containertest::KeyPair keys (512, 29);
    return keys;
}

// The container that spec describes, with a "__SIG__" entry over the decoded contents of its
// other entries, signed with keys.
juce::MemoryBlock signedBank (const BankSpec& spec, const containertest::KeyPair& keys)
{
    auto c = spec.container();
    juce::MemoryOutputStream content;
    content << bytesOf (spec.meta);
    for (const auto& e : spec.entries)
        content << bytesOf (e.second);
    const auto signature = containertest::signContent (content.getMemoryBlock(), keys);
    c.entries.push_back ({ "__SIG__", 0, 0, bytesOf (signature.toStdString()) });
    return c.build();
}

// Unlike a fixture that scans at once, this one starts with an empty store. Tests put their files
// in place first and then call init().
struct Library
{
    ScratchFolder scratch;
    qel::SharedBanks store;

    juce::File factory() const { return scratch.file ("factory"); }
    juce::File user() const { return scratch.file ("user"); }

    // Passes the public text of bankKeys(), so a bank signed with otherKeys() fails the signature
    // check.
    void init() { store.initPresetLibrary (factory(), user(), bankKeys().publicText(), "My Presets"); }

    // The names come in bank order, so a position in the result is the bank's index.
    juce::StringArray names() const
    {
        juce::StringArray result;
        for (const auto* b : store.banks)
            result.add (b->displayName);
        return result;
    }
};
} // namespace

TEST (SharedBanksLifetime, OneStoreWhileAnyoneHoldsIt)
{
    // A weak pointer watches the store without keeping it alive.
    std::weak_ptr<qel::SharedBanks> first;
    {
        const auto a = qel::getSharedBanks();
        const auto b = qel::getSharedBanks();
        EXPECT_EQ (a, b);
        EXPECT_FALSE (a->initialised);
        // Changes the store so that a leftover one could be told from a new one later.
        a->initialised = true;
        first = a;
    }

    // Both shares ended with the block. Expiry shows that getSharedBanks keeps no owning share of
    // its own.
    EXPECT_TRUE (first.expired());
    const auto fresh = qel::getSharedBanks();
    EXPECT_FALSE (fresh->initialised);
    EXPECT_TRUE (fresh->banks.isEmpty());
}

TEST (SharedBanksLifetime, ThreadsTakingSharesGetOneStore)
{
    constexpr int numThreads = 8;
    // Sized before the threads start, so each writes its own slot and the vector never reallocates
    // under them. The slots also keep the store alive until the comparison.
    std::vector<std::shared_ptr<qel::SharedBanks>> got (numThreads);
    std::vector<std::thread> threads;
    // The index is captured by value because the loop goes on changing it while the threads run.
    for (int i = 0; i < numThreads; ++i)
        threads.emplace_back ([&got, i]
                              { got[(size_t) i] = qel::getSharedBanks(); });
    // Joining comes first: reading the slots while threads still write them would be a data race.
    for (auto& t : threads)
        t.join();

    for (const auto& s : got)
        EXPECT_EQ (s, got.front());
}

TEST (PresetLibraryStart, FirstStartCreatesFolderAndMyPresets)
{
    Library lib;
    lib.init();

    EXPECT_TRUE (lib.user().isDirectory());
    // Stops the test here if the list is empty, before the first bank is dereferenced.
    ASSERT_EQ (lib.store.banks.size(), 1);
    const auto& bank = *lib.store.banks[0];
    EXPECT_EQ (bank.displayName, "My Presets");
    EXPECT_TRUE (bank.writable);
    EXPECT_TRUE (bank.presets.isEmpty());
    // The file name has an underscore for the space, while the display name keeps the space.
    EXPECT_EQ (bank.file, lib.user().getChildFile ("My_Presets.qel"));
    // An empty folder list is left out of the meta entry, whereas an empty preset list is written.
    EXPECT_EQ (entryText (bank.file, "__PRESET_META__"), R"({"display_name": "My Presets", "version": 1, "preset_names": []})");
    EXPECT_EQ (lib.store.bankPublicKey, bankKeys().publicText());
}

TEST (PresetLibraryStart, AWritableUserBankMeansNoDefaultBank)
{
    Library lib;
    // This bank can be written, so the user has somewhere to save and no default bank is made.
    simpleBank ("Mine", { "A" }).writeTo (lib.user().getChildFile ("Mine.qel"));
    lib.init();

    EXPECT_EQ (lib.names(), juce::StringArray ("Mine"));
    EXPECT_FALSE (lib.user().getChildFile ("My_Presets.qel").exists());
}

// A My_Presets.qel that cannot be read as a bank is not taken for an empty
// bank: it stays byte for byte through a first start and a save, and the bank
// made in its place lives in a file of its own, which later starts find.
TEST (PresetLibraryStart, UnreadableDefaultBankFileIsLeftAlone)
{
    // The preset entry is sound in each of these, which leaves the meta text as the reason the
    // bank can't be read.
    const auto withPreset = [] (std::string meta)
    {
        BankSpec spec;
        spec.meta = std::move (meta);
        spec.entries.emplace_back ("preset_000", presetText ("A", "-1"));
        return spec.container().build();
    };
    FixtureContainer noMeta;
    noMeta.entries.push_back ({ "preset_000", 5, 0, bytesOf (presetText ("A", "-1")) });

    // The cases fail at different stages. In the first, the byte E9 would open a three-byte UTF-8
    // sequence, but a quote follows, so the text is not valid UTF-8. The second is well-formed
    // JSON with 40 nested arrays.
    const std::pair<const char*, juce::MemoryBlock> cases[] {
        { "Latin-1 name", withPreset ("{\"display_name\":\"Caf\xe9\",\"version\":1,\"preset_names\":[\"A\"]}") },
        { "nested deeper than the reader goes", withPreset (R"({"display_name":"My Presets","preset_names":["A"],"x":)" + std::string (40, '[') + std::string (40, ']') + "}") },
        { "no meta entry", noMeta.build() },
        { "no container", bytesOf ("My own notes, not a bank") },
    };

    for (const auto& [what, bytes] : cases)
    {
        SCOPED_TRACE (what);
        // A new folder and store for each case, so that files from one can't affect the file names
        // or counts of the next.
        Library lib;
        const auto broken = lib.scratch.write ("user/My_Presets.qel", bytes);
        lib.init();

        ASSERT_EQ (lib.names(), juce::StringArray ("My Presets"));
        // The name My_Presets.qel is occupied, so the new bank gets a 2 before the extension; its
        // display name is unchanged.
        const auto fresh = lib.user().getChildFile ("My_Presets2.qel");
        EXPECT_EQ (lib.store.banks[0]->file, fresh);

        juce::StringPairArray values;
        values.set ("threshold", "-7");
        juce::String error;
        // Saving is the risky step: a bank still tied to the old path would overwrite the
        // unreadable file here.
        ASSERT_TRUE (lib.store.addPreset (0, "Saved", values, error)) << error;

        juce::MemoryBlock after;
        ASSERT_TRUE (broken.loadFileAsData (after));
        EXPECT_EQ (after, bytes);
        EXPECT_EQ (entryText (fresh, "__PRESET_META__"), R"({"display_name": "My Presets", "version": 1, "preset_names": ["Saved"]})");

        // The next start finds the new bank and makes no third file.
        qel::SharedBanks again;
        again.initPresetLibrary (lib.factory(), lib.user(), bankKeys().publicText(), "My Presets");
        ASSERT_EQ (again.banks.size(), 1);
        EXPECT_EQ (again.banks[0]->file, fresh);
        // The unreadable file and its replacement, and no more.
        EXPECT_EQ (lib.user().findChildFiles (juce::File::findFiles, false).size(), 2);
    }
}

// Editors put a UTF-8 byte-order mark before the text; the bank reads as if it
// were not there, and a save keeps its presets.
TEST (PresetLibraryStart, ByteOrderMarkBeforeTheJsonIsSkipped)
{
    Library lib;
    const std::string mark = "\xef\xbb\xbf";
    // The mark goes before the meta text and before the entry of "B", while "A" stays without one,
    // so both forms are read in the same bank.
    auto spec = simpleBank ("My Presets", { "A", "B" }, { "Dir" });
    spec.meta = mark + spec.meta;
    spec.entries[1].second = mark + spec.entries[1].second;
    spec.writeTo (lib.user().getChildFile ("My_Presets.qel"));
    lib.init();

    ASSERT_EQ (lib.names(), juce::StringArray ("My Presets"));
    EXPECT_EQ (lib.store.getBankFolders (0), juce::StringArray ("Dir"));
    // simpleBank numbers the thresholds downwards from -1, so "A" has -1 and "B" has -2.
    EXPECT_EQ (lib.store.getPresetParams (0, 0)["threshold"].toString(), "-1");
    EXPECT_EQ (lib.store.getPresetParams (0, 1)["threshold"].toString(), "-2");

    juce::String error;
    ASSERT_TRUE (lib.store.addPreset (0, "Saved", {}, error)) << error;
    const auto file = lib.user().getChildFile ("My_Presets.qel");
    // Had the mark made the bank unreadable, a My_Presets2.qel would stand here as well.
    EXPECT_EQ (lib.user().findChildFiles (juce::File::findFiles, false), juce::Array<juce::File> { file });
    EXPECT_EQ (entryText (file, "__PRESET_META__"),
               R"({"display_name": "My Presets", "version": 1, "preset_names": ["A", "B", "Saved"], "folder_names": ["Dir"]})");
    // The params of "B" were read past the mark and survive the save that adding another preset
    // caused.
    EXPECT_EQ (entryText (file, "preset_001"), R"({"name": "B", "params": {"threshold": "-2"}})");
}

// In the factory folder a missing signature is accepted but a wrong one excludes the bank. In the
// user folder a wrong signature does not keep a bank out.
TEST (BankScan, SignaturePolicyOfTheTwoFolders)
{
    Library lib;
    const auto spec = [] (const char* name)
    { return simpleBank (name, { "P" }); };

    spec ("Unsigned Factory").writeTo (lib.factory().getChildFile ("a.qel"));
    lib.scratch.write ("factory/b.qel", signedBank (spec ("Signed Factory"), bankKeys()));
    lib.scratch.write ("factory/c.qel", signedBank (spec ("Badly Signed Factory"), otherKeys()));
    lib.scratch.write ("user/d.qel", signedBank (spec ("Badly Signed User"), otherKeys()));
    lib.init();

    // c.qel is dropped, so the user bank gets index 2, not 3. The factory banks follow their file
    // names, a.qel before b.qel, not their display names.
    EXPECT_EQ (lib.names(), juce::StringArray ("Unsigned Factory", "Signed Factory", "Badly Signed User"));
    EXPECT_FALSE (lib.store.banks[0]->writable);
    // A fitting signature doesn't make a factory bank writable; the folder decides.
    EXPECT_FALSE (lib.store.banks[1]->writable);
    EXPECT_TRUE (lib.store.banks[2]->writable);

    juce::String error;
    EXPECT_FALSE (lib.store.checkBankWritable (0, error));
    EXPECT_EQ (error, "Bank \"Unsigned Factory\" is read-only.");
    EXPECT_FALSE (lib.store.checkBankWritable (3, error));
    EXPECT_EQ (error, "Bank index out of range.");
    EXPECT_FALSE (lib.store.checkBankWritable (-1, error));
    EXPECT_EQ (error, "Bank index out of range.");
    // The failed checks above left a message in the string, so it is reset to show that success
    // writes nothing.
    error = "untouched";
    EXPECT_TRUE (lib.store.checkBankWritable (2, error));
    EXPECT_EQ (error, "untouched");
}

TEST (BankScan, FilesThatAreNoBankAreLeftOut)
{
    Library lib;
    struct Case
    {
        const char* file;
        std::string meta;
    };
    // The meta entry has to be a JSON object. Valid JSON of another kind, such as an array or a
    // string, is refused just like text that is cut off.
    const Case cases[] {
        { "no-meta.qel", "" },
        { "array-meta.qel", "[1,2,3]" },
        { "bad-json.qel", "{\"display_name\":" },
        { "string-meta.qel", "\"text\"" },
    };
    for (const auto& c : cases)
    {
        // Each file gets a sound preset entry, so the meta text alone explains why the bank is
        // left out.
        BankSpec spec;
        spec.meta = c.meta;
        spec.entries.emplace_back ("preset_000", presetText ("A", "-1"));
        spec.writeTo (lib.user().getChildFile (c.file));
    }
    // An empty meta entry, an empty file and a file that is no container.
    FixtureContainer emptyMeta;
    emptyMeta.entries.push_back ({ "__PRESET_META__", 2, 0, {} });
    lib.scratch.write ("user/empty-meta.qel", emptyMeta.build());
    lib.scratch.write ("user/empty.qel", {});
    lib.scratch.write ("user/text.qel", bytesOf ("not a container"));
    // Only "*.qel" files in the folder itself count.
    simpleBank ("Other Extension", {}).writeTo (lib.user().getChildFile ("bank.txt"));
    simpleBank ("Nested", {}).writeTo (lib.user().getChildFile ("sub/nested.qel"));
    // The one real bank proves that the scan got past the bad files. Being writable, it also keeps
    // the default bank from being added to the list.
    simpleBank ("Real", {}).writeTo (lib.user().getChildFile ("real.qel"));

    lib.init();
    EXPECT_EQ (lib.names(), juce::StringArray ("Real"));
}

TEST (BankScan, OrderAndNames)
{
    Library lib;
    // An empty display name falls back to the file name without its extension, giving "Zeta".
    simpleBank ("", {}).writeTo (lib.user().getChildFile ("Zeta.qel"));
    simpleBank ("Bank", {}).writeTo (lib.user().getChildFile ("Bank.qel"));
    // A missing display name is treated the same way and gives "alpha".
    BankSpec noName;
    noName.meta = R"({"preset_names": []})";
    noName.writeTo (lib.user().getChildFile ("alpha.qel"));
    // A number is taken as its text, "12", and does not fall back to the file name "f".
    BankSpec numberName;
    numberName.meta = R"({"display_name": 12, "preset_names": []})";
    numberName.writeTo (lib.factory().getChildFile ("f.qel"));
    lib.init();

    // The factory bank comes first. The user banks are sorted without regard to case; plain byte
    // order would put "Bank" and "Zeta" before "alpha".
    EXPECT_EQ (lib.names(), juce::StringArray ("12", "alpha", "Bank", "Zeta"));
}

TEST (BankScan, MissingFactoryFolderAddsNothing)
{
    Library lib;
    simpleBank ("Mine", {}).writeTo (lib.user().getChildFile ("Mine.qel"));
    // A factory folder that doesn't exist is no error: the user folder is still scanned.
    lib.store.initPresetLibrary (lib.scratch.file ("nowhere"), lib.user(), {}, "My Presets");
    EXPECT_EQ (lib.names(), juce::StringArray ("Mine"));

    // A rescan forgets every bank and finds the files again: a name changed
    // only in memory is gone. (Comparing the banks' addresses would not tell:
    // a new bank may be made where the forgotten one lay.)
    simpleBank ("Later", {}).writeTo (lib.user().getChildFile ("Later.qel"));
    lib.store.banks[0]->displayName = "Renamed in memory only";
    lib.store.rescanBanks (lib.factory(), lib.user());
    // "Later" sorts before "Mine", so the bank that had index 0 now has index 1. Indices must not
    // be kept across a rescan.
    EXPECT_EQ (lib.names(), juce::StringArray ("Later", "Mine"));
}

#if JUCE_LINUX || JUCE_MAC
TEST (BankScan, ReadOnlyUserFileIsListedButNotWritable)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "root may write to any file";

    Library lib;
    const auto file = simpleBank ("Locked", {}).writeTo (lib.user().getChildFile ("Locked.qel"));
    ASSERT_TRUE (file.setReadOnly (true));
    lib.init();

    // A locked bank does not count as a place to save, so the default bank is made beside it: two
    // banks in all.
    ASSERT_EQ (lib.names().size(), 2);
    EXPECT_EQ (lib.names()[0], "Locked");
    EXPECT_FALSE (lib.store.banks[0]->writable);
    juce::String error;
    EXPECT_FALSE (lib.store.checkBankWritable (0, error));
    EXPECT_EQ (error, "Bank \"Locked\" is read-only.");
    EXPECT_EQ (lib.names()[1], "My Presets");
}
#endif

TEST (BankLookups, FindPresetByNamesSearchesEveryBankOfTheName)
{
    Library lib;
    // Two files may share a display name. File order makes a.qel bank 0 and b.qel bank 1.
    simpleBank ("Twin", { "Only First", "Both" }).writeTo (lib.user().getChildFile ("a.qel"));
    simpleBank ("Twin", { "Both", "Only Second", "Only Second" }).writeTo (lib.user().getChildFile ("b.qel"));
    lib.init();

    // Turns the result into a pair, so that bank and preset index are compared together.
    const auto find = [&] (const char* bank, const char* preset)
    {
        const auto found = lib.store.findPresetByNames (bank, preset);
        return std::make_pair (found.bank, found.preset);
    };
    // The search goes through the banks in order and takes the first match. "Both" is in each bank
    // and is found in bank 0; "Only Second" is missing there, so the search goes on to bank 1 and
    // stops at index 1, not 2. Case matters, and no match gives -1 for both.
    EXPECT_EQ (find ("Twin", "Only First"), std::make_pair (0, 0));
    EXPECT_EQ (find ("Twin", "Both"), std::make_pair (0, 1));
    EXPECT_EQ (find ("Twin", "Only Second"), std::make_pair (1, 1));
    EXPECT_EQ (find ("twin", "Both"), std::make_pair (-1, -1));
    EXPECT_EQ (find ("Twin", "both"), std::make_pair (-1, -1));
    EXPECT_EQ (find ("", ""), std::make_pair (-1, -1));

    EXPECT_EQ (lib.store.findPreset (1, "Only Second"), 1);
    // The lookups by index tolerate a bad one: -1, an empty name, a count of 0 or false comes
    // back, so callers need no range check first.
    EXPECT_EQ (lib.store.findPreset (2, "Both"), -1);
    EXPECT_EQ (lib.store.getPresetName (1, 2), "Only Second");
    EXPECT_EQ (lib.store.getPresetName (1, 3), "");
    EXPECT_EQ (lib.store.getPresetCount (1), 3);
    EXPECT_EQ (lib.store.getPresetCount (-1), 0);
    EXPECT_TRUE (lib.store.isBankWritable (0));
    EXPECT_FALSE (lib.store.isBankWritable (5));
    EXPECT_EQ (lib.store.getBankName (1), "Twin");
    EXPECT_EQ (lib.store.getBankName (2), "");
}
