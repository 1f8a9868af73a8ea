// The current-preset selection and the host's program list.
#include "presets/PresetSelection.h"

#include <map>

namespace qel
{
void PresetSelection::setCurrentByIndex (int b, int p)
{
    const auto bank = store != nullptr ? store->getBankName (b) : juce::String();
    const auto preset = store != nullptr ? store->getPresetName (b, p) : juce::String();

    if (bank.isEmpty() || preset.isEmpty())
    {
        bankName = {};
        presetName = {};
        bankIndex = -1;
        presetIndex = -1;
        return;
    }

    bankName = bank;
    presetName = preset;
    bankIndex = b;
    presetIndex = p;
}

void PresetSelection::setCurrentByNames (const juce::String& bank, const juce::String& preset)
{
    bankName = bank;
    presetName = preset;
    bankIndex = -1;
    presetIndex = -1;
    resolveCurrent();
}

void PresetSelection::resolveCurrent()
{
    if (store == nullptr || bankName.isEmpty() || presetName.isEmpty())
    {
        bankIndex = -1;
        presetIndex = -1;
        return;
    }

    // The cache costs nothing while it still names exactly these names.
    if (bankIndex >= 0 && presetIndex >= 0 && store->getBankName (bankIndex) == bankName && juce::isPositiveAndBelow (presetIndex, store->getPresetCount (bankIndex)) && store->getPresetName (bankIndex, presetIndex) == presetName)
        return;

    const auto found = store->findPresetByNames (bankName, presetName);
    bankIndex = found.bank;
    presetIndex = found.preset;
}

//==============================================================================
namespace
{
// How many banks before b carry b's display name.
int bankOccurrenceOf (const SharedBanks& store, int b)
{
    const auto name = store.getBankName (b);
    int count = 0;
    for (int i = 0; i < b && i < store.banks.size(); ++i)
        if (store.banks.getUnchecked (i)->displayName == name)
            ++count;
    return count;
}

// How many presets before p in bank b carry p's name.
int presetOccurrenceOf (const SharedBanks& store, int b, int p)
{
    const auto* bank = store.banks[b];
    if (bank == nullptr)
        return 0;

    const auto name = store.getPresetName (b, p);
    int count = 0;
    for (int i = 0; i < p && i < bank->presets.size(); ++i)
        if (bank->presets.getReference (i).name == name)
            ++count;
    return count;
}

// The preset that an entry names now; not found when the library holds fewer
// banks or presets of those names than the entry counts.
PresetLocation findEntry (const SharedBanks& store, const ProgramEntry& entry)
{
    auto banksLeft = entry.bankOccurrence;
    for (int b = 0; b < store.banks.size(); ++b)
    {
        const auto& bank = *store.banks.getUnchecked (b);
        if (bank.displayName != entry.bankName || banksLeft-- > 0)
            continue;

        auto presetsLeft = entry.presetOccurrence;
        for (int p = 0; p < bank.presets.size(); ++p)
            if (bank.presets.getReference (p).name == entry.presetName && presetsLeft-- == 0)
                return { b, p };

        break;
    }

    return {};
}
} // namespace

void ProgramList::buildProgramList (const SharedBanks& store)
{
    entries.clear();
    std::map<juce::String, int> banksSeen;

    for (const auto* bank : store.banks)
    {
        const auto bankOccurrence = banksSeen[bank->displayName]++;
        std::map<juce::String, int> presetsSeen;

        for (const auto& preset : bank->presets)
            entries.add ({ bank->displayName, preset.name, bankOccurrence, presetsSeen[preset.name]++ });
    }
}

int ProgramList::findProgramIndex (const SharedBanks& store, int b, int p) const
{
    if (b < 0 || p < 0)
        return -1;

    const auto bank = store.getBankName (b);
    const auto preset = store.getPresetName (b, p);
    const auto bankOccurrence = bankOccurrenceOf (store, b);
    const auto presetOccurrence = presetOccurrenceOf (store, b, p);

    for (int i = 0; i < entries.size(); ++i)
    {
        const auto& entry = entries.getReference (i);
        if (entry.presetName == preset && entry.bankName == bank && entry.bankOccurrence == bankOccurrence && entry.presetOccurrence == presetOccurrence)
            return i;
    }

    return -1;
}

int ProgramList::findCurrentProgramIndex (const SharedBanks& store, PresetSelection& selection)
{
    selection.resolveCurrent();
    const auto i = findProgramIndex (store, selection.bankIndex, selection.presetIndex);
    if (i >= 0)
        lastIndex.store (i);
    return lastIndex.load();
}

juce::String ProgramList::programEntryName (int index) const
{
    if (! juce::isPositiveAndBelow (index, entries.size()))
        return {};

    const auto& entry = entries.getReference (index);
    return entry.bankName + " / " + entry.presetName;
}

bool ProgramList::lookupProgram (const SharedBanks& store, int index, int& bank, int& preset) const
{
    if (! juce::isPositiveAndBelow (index, entries.size()))
        return false;

    const auto& entry = entries.getReference (index);
    const auto found = findEntry (store, entry);
    bank = found.bank;
    preset = found.preset;
    return found.found();
}
} // namespace qel
