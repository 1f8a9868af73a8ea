#pragma once

// The product's processor on a library written into a user folder of the
// test's own: the banks are written first, then the processor is made, so
// that its preset host scans them.
#include "presets/PresetHostFixtures.h"

#include "plugin/QuillmarProcessor.h"

#include <memory>
#include <string>
#include <vector>

namespace presetuitest
{
using Processor = QuillmarProcessor;

// One user bank file: its display name and its preset paths. Preset i of a
// bank holds the threshold -(i + 1) dB, so that a loaded preset is told apart
// by that value alone.
struct BankOnDisk
{
    std::string fileName;
    std::string displayName;
    std::vector<std::string> presets;
};

class Library
{
public:
    explicit Library (const std::vector<BankOnDisk>& banks)
    {
        for (const auto& bank : banks)
            banktest::simpleBank (bank.displayName, bank.presets).writeTo (user.file (bank.fileName));

        processor = std::make_unique<Processor>();
    }

    [[nodiscard]] Processor& get() const { return *processor; }

    [[nodiscard]] float threshold() const { return processor->apvts.getRawParameterValue ("threshold")->load(); }

    void setParameter (const char* id, float plainValue) const
    {
        auto* p = processor->apvts.getParameter (id);
        p->setValueNotifyingHost (p->convertTo0to1 (plainValue));
    }

    // The host program of that name ("<bank> / <preset>"), -1 when none.
    [[nodiscard]] int programNamed (const juce::String& name) const
    {
        for (int i = 0; i < processor->getNumPrograms(); ++i)
            if (processor->getProgramName (i) == name)
                return i;
        return -1;
    }

    // A host's program change.
    void selectProgram (int index) const { processor->setCurrentProgram (index); }

    // The processor's state chunk, as a host saves and restores it.
    [[nodiscard]] juce::MemoryBlock saveState() const
    {
        juce::MemoryBlock state;
        processor->getStateInformation (state);
        return state;
    }

    void restoreState (const juce::MemoryBlock& state) const { processor->setStateInformation (state.getData(), static_cast<int> (state.getSize())); }

    // The store index of the bank with that display name, -1 when none.
    [[nodiscard]] int bankIndex (const juce::String& displayName) const
    {
        const auto* store = processor->getBanks();
        for (int b = 0; store != nullptr && b < store->banks.size(); ++b)
            if (store->banks.getUnchecked (b)->displayName == displayName)
                return b;
        return -1;
    }

    // The current preset as "<bank>:<path>", empty when none.
    [[nodiscard]] juce::String current() const
    {
        auto& host = *processor;
        return host.getCurrentPresetName().isEmpty() ? juce::String() : host.getCurrentBankName() + ":" + host.getCurrentPresetName();
    }

private:
    hosttest::UserFolder user;
    std::unique_ptr<Processor> processor;
};
} // namespace presetuitest
