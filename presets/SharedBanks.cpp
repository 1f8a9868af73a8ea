// The shared bank store: its lifetime, its folders, the scan and the lookups.
#include "presets/SharedBanks.h"

#include "platform/Platform.h"
#include "presets/BankFile.h"

namespace qel
{
namespace
{
// The one process-wide record that hands out the live store. It never keeps a
// store alive: the preset hosts own it, and it dies with the last of them.
struct SharedBanksHolder
{
    juce::SpinLock lock;
    std::weak_ptr<SharedBanks> weak;
};

SharedBanksHolder& holder()
{
    static SharedBanksHolder instance;
    return instance;
}
} // namespace

std::shared_ptr<SharedBanks> getSharedBanks()
{
    auto& h = holder();
    const juce::SpinLock::ScopedLockType lock (h.lock);

    if (auto live = h.weak.lock())
        return live;

    auto created = std::make_shared<SharedBanks>();
    h.weak = created;
    return created;
}

juce::File pluginDataFolder (const juce::String& pluginName)
{
    return platform::getLocalAppDataFolder().getChildFile ("Tenvoksound").getChildFile (pluginName);
}

juce::File factoryPresetsBase()
{
    const auto module = platform::getModuleFile();
    if (module == juce::File())
        return {};

    return module.getParentDirectory().getParentDirectory().getParentDirectory().getChildFile ("Contents").getChildFile ("Resources");
}

//==============================================================================
SharedBanks::~SharedBanks()
{
    // The key and the folders go first, then the banks, last to first.
    bankPublicKey = {};
    factoryFolder = juce::File();
    userFolder = juce::File();
    banks.clear();
}

void SharedBanks::initPresetLibrary (const juce::File& factory, const juce::File& user, const juce::String& key,
                                     const juce::String& defaultBankName)
{
    if (! user.isDirectory())
        juce::ignoreUnused (user.createDirectory());

    bankPublicKey = key;
    rescanBanks (factory, user);

    for (const auto* bank : banks)
        if (bank->writable)
            return;

    juce::String ignored;
    juce::ignoreUnused (createUserBank (defaultBankName, user, ignored));
}

void SharedBanks::rescanBanks (const juce::File& factory, const juce::File& user)
{
    factoryFolder = factory;
    userFolder = user;

    banks.clear();
    banks.minimiseStorageOverheads();

    scanBankFolder (factoryFolder, false);
    scanBankFolder (userFolder, true);
}

void SharedBanks::scanBankFolder (const juce::File& folder, bool isUserFolder)
{
    if (! folder.isDirectory())
        return;

    auto files = folder.findChildFiles (juce::File::findFiles, false, "*.qel");
    if (files.size() > 1)
    {
        struct ByPathIgnoringCase
        {
            static int compareElements (const juce::File& a, const juce::File& b)
            {
                return a.getFullPathName().compareIgnoreCase (b.getFullPathName());
            }
        } comparator;
        files.sort (comparator, true);
    }

    for (const auto& file : files)
    {
        auto bank = std::make_unique<Bank>();
        juce::String ignored;

        if (! openBankContainer (*bank, file, ignored))
            continue;

        if (! isUserFolder && ! bank->container.verifySignature (bankPublicKey, ignored, false))
            continue;

        const auto meta = parseBankJson (readBankEntry (*bank, BankFormat::metaEntryName, bankPublicKey, BankFormat::maxMetaBytes));
        if (! isJsonObject (meta))
            continue;

        bank->displayName = meta["display_name"].toString();
        if (bank->displayName.isEmpty())
            bank->displayName = file.getFileNameWithoutExtension();

        bank->file = file;
        bank->writable = isUserFolder && (! bank->container.loaded || file.hasWriteAccess());
        loadBankIndex (meta, *bank);
        banks.add (bank.release());
    }
}

bool SharedBanks::checkBankWritable (int bankIndex, juce::String& error) const
{
    const auto* bank = banks[bankIndex];

    if (bank == nullptr)
    {
        error = "Bank index out of range.";
        return false;
    }

    if (bank->writable)
        return true;

    error = "Bank \"" + bank->displayName + "\" is read-only.";
    return false;
}

//==============================================================================
PresetLocation SharedBanks::findPresetByNames (const juce::String& bankName, const juce::String& presetName) const
{
    for (int b = 0; b < banks.size(); ++b)
    {
        if (banks.getUnchecked (b)->displayName != bankName)
            continue;

        const auto p = findPreset (b, presetName);
        if (p >= 0)
            return { b, p };
    }

    return {};
}

int SharedBanks::findPreset (int bankIndex, const juce::String& presetName) const
{
    if (const auto* bank = banks[bankIndex])
        for (int p = 0; p < bank->presets.size(); ++p)
            if (bank->presets.getReference (p).name == presetName)
                return p;

    return -1;
}

juce::String SharedBanks::getPresetName (int bankIndex, int presetIndex) const
{
    if (const auto* bank = banks[bankIndex])
        if (juce::isPositiveAndBelow (presetIndex, bank->presets.size()))
            return bank->presets.getReference (presetIndex).name;

    return {};
}

int SharedBanks::getPresetCount (int bankIndex) const
{
    const auto* bank = banks[bankIndex];
    return bank != nullptr ? bank->presets.size() : 0;
}

bool SharedBanks::isBankWritable (int bankIndex) const
{
    const auto* bank = banks[bankIndex];
    return bank != nullptr && bank->writable;
}

juce::String SharedBanks::getBankName (int bankIndex) const
{
    const auto* bank = banks[bankIndex];
    return bank != nullptr ? bank->displayName : juce::String();
}
} // namespace qel
