// Operations on whole banks: create, import, export, delete, rename, unique names.
#include "support/BankFixtures.h"

#include "presets/SharedBanks.h"

using namespace banktest;

namespace
{
// A store on folders of its own for one test. scratch is declared before store, so the folder
// exists before the store scans it and outlives the store on the way out.
struct Library
{
    ScratchFolder scratch;
    qel::SharedBanks store;

    // The scan runs before a test has written a bank file, so the store starts empty. A file
    // written later stays unknown to the store until rescan(), or until createUserBank comes upon
    // it by file name. The scan also tells the store its user folder, which importBank relies on,
    // as it takes no destination.
    Library() { store.rescanBanks (factory(), user()); }

    juce::File factory() const { return scratch.file ("factory"); }
    juce::File user() const { return scratch.file ("user"); }

    // After a scan the factory banks come first and the user banks follow in file name order. The
    // bank indices written out in the tests below count on that order.
    void rescan() { store.rescanBanks (factory(), user()); }

    // The names are in store order, so comparing the whole list checks the order too and shows up
    // a bank that should not be there.
    juce::StringArray names() const
    {
        juce::StringArray result;
        for (const auto* b : store.banks)
            result.add (b->displayName);
        return result;
    }

    // bank must be a valid index, as the entry is dereferenced without a check.
    juce::StringArray presetNames (int bank) const
    {
        juce::StringArray result;
        for (const auto& p : store.banks[bank]->presets)
            result.add (p.name);
        return result;
    }

    // For calls that are meant to succeed. The marker text in error has to survive, which shows
    // that success does not write to error. Calls that should fail go to the store directly and
    // look at the message.
    int create (const juce::String& name)
    {
        juce::String error = "untouched";
        const auto index = store.createUserBank (name, user(), error);
        EXPECT_EQ (error, "untouched");
        return index;
    }
};
} // namespace

