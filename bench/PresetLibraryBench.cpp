// The preset library's costs: the start-up scan of a user library of N banks
// of 10 presets each, a first and a second instance's start-up with such a
// library, loading a preset that is not yet cached and one that is, writing a
// bank of N presets, and the scan of one big bank: N folder names, or N
// presets.
//
// The counters "bank", "preset" and "folder" give the time per bank scanned,
// per preset written or scanned and per folder name scanned; they stay flat
// as N grows when the cost grows linearly.
#include <benchmark/benchmark.h>

#include "plugin/QuillmarProcessor.h"
#include "container/ResourceWriter.h"
#include "core/ParameterIds.h"
#include "core/ParameterLayout.h"
#include "core/StubProcessor.h"
#include "presets/BankFile.h"
#include "presets/PresetCodec.h"
#include "presets/SharedBanks.h"

#include <cstdlib>
#include <functional>
#include <map>
#include <memory>

namespace
{
constexpr int presetsPerBank = 10;

// The product's parameters, which the presets below are captured from.
class ParameterHolder final : public StubProcessor
{
public:
    ParameterHolder()
        : apvts (*this, nullptr, "Parameters", createParameterLayout())
    {
    }

    juce::AudioProcessorValueTreeState apvts;
};

// A preset as the preset save writes it, of settings that vary with seed.
juce::var presetObject (ParameterHolder& holder, const juce::String& name, int seed)
{
    const std::pair<const char*, float> settings[] {
        { ParameterIds::inputGain, 0.0f },
        { ParameterIds::threshold, (float) (-10 - seed % 30) },
        { ParameterIds::ratio, 4.0f },
        { ParameterIds::kneeWidth, 6.0f },
        { ParameterIds::attack, 10.0f },
        { ParameterIds::release, 150.0f },
        { ParameterIds::makeupGain, 0.0f },
        { ParameterIds::detectorMode, (float) (seed % 4) },
        { ParameterIds::detectionType, (float) ((seed / 4) % 4) },
        { ParameterIds::autoMakeup, 0.0f },
    };
    for (const auto& [id, value] : settings)
    {
        auto* parameter = holder.apvts.getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }
    auto values = qel::captureParameterValues (holder.getParameters());
    qel::addPresetTrailer (values, {}, 1);
    return qel::makePresetObject (name, qel::makePresetParams (values));
}

// Fills bank (in memory) with count presets in two folders.
void fillBank (qel::Bank& bank, int count)
{
    ParameterHolder holder;
    bank.presets.clear();
    bank.cache.clear();
    for (int i = 0; i < count; ++i)
    {
        const auto name = juce::String (i % 2 == 0 ? "Drums/" : "Vocals/") + "Preset " + juce::String (i);
        bank.presets.add ({ name, {} });
        bank.cache.add (presetObject (holder, name, i));
    }
}

// A scratch folder, removed with its content at the end of the run.
struct Scratch
{
    juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getChildFile ("quillmar-bench-" + juce::Uuid().toString());
    ~Scratch() { folder.deleteRecursively(); }
};

// The local application-data folder of a library of banks user banks, made
// once per size with the library's own writer and kept until the run ends.
juce::File libraryDataHome (int banks)
{
    static std::map<int, std::unique_ptr<Scratch>> made;
    auto& slot = made[banks];
    if (slot == nullptr)
    {
        slot = std::make_unique<Scratch>();
        const auto user = slot->folder.getChildFile ("Tenvoksound").getChildFile ("Quillmar").getChildFile ("Presets");
        qel::SharedBanks store;
        juce::String error;
        for (int b = 0; b < banks; ++b)
        {
            const auto index = store.createUserBank ("Bank " + juce::String (b), user, error);
            if (index < 0 || (fillBank (*store.banks[index], presetsPerBank), ! store.writeBank (*store.banks[index], error)))
                std::abort();
        }
    }
    return slot->folder;
}

void useLibrary (int banks)
{
    setenv ("XDG_DATA_HOME", libraryDataHome (banks).getFullPathName().toRawUTF8(), 1);
}

juce::File userFolder (int banks)
{
    return libraryDataHome (banks).getChildFile ("Tenvoksound").getChildFile ("Quillmar").getChildFile ("Presets");
}

void perBank (benchmark::State& state)
{
    state.counters["bank"] = benchmark::Counter (static_cast<double> (state.iterations()) * static_cast<double> (state.range (0)),
                                                 benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// The scan alone: open every bank, read and parse its meta entry.
void scanLibrary (benchmark::State& state)
{
    const auto banks = static_cast<int> (state.range (0));
    const auto user = userFolder (banks);
    for (auto _ : state)
    {
        qel::SharedBanks store;
        store.initPresetLibrary ({}, user, qel::bankSignatureKey, "My Presets");
        benchmark::DoNotOptimize (store.banks.size());
    }
    perBank (state);
}

// A first instance: the processor with its parameters, and the scan.
void firstInstance (benchmark::State& state)
{
    useLibrary (static_cast<int> (state.range (0)));
    for (auto _ : state)
    {
        QuillmarProcessor processor;
        benchmark::DoNotOptimize (processor.getNumPrograms());
    }
    perBank (state);
}

// A second instance while a first holds the store: no scan, only the program
// list. Compare with the processor alone (an empty library) for the part the
// library adds.
void secondInstance (benchmark::State& state)
{
    useLibrary (static_cast<int> (state.range (0)));
    QuillmarProcessor first;
    for (auto _ : state)
    {
        QuillmarProcessor second;
        benchmark::DoNotOptimize (second.getNumPrograms());
    }
}

// loadPreset with the preset in the bank's cache, and with it dropped from
// the cache first, so that it is read, inflated and parsed again.
void loadPreset (benchmark::State& state, bool cached)
{
    useLibrary (100);
    QuillmarProcessor processor;
    auto& store = *processor.getBanks();
    int n = 0;
    for (auto _ : state)
    {
        const auto preset = n++ % 2; // never the current one
        if (! cached)
            store.banks[0]->cache.set (preset, juce::var());
        benchmark::DoNotOptimize (processor.loadPreset (0, preset));
    }
}

// writeBank of a bank of N presets, all cached: the JSON of every preset,
// compression and the file written and replaced.
void writeBank (benchmark::State& state)
{
    const auto count = static_cast<int> (state.range (0));
    Scratch folder;
    qel::SharedBanks store;
    juce::String error;
    const auto index = store.createUserBank ("Big", folder.folder, error);
    if (index < 0)
        return state.SkipWithError (error.toRawUTF8());
    auto& bank = *store.banks[index];
    fillBank (bank, count);
    for (auto _ : state)
        if (! store.writeBank (bank, error))
            return state.SkipWithError (error.toRawUTF8());
    state.counters["preset"] = benchmark::Counter (static_cast<double> (state.iterations()) * count,
                                                   benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// A user folder holding one bank, written once per size with the library's
// own writer and kept until the run ends.
juce::File bigBankFolder (const juce::String& kind, int count, const std::function<void (qel::Bank&)>& fill)
{
    static std::map<juce::String, std::unique_ptr<Scratch>> made;
    auto& slot = made[kind + juce::String (count)];
    if (slot == nullptr)
    {
        slot = std::make_unique<Scratch>();
        qel::SharedBanks store;
        juce::String error;
        const auto index = store.createUserBank ("Big", slot->folder, error);
        if (index < 0)
            std::abort();
        fill (*store.banks[index]);
        if (! store.writeBank (*store.banks[index], error))
            std::abort();
    }
    return slot->folder;
}

// The names of count folders, all different: four letters or digits each,
// the shortest that lets 1,000,000 of them fit the meta bound
// (BankFormat::maxMetaBytes: each costs its four bytes, two quotes and ", ").
juce::StringArray folderNames (int count)
{
    static const char digits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    juce::StringArray names;
    names.ensureStorageAllocated (count);
    for (int i = 0; i < count; ++i)
    {
        char name[5] = { digits[(i / (62 * 62 * 62)) % 62], digits[(i / (62 * 62)) % 62], digits[(i / 62) % 62], digits[i % 62], 0 };
        names.add (name);
    }
    return names;
}

// The scan of a user folder holding one bank: the container's table, the
// meta entry inflated and parsed, the bank's preset and folder lists.
void scanBigBank (benchmark::State& state, const juce::File& folder, const char* counter, int expectedBanks = 1)
{
    for (auto _ : state)
    {
        qel::SharedBanks store;
        store.rescanBanks ({}, folder);
        if (store.banks.size() != expectedBanks)
            return state.SkipWithError ("the scan found another number of banks");
        benchmark::DoNotOptimize (store.banks.isEmpty() ? 0 : store.banks[0]->folders.size() + store.banks[0]->presets.size());
    }
    state.counters[counter] = benchmark::Counter (static_cast<double> (state.iterations()) * static_cast<double> (state.range (0)),
                                                  benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// A bank of N folder names and no presets.
void scanBankOfFolders (benchmark::State& state)
{
    const auto count = static_cast<int> (state.range (0));
    scanBigBank (state, bigBankFolder ("folders", count, [count] (qel::Bank& bank)
                                       { bank.folders = folderNames (count); }),
                 "folder");
}

// A bank of N presets in two folders.
void scanBankOfPresets (benchmark::State& state)
{
    const auto count = static_cast<int> (state.range (0));
    scanBigBank (state, bigBankFolder ("presets", count, [count] (qel::Bank& bank)
                                       { fillBank (bank, count); }),
                 "preset");
}

// A bank whose meta object has N members besides its own, each of another
// name: no writer of ours makes one, but a bank from elsewhere may. Beyond
// BankFormat::maxJsonNames the scan leaves it out unparsed.
void scanBankOfMembers (benchmark::State& state)
{
    const auto count = static_cast<int> (state.range (0));
    static std::map<int, std::unique_ptr<Scratch>> made;
    auto& slot = made[count];
    if (slot == nullptr)
    {
        slot = std::make_unique<Scratch>();
        juce::MemoryOutputStream meta;
        meta << "{\"display_name\": \"Big\", \"version\": 1, \"preset_names\": []";
        for (const auto& name : folderNames (count))
            meta << ", \"" << name << "\": 0";
        meta << "}";
        juce::Array<ResourceItem> items;
        items.add ({ qel::BankFormat::metaEntryName, qel::BankFormat::metaEntryType, meta.getMemoryBlock() });
        juce::String error;
        if (! slot->folder.createDirectory() || ! writeResourceFile (slot->folder.getChildFile ("Big.qel"), items, error))
            std::abort();
    }
    scanBigBank (state, slot->folder, "member", count + 3 <= (int) qel::BankFormat::maxJsonNames ? 1 : 0);
}
} // namespace

BENCHMARK (scanLibrary)->Arg (10)->Arg (100)->Arg (1000)->Unit (benchmark::kMillisecond);
BENCHMARK (firstInstance)->Arg (10)->Arg (100)->Arg (1000)->Unit (benchmark::kMillisecond);
BENCHMARK (secondInstance)->Arg (0)->Arg (1000)->Unit (benchmark::kMicrosecond);
BENCHMARK_CAPTURE (loadPreset, uncached, false)->Unit (benchmark::kMicrosecond);
BENCHMARK_CAPTURE (loadPreset, cached, true)->Unit (benchmark::kMicrosecond);
BENCHMARK (writeBank)->Arg (100)->Arg (1000)->Arg (4000)->Unit (benchmark::kMillisecond);
BENCHMARK (scanBankOfFolders)->Arg (10000)->Arg (100000)->Arg (1000000)->Unit (benchmark::kMillisecond);
BENCHMARK (scanBankOfPresets)->Arg (1000)->Arg (10000)->Arg (100000)->Unit (benchmark::kMillisecond);
BENCHMARK (scanBankOfMembers)->Arg (250)->Arg (10000)->Arg (100000)->Arg (700000)->Unit (benchmark::kMillisecond);
