#pragma once

#include "presets/Bank.h"

#include <memory>

namespace qel
{
// A preset found by its names: bank and preset index, both -1 when not found.
struct PresetLocation
{
    int bank = -1;
    int preset = -1;

    [[nodiscard]] bool found() const noexcept { return bank >= 0 && preset >= 0; }
    bool operator== (const PresetLocation& other) const noexcept { return bank == other.bank && preset == other.preset; }
};

// The preset library of the process: the banks found in the factory folder and
// in the user folder, each with its presets, folders and parsed-preset cache.
// Every plug-in instance of the process holds a share of one store (see
// getSharedBanks); it dies with the last share.
//
// Threads: message thread only, no lock. The preset hosts hand program changes
// that a plug-in host requests on another thread to the message thread before
// they reach the store.
//
// Addressing: inside operations a preset is (bank index, preset index); these
// hold only until the next change of the store. Lasting references hold (bank
// display name, preset name) and find the indices again with
// findPresetByNames. Names and paths are compared exactly and case-sensitively;
// bank files by full path, ignoring case.
//
// Errors: an operation that can fail returns false (or -1 for one that returns
// a bank index) and replaces the content of its error argument with one
// message; on success the error text is left alone. Every successful change is
// on disk when the operation returns: the bank's file is rewritten whole.
struct SharedBanks
{
    SharedBanks() = default;
    ~SharedBanks();

    juce::OwnedArray<Bank> banks; // factory banks first, then user banks, then banks created later
    juce::String bankPublicKey;   // verifies factory banks and deciphers enciphered entries
    juce::File factoryFolder;
    juce::File userFolder;
    bool initialised = false; // set by the first preset host, which scans

    //==============================================================================
    // Scan and writability.

    // Start-up of a new store: creates the user folder when missing, keeps the
    // key, scans both folders, and creates the bank defaultBankName when no
    // bank is writable. Reports nothing.
    void initPresetLibrary (const juce::File& factory, const juce::File& user, const juce::String& key,
                            const juce::String& defaultBankName);

    // Forgets every bank and scans both folders again: factory banks (a signed
    // one that does not verify is dropped), then user banks, each folder's
    // "*.qel" files in the order of their full paths ignoring case. Unreadable
    // files, and files without a meta object, are left out without a message.
    void rescanBanks (const juce::File& factory, const juce::File& user);

    // True when the bank exists and is writable; otherwise false with
    // "Bank index out of range." or "Bank \"<name>\" is read-only.".
    [[nodiscard]] bool checkBankWritable (int bankIndex, juce::String& error) const;

    //==============================================================================
    // Lookups; indices out of range never fail.

    // The first bank in store order with that display name that holds a preset
    // of exactly that name, and the first such preset in it.
    [[nodiscard]] PresetLocation findPresetByNames (const juce::String& bankName, const juce::String& presetName) const;
    [[nodiscard]] int findPreset (int bankIndex, const juce::String& presetName) const;
    [[nodiscard]] juce::String getPresetName (int bankIndex, int presetIndex) const;
    [[nodiscard]] int getPresetCount (int bankIndex) const;
    [[nodiscard]] bool isBankWritable (int bankIndex) const;
    [[nodiscard]] juce::String getBankName (int bankIndex) const;

    //==============================================================================
    // Bank file content.

    // The preset object of a bank's preset through the bank's cache: read,
    // deciphered, inflated and parsed on first use. Void for every failure
    // (index out of range, missing or unreadable entry, not a JSON object);
    // a void slot stays void and is tried again next time. When the bank's
    // file has changed since its table was read (size or modification time),
    // the table is read again first (reloadBankTable): the preset is then
    // the one of its name in the file as it is now, void when that file no
    // longer lists it or is no bank now.
    [[nodiscard]] juce::var readPreset (Bank& bank, int presetIndex) const;

    // The preset's "params" value, void when the preset or the value is missing.
    [[nodiscard]] juce::var getPresetParams (int bankIndex, int presetIndex) const;

    // Writes the whole bank to its file: the meta, then every preset in list
    // order as "preset_000", "preset_001", ... (an unreadable preset as
    // "null"), through the container writer, which replaces the file in one
    // step. Presets not yet cached are read from the file first, as it is now:
    // another program may have rewritten it, so its table and meta are read
    // again (reloadBankTable) and each of those presets is found under its
    // name there. One that the current file no longer lists was deleted or
    // renamed there and leaves the bank; when the file is no readable bank
    // now, nothing is written ("Cannot read bank file: <path>"). Only when
    // the write succeeded do the entry names follow the new numbering and the
    // container describe the new file; after a failure both still describe
    // the file as it was, so every preset is still read from its own entry.
    // The other messages are those of writeResourceFile.
    [[nodiscard]] bool writeBank (Bank& bank, juce::String& error) const;

    //==============================================================================
    // Whole banks.