TEST (CreateUserBank, FileNamesAndDisplayNames)
{
    struct Case
    {
        const char* name;
        const char* file;
        const char* displayName;
    };
    const Case cases[] {
        { "Drums", "Drums.qel", "Drums" },
        { "My/Presets", "My_Presets.qel", "My/Presets" },
        { " a\\b:c*d?e\"f<g>h|i ", "_a_b_c_d_e_f_g_h_i_.qel", " a\\b:c*d?e\"f<g>h|i " },
        { "", "UserBank.qel", "UserBank" },
        { "Caf\xc3\xa9.x", "Caf\xc3\xa9.x.qel", "Caf\xc3\xa9.x" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // A new library for each case, so the bank is at index 0 every time and no earlier file
        // can affect the name.
        Library lib;
        const auto name = juce::String::fromUTF8 (c.name);
        EXPECT_EQ (lib.create (name), 0);
        const auto file = lib.user().getChildFile (juce::String::fromUTF8 (c.file));
        EXPECT_EQ (lib.store.banks[0]->file, file);
        EXPECT_TRUE (file.existsAsFile());
        EXPECT_EQ (lib.store.banks[0]->displayName, juce::String::fromUTF8 (c.displayName));
        EXPECT_TRUE (lib.store.banks[0]->writable);
        EXPECT_EQ (entryNames (file), juce::StringArray ("__PRESET_META__"));
        // The requested name goes through the JSON writer here as well, so that its quotes,
        // backslashes and accented letters are escaped. For the empty name this means the file
        // holds "" although the bank is shown as "UserBank".
        EXPECT_EQ (entryText (file, "__PRESET_META__"),
                   "{\"display_name\": " + juce::JSON::toString (name) + ", \"version\": 1, \"preset_names\": []}");
    }
}

TEST (CreateUserBank, SameFileGivesTheSameBank)
{
    // "a b" and "a_b" both lead to a_b.qel. The second call therefore returns the bank that
    // already holds that file, and the bank keeps the name it was first given.
    Library lib;
    EXPECT_EQ (lib.create ("a b"), 0);
    EXPECT_EQ (lib.create ("a_b"), 0);
    EXPECT_EQ (lib.create ("a b"), 0);
    EXPECT_EQ (lib.names(), juce::StringArray ("a b"));
}

TEST (CreateUserBank, ExistingFileIsAdoptedWithItsOwnName)
{
    Library lib;
    // Written after the library's scan, so the store first meets this file inside createUserBank.
    // The bank then goes by the name stored in the file, not by the requested "Mine", and adopting
    // it must not rewrite the file.
    simpleBank ("Stored Name", { "A" }).writeTo (lib.user().getChildFile ("Mine.qel"));
    const auto before = lib.user().getChildFile ("Mine.qel").loadFileAsString();

    EXPECT_EQ (lib.create ("Mine"), 0);
    EXPECT_EQ (lib.names(), juce::StringArray ("Stored Name"));
    EXPECT_EQ (lib.presetNames (0), juce::StringArray ("A"));
    EXPECT_EQ (lib.user().getChildFile ("Mine.qel").loadFileAsString(), before);
}

TEST (CreateUserBank, TakenNameGetsANumberAndIsWrittenBack)
{
    Library lib;
    simpleBank ("My Presets", { "Factory" }).writeTo (lib.factory().getChildFile ("f.qel"));
    // This lies outside both scanned folders, so the rescan does not list it and its name is not
    // yet taken when the first bank is created. It is copied into the user folder further down.
    simpleBank ("My Presets", { "A" }).writeTo (lib.scratch.file ("elsewhere/My_Presets.qel"));
    lib.rescan();

    // A new file, named after the requested name, shown with the next number.
    EXPECT_EQ (lib.create ("My Presets"), 1);
    EXPECT_EQ (lib.names(), juce::StringArray ("My Presets", "My Presets 2"));
    const auto file = lib.user().getChildFile ("My_Presets.qel");
    EXPECT_EQ (entryText (file, "__PRESET_META__"), R"({"display_name": "My Presets 2", "version": 1, "preset_names": []})");

    // An adopted file whose stored name is taken: numbered and rewritten once.
    ASSERT_TRUE (lib.scratch.file ("elsewhere/My_Presets.qel").copyFileTo (lib.user().getChildFile ("Other.qel")));
    // "Other" only selects the file. The name stored in it is "My Presets", which the factory bank
    // holds, and "My Presets 2" went to the bank created above, so the adopted bank becomes number
    // 3.
    EXPECT_EQ (lib.create ("Other"), 2);
    EXPECT_EQ (lib.store.banks[2]->displayName, "My Presets 3");
    EXPECT_EQ (entryText (lib.user().getChildFile ("Other.qel"), "__PRESET_META__"),
               R"({"display_name": "My Presets 3", "version": 1, "preset_names": ["A"]})");
    // The rewrite for the new display name has to carry the preset over unchanged.
    EXPECT_EQ (entryText (lib.user().getChildFile ("Other.qel"), "preset_000"), R"({"name": "A", "params": {"threshold": "-1"}})");
}

TEST (CreateUserBank, Failures)
{
    Library lib;
    // The user folder's place is taken by a file.
    lib.scratch.write ("blocked", bytesOf ("x"));
    juce::String error;
    EXPECT_EQ (lib.store.createUserBank ("A", lib.scratch.file ("blocked"), error), -1);
    EXPECT_EQ (error, "Cannot create user presets folder: " + lib.scratch.file ("blocked").getFullPathName());

    // The writer cannot make its temporary file.
    ASSERT_TRUE (lib.user().getChildFile ("New.tmp").createDirectory().wasOk());
    // A folder stands where the temporary file New.tmp should go, so opening it for writing fails.
    // The bank must then not be added to the store either.
    EXPECT_EQ (lib.store.createUserBank ("New", lib.user(), error), -1);
    EXPECT_EQ (error, "Cannot open for writing: " + lib.user().getChildFile ("New.tmp").getFullPathName());
    EXPECT_TRUE (lib.store.banks.isEmpty());
}

// A file of the bank's name that cannot be read as a bank is never adopted
// as an empty bank (its next save would replace it): it stays as it is, and
// the new bank takes the next free numbered name.
TEST (CreateUserBank, UnreadableFileOfThatNameIsLeftAlone)
{
    // The cases fail at three different stages: the bytes are no container, the container lacks
    // the meta entry, or the meta entry parses as JSON but is an array instead of an object.
    FixtureContainer noMeta;
    noMeta.entries.push_back ({ "other", 0, 0, bytesOf ("x") });
    FixtureContainer arrayMeta;
    arrayMeta.entries.push_back ({ "__PRESET_META__", 2, 0, bytesOf ("[1]") });

    const std::pair<const char*, juce::MemoryBlock> cases[] {
        { "no container", bytesOf ("garbage!") },
        { "no meta entry", noMeta.build() },
        { "meta not an object", arrayMeta.build() },
    };

    for (const auto& [what, bytes] : cases)
    {
        SCOPED_TRACE (what);
        Library lib;
        const auto broken = lib.scratch.write ("user/Bank_7.qel", bytes);
        // The numbered variant that is taken already is passed over too.
        simpleBank ("Elsewhere", {}).writeTo (lib.scratch.file ("user/Bank_7_2.qel"));

        // Bank_7.qel is unreadable and Bank_7_2.qel exists, so the file becomes Bank_7_3.qel. Only
        // the file name is numbered: no bank in the store is called "Bank 7", so the display name
        // stays plain.
        EXPECT_EQ (lib.create ("Bank 7"), 0);
        EXPECT_EQ (lib.names(), juce::StringArray ("Bank 7"));
        EXPECT_EQ (lib.store.banks[0]->file, lib.user().getChildFile ("Bank_7_3.qel"));

        juce::String error;
        // Adding a preset makes the bank save itself, which is the moment a wrongly adopted file
        // would be overwritten. The old file is compared byte for byte only after that.
        ASSERT_TRUE (lib.store.addPreset (0, "P", {}, error)) << error;
        juce::MemoryBlock after;
        ASSERT_TRUE (broken.loadFileAsData (after));
        EXPECT_EQ (after, bytes);
        EXPECT_EQ (entryText (lib.store.banks[0]->file, "__PRESET_META__"),
                   R"({"display_name": "Bank 7", "version": 1, "preset_names": ["P"]})");
    }
}

// Whatever a bank is called, its file is a plain child of the user folder:
// the framework reads a leading "~" as a home folder, Windows opens devices
// for "CON" and its kin, and file systems refuse names of hundreds of bytes.
// Nothing lands in the working folder.
TEST (BankFileNames, AlwaysAChildOfTheUserFolder)
{
    const auto repeated = [] (const char* utf8, int times)
    { return juce::String::repeatedString (juce::String::fromUTF8 (utf8), times); };

    // A leading "~" becomes an underscore, but a trailing one stays. Device names get an
    // underscore in front whatever their case, even with a dot and more text after them; CONSOLE
    // and COM10 are not device names. The name is cut to 150 bytes of UTF-8 before ".qel" and
    // never inside a character: 300 two-byte letters leave 75, and after 149 x a two-byte letter
    // would make 151 bytes, so it is dropped whole.
    const std::pair<juce::String, juce::String> cases[] {
        { "~Drums", "_Drums.qel" },
        { "~", "_.qel" },
        { "~/x", "__x.qel" },
        { "..", "...qel" },
        { ".", "..qel" },
        { "CON", "_CON.qel" },
        { "con.mix", "_con.mix.qel" },
        { "Lpt9", "_Lpt9.qel" },
        { "CONSOLE", "CONSOLE.qel" },
        { "COM10", "COM10.qel" },
        { "Drums~", "Drums~.qel" },
        { repeated ("x", 300), repeated ("x", 150) + ".qel" },
        { repeated ("\xc3\xa9", 300), repeated ("\xc3\xa9", 75) + ".qel" },
        { repeated ("x", 149) + juce::String::fromUTF8 ("\xc3\xa9"), repeated ("x", 149) + ".qel" },
    };

    ScratchFolder workingFolder;
    const auto previousWorkingFolder = juce::File::getCurrentWorkingDirectory();
    // The working folder is now an empty one, so a file written through a relative path would turn
    // up in it. The last check of this test looks for that, subfolders included.
    ASSERT_TRUE (workingFolder.get().setAsCurrentWorkingDirectory());

    for (const auto& [name, fileName] : cases)
    {
        SCOPED_TRACE (name.substring (0, 20));

        // Created by name.
        {
            Library lib;
            EXPECT_EQ (lib.create (name), 0);
            const auto file = lib.store.banks[0]->file;
            EXPECT_EQ (file.getParentDirectory(), lib.user());
            EXPECT_EQ (file.getFileName(), fileName);
            EXPECT_TRUE (file.existsAsFile());

            // Found again by its name, and by the next start.
            EXPECT_EQ (lib.create (name), 0);
            lib.rescan();
            EXPECT_EQ (lib.names(), juce::StringArray (name));
        }

        // Imported from a bank of that display name.
        {
            Library lib;
            const auto source = simpleBank (name.toStdString(), { "A" }).writeTo (lib.scratch.file ("in/source.qel"));
            juce::String error;
            ASSERT_EQ (lib.store.importBank (source, error), 0) << error;
            const auto file = lib.store.banks[0]->file;
            EXPECT_EQ (file.getParentDirectory(), lib.user());
            EXPECT_EQ (file.getFileName(), fileName);
            EXPECT_EQ (lib.store.banks[0]->displayName, name);
        }
    }

    EXPECT_TRUE (previousWorkingFolder.setAsCurrentWorkingDirectory());
    EXPECT_TRUE (workingFolder.get().findChildFiles (juce::File::findFilesAndDirectories, true).isEmpty());
}

TEST (ImportBank, CopiesIntoTheUserFolderUnderAUniqueName)
{
    Library lib;
    EXPECT_EQ (lib.create ("My Presets"), 0);
    const containertest::KeyPair keys (512, 3);
    // The store needs the matching public key to read the enciphered preset of the source.
    lib.store.bankPublicKey = keys.publicText();

    // The source: an enciphered preset, a folder list and a foreign entry.
    auto spec = simpleBank ("My Presets", { "Dir/A", "B" }, { "Dir", "Empty" });
    spec.entries.emplace_back ("unrelated", "whatever");
    auto c = spec.container();
    // The container has the meta entry in front, so its entry 1 is the first preset, which is
    // entry 0 in spec. Its text is compressed first and enciphered afterwards, and flags 3 marks
    // both; the imported copy below has flags 1, compressed only.
    c.entries[1].flags = 3;
    c.entries[1].payload = containertest::encipher (containertest::gzipOf (bytesOf (spec.entries[0].second)),
                                                    containertest::numberOfBytes (32, 9), keys);
    const auto source = lib.scratch.write ("in/Source.qel", c.build());

    juce::String error = "untouched";
    EXPECT_EQ (lib.store.importBank (source, error), 1);
    EXPECT_EQ (error, "untouched");
    const auto& bank = *lib.store.banks[1];
    EXPECT_EQ (bank.displayName, "My Presets 2");
    // The file is named after the display name that has already been numbered, hence the
    // underscore before the 2.
    EXPECT_EQ (bank.file, lib.user().getChildFile ("My_Presets_2.qel"));
    EXPECT_TRUE (bank.writable);
    // The entry "unrelated" is not carried over. The folder list is, including "Empty", which
    // holds no preset.
    EXPECT_EQ (entryNames (bank.file), juce::StringArray ("__PRESET_META__", "preset_000", "preset_001"));
    EXPECT_EQ (entryText (bank.file, "__PRESET_META__"),
               R"({"display_name": "My Presets 2", "version": 1, "preset_names": ["Dir/A", "B"], "folder_names": ["Dir", "Empty"]})");

    // Written back as plain compressed entries, the objects as they were.
    ResourceFile written;
    ASSERT_TRUE (written.open (bank.file, error));
    EXPECT_EQ (written.entries[1].flags, 1u);
    EXPECT_EQ (entryText (bank.file, "preset_000"), R"({"name": "Dir/A", "params": {"threshold": "-1"}})");

    // A second import of the same display name takes the next number; a file
    // of the plain name that is already there makes the name numbered.
    simpleBank ("X", {}).writeTo (lib.user().getChildFile ("Solo.qel"));
    const auto solo = simpleBank ("Solo", {}).writeTo (lib.scratch.file ("in/Solo.qel"));
    EXPECT_EQ (lib.store.importBank (solo, error), 2);
    EXPECT_EQ (lib.store.banks[2]->displayName, "Solo");
    // Here the display name is free, because the Solo.qel in the user folder stores the name "X";
    // only the file name is taken. The number then goes straight onto the file name, without an
    // underscore.
    EXPECT_EQ (lib.store.banks[2]->file, lib.user().getChildFile ("Solo2.qel"));
    EXPECT_TRUE (lib.store.banks[2]->presets.isEmpty());
}

TEST (ImportBank, Failures)
{
    Library lib;
    const auto text = lib.scratch.write ("in/text.qel", bytesOf ("just text"));
    FixtureContainer noMeta;
    noMeta.entries.push_back ({ "preset_000", 5, 0, bytesOf ("{}") });
    const auto metaless = lib.scratch.write ("in/metaless.qel", noMeta.build());
    auto spec = simpleBank ("Bad", { "Good", "Unreadable" });
    // spec has no meta entry among its entries, so index 1 is the second preset. Its text is valid
    // JSON but not an object, and that one preset is enough to refuse the whole import.
    spec.entries[1].second = "[]";
    const auto unreadable = spec.writeTo (lib.scratch.file ("in/unreadable.qel"));

    juce::String error;
    EXPECT_EQ (lib.store.importBank (text, error), -1);
    EXPECT_TRUE (error.startsWith ("\"text.qel\" is not a preset bank: Not a valid .qel resource file:\n")) << error;
    EXPECT_EQ (lib.store.importBank (metaless, error), -1);
    EXPECT_EQ (error, "\"metaless.qel\" is not a preset bank.");
    EXPECT_EQ (lib.store.importBank (unreadable, error), -1);
    EXPECT_EQ (error, "Preset \"Unreadable\" in \"unreadable.qel\" cannot be read.");
    EXPECT_TRUE (lib.store.banks.isEmpty());
    // The refused bank had a readable first preset, yet no part of it may have been written to the
    // user folder.
    EXPECT_TRUE (lib.user().findChildFiles (juce::File::findFiles, false).isEmpty());

    lib.scratch.write ("notafolder", bytesOf ("x"));
    lib.store.userFolder = lib.scratch.file ("notafolder");
    // The source is the text file that is no bank, yet the error is about the folder: the
    // destination is checked before the source is read.
    EXPECT_EQ (lib.store.importBank (text, error), -1);
    EXPECT_EQ (error, "There is no user presets folder to import into.");
}

TEST (ExportPresets, StripsThePrefixAndLeavesTheSourceAlone)
{
    Library lib;
    simpleBank ("Factory", { "Pads/Warm", "Lead", "Pads/Sub/Deep" }).writeTo (lib.factory().getChildFile ("f.qel"));
    lib.rescan();
    const auto target = lib.scratch.file ("out/Export.qel");
    ASSERT_TRUE (target.getParentDirectory().createDirectory().wasOk());

    juce::String error = "untouched";
    // The presets are written in the order of the index list, not in bank order, and renumbered
    // from preset_000. "Pads/" is removed only from names that begin with it, so "Lead" stays as
    // it is. The fixture gives preset i the threshold -(i + 1), so the -3 in preset_001 shows that
    // it came from index 2.
    ASSERT_TRUE (lib.store.exportPresets (0, { 0, 2, 1 }, "Pads/", "Exported", target, error)) << error;
    EXPECT_EQ (error, "untouched");
    EXPECT_EQ (entryText (target, "__PRESET_META__"),
               R"({"display_name": "Exported", "version": 1, "preset_names": ["Warm", "Sub/Deep", "Lead"]})");
    EXPECT_EQ (entryText (target, "preset_000"), R"({"name": "Warm", "params": {"threshold": "-1"}})");
    EXPECT_EQ (entryText (target, "preset_001"), R"({"name": "Sub/Deep", "params": {"threshold": "-3"}})");
    EXPECT_EQ (entryText (target, "preset_002"), R"({"name": "Lead", "params": {"threshold": "-2"}})");

    EXPECT_EQ (lib.presetNames (0), juce::StringArray ("Pads/Warm", "Lead", "Pads/Sub/Deep"));
    // JSON objects in juce::var are shared by reference. If the export changed the name in the
    // object the bank holds, this would read "Warm".
    EXPECT_EQ (lib.store.readPreset (*lib.store.banks[0], 0)["name"].toString(), "Pads/Warm");
    EXPECT_EQ (lib.store.banks.size(), 1);
}

TEST (ExportPresets, Failures)
{
    Library lib;
    auto spec = simpleBank ("B", { "A", "Gone" });
    // The meta entry still lists "Gone", but the entry with its content is missing, so the preset
    // has a name and cannot be read.
    spec.entries.pop_back();
    spec.writeTo (lib.user().getChildFile ("B.qel"));
    lib.rescan();
    const auto target = lib.scratch.file ("Export.qel");

    struct Case
    {
        int bank;
        juce::Array<int> presets;
        const char* error;
    };
    // In the fourth case the first preset is readable and the second is not, and still no target
    // file may appear. Index 5 does not exist, so the message has an empty name.
    const Case cases[] {
        { 1, { 0 }, "Bank index out of range." },
        { -1, { 0 }, "Bank index out of range." },
        { 0, {}, "There are no presets to export." },
        { 0, { 0, 1 }, "Cannot read preset \"Gone\"." },
        { 0, { 5 }, "Cannot read preset \"\"." },
    };
    for (const auto& c : cases)
    {
        juce::String error;
        EXPECT_FALSE (lib.store.exportPresets (c.bank, c.presets, {}, "X", target, error));
        EXPECT_EQ (error, c.error);
        EXPECT_FALSE (target.exists());
    }
}

TEST (DeleteBank, RemovesFileAndBank)
{
    Library lib;
    // moveToTrash looks for the trash under the home folder: keep it in here.
#if ! JUCE_WINDOWS
    const auto home = juce::SystemStats::getEnvironmentVariable ("HOME", {});
    setenv ("HOME", lib.scratch.get().getFullPathName().toRawUTF8(), 1);
#endif

    simpleBank ("Factory", {}).writeTo (lib.factory().getChildFile ("f.qel"));
    simpleBank ("One", {}).writeTo (lib.user().getChildFile ("1.qel"));
    simpleBank ("Two", {}).writeTo (lib.user().getChildFile ("2.qel"));
    lib.rescan();

    juce::String error;
    EXPECT_FALSE (lib.store.deleteBank (0, error));
    EXPECT_EQ (error, "Bank \"Factory\" is read-only.");
    EXPECT_FALSE (lib.store.deleteBank (3, error));
    EXPECT_EQ (error, "Bank index out of range.");

    error = "untouched";
    // Removing bank 1 moves "Two" from index 2 to index 1, which is why the second deletion uses
    // index 1 again.
    EXPECT_TRUE (lib.store.deleteBank (1, error));
    EXPECT_EQ (error, "untouched");
    EXPECT_FALSE (lib.user().getChildFile ("1.qel").exists());
    EXPECT_EQ (lib.names(), juce::StringArray ("Factory", "Two"));

    // A file that has vanished already.
    ASSERT_TRUE (lib.user().getChildFile ("2.qel").deleteFile());
    // A missing file does not count as a failure; the bank still leaves the store.
    EXPECT_TRUE (lib.store.deleteBank (1, error));
    EXPECT_EQ (lib.names(), juce::StringArray ("Factory"));

#if ! JUCE_WINDOWS
    setenv ("HOME", home.toRawUTF8(), 1);
#endif
}

TEST (RenameBank, Cases)
{
    Library lib;
    simpleBank ("Factory", {}).writeTo (lib.factory().getChildFile ("f.qel"));
    simpleBank ("bank", { "A" }).writeTo (lib.user().getChildFile ("b.qel"));
    simpleBank ("Other", {}).writeTo (lib.user().getChildFile ("o.qel"));
    lib.rescan();
    const auto file = lib.user().getChildFile ("b.qel");
    // Compared after the rename to the same name, to show that such a rename succeeds without
    // writing the file.
    const auto before = file.getLastModificationTime();

    juce::String error;
    EXPECT_FALSE (lib.store.renameBank (0, "X", error));
    EXPECT_EQ (error, "Bank \"Factory\" is read-only.");
    EXPECT_FALSE (lib.store.renameBank (1, "", error));
    EXPECT_EQ (error, "Bank name is empty.");
    EXPECT_FALSE (lib.store.renameBank (1, "Other", error));
    EXPECT_EQ (error, "A bank named \"Other\" already exists.");
    EXPECT_FALSE (lib.store.renameBank (1, "Factory", error));
    EXPECT_EQ (error, "A bank named \"Factory\" already exists.");

    error = "untouched";
    EXPECT_TRUE (lib.store.renameBank (1, "bank", error));
    EXPECT_EQ (entryNames (file).size(), 2);
    EXPECT_EQ (file.getLastModificationTime(), before);
    // This differs from the old name only in case, which counts as a real change and is written.
    // The file keeps its name b.qel, and the bank its place in the list.
    EXPECT_TRUE (lib.store.renameBank (1, "Bank", error));
    EXPECT_EQ (error, "untouched");
    EXPECT_EQ (entryText (file, "__PRESET_META__"), R"({"display_name": "Bank", "version": 1, "preset_names": ["A"]})");
    EXPECT_EQ (lib.names(), juce::StringArray ("Factory", "Bank", "Other"));
    EXPECT_TRUE (file.existsAsFile());
}

TEST (UniqueBankNames, NumbersFromTwoUpward)
{
    Library lib;
    for (const auto* name : { "Drums", "Drums 2", "Drums 3", "Keys" })
        simpleBank (name, {}).writeTo (lib.user().getChildFile (juce::String (name) + ".qel"));
    lib.rescan();

    // The second value is the index of a bank to leave out of the comparison, -1 for none. "Drums"
    // finds 2 and 3 taken and becomes "Drums 4"; "Drums 2" gets a number of its own appended and
    // is not counted up. "Keys" is bank 3 itself, so with 3 left out it may keep its name. Case
    // matters, so "keys" is free.
    const std::tuple<const char*, int, const char*> cases[] {
        { "Drums", -1, "Drums 4" },
        { "Drums 2", -1, "Drums 2 2" },
        { "Keys", -1, "Keys 2" },
        { "Keys", 3, "Keys" },
        { "keys", -1, "keys" },
        { "Bass", -1, "Bass" },
    };
    for (const auto& [name, except, expected] : cases)
        EXPECT_EQ (lib.store.makeUniqueBankName (name, except), expected) << name << " except " << except;

    EXPECT_TRUE (lib.store.isBankNameTaken ("Drums", -1));
    EXPECT_FALSE (lib.store.isBankNameTaken ("Drums", 2)); // "Drums 2.qel" sorts before "Drums.qel"
}
