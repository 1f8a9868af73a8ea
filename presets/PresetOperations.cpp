// Operations inside banks: folder queries, unique names, and adding, moving,
// copying, renaming and deleting folders and presets.
#include "presets/BankFile.h"
#include "presets/PresetCodec.h"
#include "presets/SharedBanks.h"

namespace qel
{
namespace
{
// Sets a preset's name in the list and, when it is cached, in its object.
void setPresetName (Bank& bank, int index, const juce::String& name)
{
    bank.presets.getReference (index).name = name;
    if (auto* object = bank.cache.getReference (index).getDynamicObject())
        object->setProperty ("name", name);
}

void appendPreset (Bank& bank, const juce::String& name, const juce::var& object)
{
    bank.presets.add ({ name, {} });
    bank.cache.add (object);
}

void removePreset (Bank& bank, int index)
{
    bank.presets.remove (index);
    bank.cache.remove (index);
}
} // namespace

//==============================================================================
bool SharedBanks::presetNameExists (int bankIndex, const juce::String& name) const
{
    return findPreset (bankIndex, name) >= 0;
}

bool SharedBanks::isFolderPathTaken (int bankIndex, const juce::String& path) const
{
    const auto* bank = banks[bankIndex];
    if (bank == nullptr || path.isEmpty())
        return false;

    const auto under = path + "/";
    for (const auto& folder : bank->folders)
        if (folder == path || folder.startsWith (under))
            return true;

    for (const auto& preset : bank->presets)
        if (preset.name.startsWith (under))
            return true;

    return false;
}

juce::Array<int> SharedBanks::presetIndicesInFolder (int bankIndex, const juce::String& folderPath) const
{
    juce::Array<int> indices;
    const auto* bank = banks[bankIndex];
    if (bank == nullptr)
        return indices;

    const auto under = folderPath + "/";
    for (int i = 0; i < bank->presets.size(); ++i)
        if (folderPath.isEmpty() || bank->presets.getReference (i).name.startsWith (under))
            indices.add (i);

    return indices;
}

juce::StringArray SharedBanks::getBankFolders (int bankIndex) const
{
    const auto* bank = banks[bankIndex];
    return bank != nullptr ? bank->folders : juce::StringArray();
}

juce::String SharedBanks::makeUniqueFolderPath (int bankIndex, const juce::String& path) const
{
    if (banks[bankIndex] == nullptr)
        return path;

    const auto taken = [&] (const juce::String& candidate)
    { return isFolderPathTaken (bankIndex, candidate) || presetNameExists (bankIndex, candidate); };

    if (! taken (path))
        return path;

    for (int n = 2;; ++n)
    {
        const auto candidate = path + " " + juce::String (n);
        if (! taken (candidate))
            return candidate;
    }
}

juce::String SharedBanks::makeUniquePresetName (int bankIndex, const juce::String& name) const
{
    if (banks[bankIndex] == nullptr || ! presetNameExists (bankIndex, name))
        return name;

    for (int n = 2;; ++n)
    {
        const auto candidate = name + " " + juce::String (n);
        if (! presetNameExists (bankIndex, candidate))
            return candidate;
    }
}

//==============================================================================
bool SharedBanks::addFolder (int bankIndex, const juce::String& path, juce::String& error)
{
    if (! checkBankWritable (bankIndex, error))
        return false;

    if (path.isEmpty())
    {
        error = "Folder name is empty.";
        return false;
    }

    auto& bank = *banks.getUnchecked (bankIndex);
    if (bank.folders.contains (path))
        return true;

    bank.folders.add (path);
    return writeBank (bank, error);
}

bool SharedBanks::deleteFolder (int bankIndex, const juce::String& path, juce::String& error)
{
    if (! checkBankWritable (bankIndex, error))
        return false;

    if (path.isEmpty())
    {
        error = "Folder path is empty.";
        return false;
    }

    auto& bank = *banks.getUnchecked (bankIndex);
    const auto under = path + "/";

    for (int i = bank.presets.size(); --i >= 0;)
        if (bank.presets.getReference (i).name.startsWith (under))
            removePreset (bank, i);

    for (int i = bank.folders.size(); --i >= 0;)
        if (bank.folders[i] == path || bank.folders[i].startsWith (under))
            bank.folders.remove (i);

    return writeBank (bank, error);
}

bool SharedBanks::moveFolder (int bankIndex, const juce::String& fromPath, const juce::String& toPath, juce::String& error)
{
    if (! checkBankWritable (bankIndex, error))
        return false;

    if (fromPath.isEmpty() || toPath.isEmpty())
    {
        error = "Folder path is empty.";
        return false;
    }

    if (toPath == fromPath)
        return true;

    const auto under = fromPath + "/";
    if (toPath.startsWith (under))
    {
        error = "Cannot move a folder into itself.";
        return false;
    }

    auto& bank = *banks.getUnchecked (bankIndex);
    const auto moved = [&] (const juce::String& name)
    { return toPath + "/" + name.substring (under.length()); };

    for (int i = 0; i < bank.presets.size(); ++i)
        if (bank.presets.getReference (i).name.startsWith (under))
            setPresetName (bank, i, moved (bank.presets.getReference (i).name));

    for (auto& folder : bank.folders)
    {
        if (folder == fromPath)
            folder = toPath;
        else if (folder.startsWith (under))
            folder = moved (folder);
    }
    bank.folders = withoutDuplicates (bank.folders);

    return writeBank (bank, error);
}

bool SharedBanks::copyFolder (int sourceBank, const juce::String& sourcePath, int targetBank,
                              const juce::String& targetPath, juce::String& error)
{
    auto* source = banks[sourceBank];
    if (source == nullptr)
    {
        error = "Source bank index out of range.";
        return false;
    }

    if (! checkBankWritable (targetBank, error))
        return false;

    if (sourcePath.isEmpty() || targetPath.isEmpty())
    {
        error = "Folder path is empty.";
        return false;
    }

    const auto under = sourcePath + "/";
    if (sourceBank == targetBank && (targetPath == sourcePath || targetPath.startsWith (under)))
    {
        error = "Cannot copy a folder into itself.";
        return false;
    }

    // Everything is read before anything changes, so a preset that cannot be
    // read leaves both banks as they were.
    juce::StringArray newNames;
    juce::Array<juce::var> objects;
    for (int i = 0; i < source->presets.size(); ++i)
    {
        const auto& name = source->presets.getReference (i).name;
        if (! name.startsWith (under))
            continue;

        const auto preset = readPreset (*source, i);
        if (! isJsonObject (preset))
        {
            error = "Cannot read preset \"" + name + "\".";
            return false;
        }

        newNames.add (targetPath + "/" + name.substring (under.length()));
        objects.add (preset);
    }
    const auto sourceFolders = source->folders;

    auto& target = *banks.getUnchecked (targetBank);
    for (int i = 0; i < newNames.size(); ++i)
        appendPreset (target, newNames[i], makePresetObject (newNames[i], objects.getReference (i).getProperty ("params", {})));

    // Appended, then the repeats dropped at once, keeping each first
    // occurrence: what adding each one unless already there would give, at
    // n log n instead of the square of the folder count.
    target.folders.add (targetPath);
    for (const auto& folder : sourceFolders)
        if (folder.startsWith (under))
            target.folders.add (targetPath + "/" + folder.substring (under.length()));
    target.folders = withoutDuplicates (target.folders);

    return writeBank (target, error);
}

//==============================================================================
Bank* SharedBanks::writablePresetBank (int bankIndex, int presetIndex, juce::String& error)
{
    if (! checkBankWritable (bankIndex, error))
        return nullptr;

    auto* bank = banks.getUnchecked (bankIndex);
    if (! juce::isPositiveAndBelow (presetIndex, bank->presets.size()))
    {
        error = "Preset index out of range.";
        return nullptr;
    }

    return bank;
}

bool SharedBanks::addPreset (int bankIndex, const juce::String& name, const juce::StringPairArray& values, juce::String& error)
{
    if (! checkBankWritable (bankIndex, error))
        return false;

    auto& bank = *banks.getUnchecked (bankIndex);
    appendPreset (bank, name, makePresetObject (name, makePresetParams (values)));
    return writeBank (bank, error);
}

bool SharedBanks::overwritePreset (int bankIndex, int presetIndex, const juce::StringPairArray& values, juce::String& error)
{
    auto* bank = writablePresetBank (bankIndex, presetIndex, error);
    if (bank == nullptr)
        return false;

    bank->cache.set (presetIndex, makePresetObject (bank->presets.getReference (presetIndex).name, makePresetParams (values)));
    return writeBank (*bank, error);
}

bool SharedBanks::renamePreset (int bankIndex, int presetIndex, const juce::String& newName, juce::String& error)
{
    auto* bank = writablePresetBank (bankIndex, presetIndex, error);
    if (bank == nullptr)
        return false;

    setPresetName (*bank, presetIndex, newName);
    return writeBank (*bank, error);
}

bool SharedBanks::deletePreset (int bankIndex, int presetIndex, juce::String& error)
{
    auto* bank = writablePresetBank (bankIndex, presetIndex, error);
    if (bank == nullptr)
        return false;

    removePreset (*bank, presetIndex);
    return writeBank (*bank, error);
}

bool SharedBanks::copyPreset (int sourceBank, int sourcePreset, int targetBank, const juce::String& newName, juce::String& error)
{
    auto* source = banks[sourceBank];
    if (source == nullptr)
    {
        error = "Source bank index out of range.";
        return false;
    }

    if (! checkBankWritable (targetBank, error))
        return false;

    const auto preset = readPreset (*source, sourcePreset);
    if (! isJsonObject (preset))
    {
        error = "Cannot read source preset.";
        return false;
    }

    auto& target = *banks.getUnchecked (targetBank);
    appendPreset (target, newName, makePresetObject (newName, preset.getProperty ("params", {})));
    return writeBank (target, error);
}
} // namespace qel
