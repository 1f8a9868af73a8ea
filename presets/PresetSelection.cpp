// The current-preset selection and the host's program list.
#include "presets/PresetSelection.h"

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
void ProgramList::buildProgramList (const SharedBanks& store)
{
    entries.clear();

    for (const auto* bank : store.banks)
        for (const auto& preset : bank->presets)
            entries.add ({ bank->displayName, preset.name });
}

int ProgramList::findProgramIndex (const SharedBanks& store, int b, int p) const
{
    if (b < 0 || p < 0)
        return -1;

    const auto bank = store.getBankName (b);
    const auto preset = store.getPresetName (b, p);

    for (int i = 0; i < entries.size(); ++i)
    {
        const auto& entry = entries.getReference (i);
        if (entry.presetName == preset && entry.bankName == bank)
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
    const auto found = store.findPresetByNames (entry.bankName, entry.presetName);
    bank = found.bank;
    preset = found.preset;
    return found.found();
}
} // namespace qel
