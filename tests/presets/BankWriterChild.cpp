// A process that rewrites one bank file without end, for the test that kills
// it while it writes. Usage:
//   quillmar_bank_writer_child <user folder> prepare <presets>  writes a bank of
//       that many presets (every threshold "-1") and exits;
//   quillmar_bank_writer_child <user folder> loop               rewrites it with
//       every threshold flipped between "-1" and "-2", printing "write <n>"
//       before and "done <n>" after write n, until it is killed;
//   quillmar_bank_writer_child <user folder> fail <add|overwrite|create>
//       makes one change that writes (a new preset "Big", preset 1 with
//       threshold "-3", or a new bank "Fresh"), for the test that runs it on a
//       full disk, and prints what the library holds afterwards (see
//       printLibrary).
#include "presets/SharedBanks.h"

#include <iostream>

namespace
{
// One line per fact: the operation's result and error, the banks, and each
// preset of the first bank as name, entry name and the threshold it holds in
// memory. Then each preset read afresh through the bank's container, as a
// later request finds it when its cache slot is void: that shows which file,
// and which entry names, the container still describes.
void printLibrary (qel::SharedBanks& store, bool ok, const juce::String& error)
{
    std::cout << "result " << (ok ? "ok" : "failed") << "\n";
    std::cout << "error " << error << "\n";
    for (const auto* bank : store.banks)
        std::cout << "bank " << bank->displayName << " " << bank->file.getFileName() << "\n";

    auto& bank = *store.banks[0];
    for (int i = 0; i < bank.presets.size(); ++i)
    {
        const auto& entry = bank.presets.getReference (i);
        const auto& cached = bank.cache.getReference (i);
        std::cout << "preset " << entry.name << " '" << entry.entryName << "' "
                  << (cached.isVoid() ? juce::String ("unread") : cached["params"]["threshold"].toString()) << "\n";
    }
    for (int i = 0; i < bank.presets.size(); ++i)
    {
        bank.cache.set (i, {});
        const auto reread = store.readPreset (bank, i);
        std::cout << "reread " << (reread.isVoid() ? juce::String ("void") : reread["params"]["threshold"].toString())
                  << "\n";
    }
    std::cout << std::flush;
}
} // namespace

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

    if (mode == "fail" && argc == 4)
    {
        const juce::String operation (argv[3]);
        juce::StringPairArray values;
        values.set ("threshold", "-3");
        bool ok = false;
        if (operation == "add")
            ok = store.addPreset (0, "Big", values, error);
        else if (operation == "overwrite")
            ok = store.overwritePreset (0, 1, values, error);
        else if (operation == "create")
            ok = store.createUserBank ("Fresh", folder, error) >= 0;
        else
            return 2;
        printLibrary (store, ok, error);
        return 0;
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
