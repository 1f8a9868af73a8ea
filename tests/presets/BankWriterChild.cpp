// A process that rewrites one bank file without end, for the test that kills
// it while it writes. Usage:
//   quillmar_bank_writer_child <user folder> prepare <presets>  writes a bank of
//       that many presets (every threshold "-1") and exits;
//   quillmar_bank_writer_child <user folder> loop               rewrites it with
//       every threshold flipped between "-1" and "-2", printing "write <n>"
//       before and "done <n>" after write n, until it is killed.
#include "presets/SharedBanks.h"

#include <iostream>

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    if (argc < 3)
        return 2;

    const juce::File folder (juce::String::fromUTF8 (argv[1]));
    const juce::String mode (argv[2]);
    qel::SharedBanks store;
    store.initPresetLibrary ({}, folder, {}, "Kill");
    if (store.banks.size() != 1)
        return 3;

    auto& bank = *store.banks[0];
    juce::String error;

    if (mode == "prepare" && argc == 4)
    {
        const auto count = juce::String (argv[3]).getIntValue();
        for (int i = 0; i < count; ++i)
        {
            juce::DynamicObject::Ptr params (new juce::DynamicObject());
            params->setProperty ("threshold", "-1");
            juce::DynamicObject::Ptr preset (new juce::DynamicObject());
            preset->setProperty ("name", "P" + juce::String (i));
            preset->setProperty ("params", params.get());
            bank.presets.add ({ "P" + juce::String (i), {} });
            bank.cache.add (juce::var (preset.get()));
        }
        return store.writeBank (bank, error) ? 0 : 4;
    }

    if (mode != "loop")
        return 2;

    for (int i = 0; i < bank.presets.size(); ++i)
        if (store.readPreset (bank, i).getDynamicObject() == nullptr)
            return 5;

    for (int n = 0;; ++n)
    {
        const auto value = n % 2 == 0 ? "-2" : "-1";
        for (auto& preset : bank.cache)
            preset["params"].getDynamicObject()->setProperty ("threshold", value);

        std::cout << "write " << n << std::endl;
        if (! store.writeBank (bank, error))
            return 6;
        std::cout << "done " << n << std::endl;
    }
}
