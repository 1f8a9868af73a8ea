// Operations on whole banks: create, import, export, delete, rename, unique names.
#include "presets/BankFile.h"
#include "presets/BankFileName.h"
#include "presets/SharedBanks.h"

#include "container/ResourceWriter.h"

namespace qel
{
namespace
{
bool sameFile (const juce::File& a, const juce::File& b)
{
    return a.getFullPathName().equalsIgnoreCase (b.getFullPathName());
}

// The meta object of a new, empty bank file.
juce::var emptyBankMeta (const juce::String& displayName)
{
    juce::DynamicObject::Ptr meta (new juce::DynamicObject());
    meta->setProperty ("display_name", displayName);
    meta->setProperty ("version", 1);
    meta->setProperty ("preset_names", juce::Array<juce::var>());
    return meta.get();
}
} // namespace

bool SharedBanks::isBankNameTaken (const juce::String& name, int exceptIndex) const
{
    for (int i = 0; i < banks.size(); ++i)
        if (i != exceptIndex && banks.getUnchecked (i)->displayName == name)
            return true;

    return false;
}

juce::String SharedBanks::makeUniqueBankName (const juce::String& name, int exceptIndex) const
{
    if (! isBankNameTaken (name, exceptIndex))
        return name;

    for (int n = 2;; ++n)
    {
        const auto candidate = name + " " + juce::String (n);
        if (! isBankNameTaken (candidate, exceptIndex))
            return candidate;
    }
}

int SharedBanks::createUserBank (const juce::String& name, const juce::File& user, juce::String& error)
{
    if (! user.isDirectory() && ! user.createDirectory().wasOk())
    {
        error = "Cannot create user presets folder: " + user.getFullPathName();
        return -1;
    }

    auto stem = bankFileStemFor (name);
    if (stem.isEmpty())
        stem = "UserBank";
    auto target = bankFileIn (user, stem);

    for (int i = 0; i < banks.size(); ++i)
        if (sameFile (banks.getUnchecked (i)->file, target))
            return i;

    // A file that is already there is adopted with its content, never
    // overwritten. One that cannot be read as a bank (damaged, written by
    // something else, beyond the reader's bounds) is not ours to replace: it
    // stays as it is, and the new bank gets a file name that is still free.
    if (target.exists() && ! isReadableBankFile (target, bankPublicKey))
        target = nonexistentBankFileIn (user, stem);

    if (! target.exists())
    {
        juce::Array<ResourceItem> items;
        items.add ({ BankFormat::metaEntryName, BankFormat::metaEntryType, bankJsonBytes (emptyBankMeta (name)) });
        if (! writeResourceFile (target, items, error))
            return -1;
    }

    auto bank = std::make_unique<Bank>();
    bank->file = target;
    bank->writable = true;

    juce::String readError;
    if (! openBankContainer (*bank, target, readError))
    {
        error = "Failed to load bank: " + readError;
        return -1;
    }

    const auto meta = parseBankJson (readBankEntry (*bank, BankFormat::metaEntryName, bankPublicKey, BankFormat::maxMetaBytes));
    if (isJsonObject (meta))
    {
        bank->displayName = meta["display_name"].toString();
        if (bank->displayName.isEmpty())
            bank->displayName = target.getFileNameWithoutExtension();
        loadBankIndex (meta, *bank);
    }
    else
    {
        bank->displayName = name;
    }

    const auto found = bank->displayName;
    bank->displayName = makeUniqueBankName (found, -1);
    auto* added = banks.add (bank.release());

    // The file keeps the name the store shows; a failure here is not reported.
    if (added->displayName != found)
    {
        juce::String ignored;
        juce::ignoreUnused (writeBank (*added, ignored));
    }

    return banks.size() - 1;
}

int SharedBanks::importBank (const juce::File& source, juce::String& error)
{
    if (! userFolder.isDirectory() && ! userFolder.createDirectory().wasOk())
    {
        error = "There is no user presets folder to import into.";
        return -1;
    }

    const auto sourceName = source.getFileName();
    Bank transient;
    juce::String readError;

    if (! openBankContainer (transient, source, readError))
    {
        error = "\"" + sourceName + "\" is not a preset bank: " + readError;
        return -1;
    }

    const auto meta = parseBankJson (readBankEntry (transient, BankFormat::metaEntryName, bankPublicKey, BankFormat::maxMetaBytes));
    if (! isJsonObject (meta))
    {
        error = "\"" + sourceName + "\" is not a preset bank.";
        return -1;
    }

    loadBankIndex (meta, transient);

    auto displayName = meta["display_name"].toString();
    if (displayName.isEmpty())
        displayName = source.getFileNameWithoutExtension();

    auto bank = std::make_unique<Bank>();
    bank->displayName = makeUniqueBankName (displayName, -1);
    bank->writable = true;
    bank->folders = transient.folders;
    bank->file = nonexistentBankFileIn (userFolder, bankFileStemFor (bank->displayName));

    for (int i = 0; i < transient.presets.size(); ++i)
    {
        const auto preset = readPreset (transient, i);
        if (! isJsonObject (preset))
        {
            error = "Preset \"" + transient.presets.getReference (i).name + "\" in \"" + sourceName + "\" cannot be read.";
            return -1;
        }

        bank->presets.add (transient.presets.getReference (i));
        bank->cache.add (preset);
    }

    if (! writeBank (*bank, error))
        return -1;

    banks.add (bank.release());
    return banks.size() - 1;
}

bool SharedBanks::exportPresets (int bankIndex, const juce::Array<int>& presetIndices, const juce::String& stripPrefix,
                                 const juce::String& bankName, const juce::File& target, juce::String& error) const
{
    auto* source = banks[bankIndex];
    if (source == nullptr)
    {
        error = "Bank index out of range.";
        return false;
    }

    if (presetIndices.isEmpty())
    {
        error = "There are no presets to export.";
        return false;
    }

    Bank transient;
    transient.displayName = bankName;
    transient.file = target;
    transient.writable = true;

    for (const auto index : presetIndices)
    {
        const auto preset = readPreset (*source, index);
        auto* object = preset.getDynamicObject();
        if (object == nullptr)
        {
            error = "Cannot read preset \"" + getPresetName (bankIndex, index) + "\".";
            return false;
        }

        auto name = source->presets.getReference (index).name;
        if (stripPrefix.isNotEmpty() && name.startsWith (stripPrefix))
            name = name.substring (stripPrefix.length());

        // A deep copy: the object cached in the source bank stays as it was.
        auto copy = object->clone();
        copy->setProperty ("name", name);
        transient.presets.add ({ name, {} });
        transient.cache.add (juce::var (copy.get()));
    }

    return writeBank (transient, error);
}

bool SharedBanks::deleteBank (int bankIndex, juce::String& error)
{
    if (! checkBankWritable (bankIndex, error))
        return false;

    const auto file = banks.getUnchecked (bankIndex)->file;
    if (! file.moveToTrash() && ! file.deleteFile())
    {
        error = "Cannot delete \"" + file.getFullPathName() + "\".";
        return false;
    }

    banks.remove (bankIndex);
    return true;
}

bool SharedBanks::renameBank (int bankIndex, const juce::String& newName, juce::String& error)
{
    if (! checkBankWritable (bankIndex, error))
        return false;

    if (newName.isEmpty())
    {
        error = "Bank name is empty.";
        return false;
    }

    auto& bank = *banks.getUnchecked (bankIndex);
    if (newName == bank.displayName)
        return true;

    if (isBankNameTaken (newName, bankIndex))
    {
        error = "A bank named \"" + newName + "\" already exists.";
        return false;
    }

    bank.displayName = newName;
    return writeBank (bank, error);
}
} // namespace qel