    // The index of the bank that holds bankFileStemFor (name) + ".qel" in
    // user (an existing bank of that file, an existing bank file opened as it
    // is, or a new file holding only the meta). A file of that name that is
    // no readable bank is left as it is and the new bank goes to the first
    // free numbered variant. -1 with "Cannot create user presets folder:
    // <path>", the writer's message, or "Failed to load bank: <reader's
    // message>".
    [[nodiscard]] int createUserBank (const juce::String& name, const juce::File& user, juce::String& error);

    // Copies a bank file into the user folder as a new writable bank (its
    // presets rewritten as plain entries, its name made unique); the new index
    // or -1 with "There is no user presets folder to import into.",
    // "\"<file>\" is not a preset bank: <reader's message>",
    // "\"<file>\" is not a preset bank.",
    // "Preset \"<name>\" in \"<file>\" cannot be read." or writeBank's message.
    [[nodiscard]] int importBank (const juce::File& source, juce::String& error);

    // Writes the listed presets of a bank (in the order given) as a new bank
    // file named bankName, their names without stripPrefix where they start
    // with it. Fails with "Bank index out of range.", "There are no presets to
    // export.", "Cannot read preset \"<name>\"." or writeBank's message.
    [[nodiscard]] bool exportPresets (int bankIndex, const juce::Array<int>& presetIndices, const juce::String& stripPrefix,
                                      const juce::String& bankName, const juce::File& target, juce::String& error) const;

    // Moves a writable bank's file to the trash (or deletes it) and removes the
    // bank; "Cannot delete \"<path>\"." when the file stays.
    [[nodiscard]] bool deleteBank (int bankIndex, juce::String& error);

    // Gives a writable bank another display name (its file name stays):
    // "Bank name is empty." or "A bank named \"<name>\" already exists.".
    [[nodiscard]] bool renameBank (int bankIndex, const juce::String& newName, juce::String& error);

    // The name itself when no bank but exceptIndex carries it, else the first
    // of "<name> 2", "<name> 3", ... that none carries.
    [[nodiscard]] juce::String makeUniqueBankName (const juce::String& name, int exceptIndex) const;
    [[nodiscard]] bool isBankNameTaken (const juce::String& name, int exceptIndex) const;

    //==============================================================================
    // Folders and presets inside banks. A name or path is under a folder F when
    // it starts with F + "/".

    [[nodiscard]] bool presetNameExists (int bankIndex, const juce::String& name) const;
    [[nodiscard]] bool isFolderPathTaken (int bankIndex, const juce::String& path) const;
    [[nodiscard]] juce::Array<int> presetIndicesInFolder (int bankIndex, const juce::String& folderPath) const;
    [[nodiscard]] juce::StringArray getBankFolders (int bankIndex) const;
    [[nodiscard]] juce::String makeUniqueFolderPath (int bankIndex, const juce::String& path) const;
    [[nodiscard]] juce::String makeUniquePresetName (int bankIndex, const juce::String& name) const;

    [[nodiscard]] bool addFolder (int bankIndex, const juce::String& path, juce::String& error);
    [[nodiscard]] bool deleteFolder (int bankIndex, const juce::String& path, juce::String& error);
    [[nodiscard]] bool moveFolder (int bankIndex, const juce::String& fromPath, const juce::String& toPath, juce::String& error);
    [[nodiscard]] bool copyFolder (int sourceBank, const juce::String& sourcePath, int targetBank,
                                   const juce::String& targetPath, juce::String& error);

    [[nodiscard]] bool addPreset (int bankIndex, const juce::String& name, const juce::StringPairArray& values, juce::String& error);
    [[nodiscard]] bool overwritePreset (int bankIndex, int presetIndex, const juce::StringPairArray& values, juce::String& error);
    [[nodiscard]] bool renamePreset (int bankIndex, int presetIndex, const juce::String& newName, juce::String& error);
    [[nodiscard]] bool deletePreset (int bankIndex, int presetIndex, juce::String& error);
    [[nodiscard]] bool copyPreset (int sourceBank, int sourcePreset, int targetBank, const juce::String& newName,
                                   juce::String& error);

private:
    void scanBankFolder (const juce::File& folder, bool isUserFolder);

    // The bank, when it is writable (checkBankWritable) and holds that preset;
    // otherwise null with checkBankWritable's message or "Preset index out of
    // range.".
    [[nodiscard]] Bank* writablePresetBank (int bankIndex, int presetIndex, juce::String& error);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SharedBanks)
};

// The live store of the process, or a new empty one when none is alive. Any
// thread: creating a store and taking a share of it happen under one spin lock.
[[nodiscard]] std::shared_ptr<SharedBanks> getSharedBanks();

// The local application-data folder (platform layer) / "Tenvoksound" /
// pluginName. An empty base when the system cannot name it.
[[nodiscard]] juce::File pluginDataFolder (const juce::String& pluginName);

// "Contents/Resources" inside the bundle that holds the plug-in's module:
// the module lies in <bundle>/Contents/<architecture>/, so the bundle is three
// levels above the module file. The factory banks lie in its "Presets".
[[nodiscard]] juce::File factoryPresetsBase();
} // namespace qel
