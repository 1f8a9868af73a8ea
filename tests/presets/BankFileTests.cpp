// The bank file format: entry names, the meta object, reading presets through
// the cache, writing whole banks, and the read bounds for hostile files.
#include "support/BankFixtures.h"

#include "presets/BankFile.h"
#include "presets/SharedBanks.h"

using namespace banktest;

namespace
{
// A store holding the banks of one user folder, scanned the way start-up does.
struct ScannedStore
{
    ScratchFolder scratch;
    qel::SharedBanks store;

    juce::File user() const { return scratch.file ("user"); }

    void scan() { store.rescanBanks (scratch.file ("factory"), user()); }

    qel::Bank& bank (int i) { return *store.banks.getUnchecked (i); }
};

juce::String paramsText (const juce::var& params) { return juce::JSON::toString (params, true); }
} // namespace

TEST (PresetEntryName, PadsToThreeDigits)
{
    const std::pair<int, const char*> cases[] { { 0, "preset_000" }, { 7, "preset_007" }, { 42, "preset_042" }, { 999, "preset_999" }, { 1000, "preset_1000" }, { 12345, "preset_12345" } };
    for (const auto& [index, expected] : cases)
        EXPECT_EQ (qel::presetEntryName (index), expected) << index;
}

TEST (LoadBankIndex, MetaObjectsGiveTheirLists)
{
    struct Case
    {
        const char* meta;
        std::vector<std::string> presets;
        std::vector<std::string> folders;
    };
    const Case cases[] {
        { R"({"preset_names": ["A", "B"]})", { "A", "B" }, {} },
        { R"({"preset_names": [7, "x/y", true]})", { "7", "x/y", "1" }, {} },
        { R"({"preset_names": "A"})", {}, {} },
        { R"({"version": 1})", {}, {} },
        { R"({"preset_names": ["A", "A"], "folder_names": ["X", "X", "Y", "x"]})", { "A", "A" }, { "X", "Y", "x" } },
        // Each folder stays where it first occurs; its own kind of text counts.
        { R"({"folder_names": ["b", "a", "b", "", "c/d", "a", "", "7", 7, "c/d ", "c"]})", {}, { "b", "a", "", "c/d", "7", "c/d ", "c" } },
        { R"([1, 2])", {}, {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.meta);
        qel::Bank bank;
        bank.presets.add ({ "stale", "preset_009" });
        bank.cache.add (juce::var (1));
        bank.folders.add ("stale");

        qel::loadBankIndex (juce::JSON::parse (c.meta), bank);

        ASSERT_EQ (bank.presets.size(), (int) c.presets.size());
        EXPECT_EQ (bank.cache.size(), bank.presets.size());
        for (int i = 0; i < bank.presets.size(); ++i)
        {
            EXPECT_EQ (bank.presets[i].name, juce::String (c.presets[(size_t) i]));
            EXPECT_EQ (bank.presets[i].entryName, qel::presetEntryName (i));
            EXPECT_TRUE (bank.cache[i].isVoid());
        }
        juce::StringArray folders;
        for (const auto& f : c.folders)
            folders.add (f);
        EXPECT_EQ (bank.folders, folders);
    }
}

TEST (ReadPreset, UnreadableEntriesReadAsVoidEveryTime)
{
    ScannedStore s;
    auto spec = simpleBank ("Bank", { "Good", "Array", "Null", "Broken", "Missing" });
    spec.entries[1].second = "[1,2]";
    spec.entries[2].second = "null";
    spec.entries[3].second = "{\"name\":";
    spec.entries.pop_back(); // preset_004 is not there
    spec.writeTo (s.user().getChildFile ("Bank.qel"));
    s.scan();

    ASSERT_EQ (s.store.banks.size(), 1);
    auto& bank = s.bank (0);
    ASSERT_EQ (bank.presets.size(), 5);

    for (int attempt = 0; attempt < 2; ++attempt)
    {
        EXPECT_TRUE (s.store.readPreset (bank, 0).isObject());
        for (int i = 1; i < 5; ++i)
        {
            EXPECT_TRUE (s.store.readPreset (bank, i).isVoid()) << i;
            EXPECT_TRUE (bank.cache[i].isVoid()) << i;
        }
        EXPECT_TRUE (s.store.readPreset (bank, -1).isVoid());
        EXPECT_TRUE (s.store.readPreset (bank, 5).isVoid());
    }

    // The cached object is the one every reader gets.
    EXPECT_EQ (s.store.readPreset (bank, 0).getDynamicObject(), bank.cache[0].getDynamicObject());
    EXPECT_EQ (paramsText (s.store.getPresetParams (0, 0)), R"({"threshold": "-1"})");
    EXPECT_TRUE (s.store.getPresetParams (1, 0).isVoid());
    EXPECT_TRUE (s.store.getPresetParams (-1, 0).isVoid());
}

TEST (ReadPreset, EnciphersAndPlainEntriesReadAlike)
{
    ScannedStore s;
    const containertest::KeyPair keys (512, 3);
    s.store.bankPublicKey = keys.publicText();

    auto spec = simpleBank ("Secret", { "Hidden" });
    auto c = spec.container();
    const auto plaintext = containertest::gzipOf (bytesOf (spec.entries[0].second));
    c.entries[1].flags = 3;
    c.entries[1].payload = containertest::encipher (plaintext, containertest::numberOfBytes (32, 5), keys);
    s.scratch.write ("user/Secret.qel", c.build());
    s.scan();

    ASSERT_EQ (s.store.banks.size(), 1);
    EXPECT_EQ (paramsText (s.store.getPresetParams (0, 0)), R"({"threshold": "-1"})");
}

TEST (WriteBank, EmptyBankIsOneMetaEntry)
{
    ScannedStore s;
    qel::Bank bank;
    bank.displayName = "Empty";
    bank.file = s.scratch.file ("Empty.qel");

    juce::String error = "untouched";
    ASSERT_TRUE (s.store.writeBank (bank, error));
    EXPECT_EQ (error, "untouched");
    EXPECT_EQ (entryNames (bank.file), juce::StringArray ("__PRESET_META__"));
    EXPECT_EQ (entryText (bank.file, "__PRESET_META__"), R"({"display_name": "Empty", "version": 1, "preset_names": []})");
}

TEST (WriteBank, RemovingAPresetRenumbersWithoutGaps)
{
    ScannedStore s;
    auto spec = simpleBank ("Bank", { "A", "Dir/B", "C" }, { "Dir", "Empty" });
    spec.entries[0] = { "preset_000", presetText ("A", "-1") };
    spec.writeTo (s.user().getChildFile ("Bank.qel"));
    s.scan();
    auto& bank = s.bank (0);

    bank.presets.remove (0);
    bank.cache.remove (0);
    juce::String error;
    ASSERT_TRUE (s.store.writeBank (bank, error)) << error;

    EXPECT_EQ (entryNames (bank.file), juce::StringArray ("__PRESET_META__", "preset_000", "preset_001"));
    EXPECT_EQ (entryText (bank.file, "__PRESET_META__"),
               R"({"display_name": "Bank", "version": 1, "preset_names": ["Dir/B", "C"], "folder_names": ["Dir", "Empty"]})");
    EXPECT_EQ (entryText (bank.file, "preset_000"), R"({"name": "Dir/B", "params": {"threshold": "-2"}})");
    EXPECT_EQ (entryText (bank.file, "preset_001"), R"({"name": "C", "params": {"threshold": "-3"}})");

    // The reopened container serves later reads from the new file.
    bank.cache.set (1, {});
    EXPECT_EQ (paramsText (s.store.getPresetParams (0, 1)), R"({"threshold": "-3"})");
}

TEST (WriteBank, ListedPresetWithoutEntryIsWrittenAsNull)
{
    ScannedStore s;
    auto spec = simpleBank ("Bank", { "A", "B" });
    spec.entries.pop_back();
    spec.writeTo (s.user().getChildFile ("Bank.qel"));
    s.scan();
    auto& bank = s.bank (0);
    EXPECT_TRUE (s.store.getPresetParams (0, 1).isVoid());

    juce::String error;
    ASSERT_TRUE (s.store.writeBank (bank, error)) << error;
    EXPECT_EQ (entryText (bank.file, "preset_001"), "null");
    EXPECT_EQ (bank.presets.size(), 2);
    EXPECT_TRUE (s.store.getPresetParams (0, 1).isVoid());
}

// A failed write leaves the old file, so the in-memory entry names must keep
// describing it: a preset that could not be read must not then be read
// through another preset's entry of the old file.
TEST (WriteBank, FailedWriteKeepsTheOldEntryNames)
{
    ScannedStore s;
    auto spec = simpleBank ("Bank", { "A", "B", "C" });
    spec.entries.erase (spec.entries.begin() + 1); // B has no entry
    const auto file = spec.writeTo (s.user().getChildFile ("Bank.qel"));
    s.scan();
    auto& bank = s.bank (0);

    // The writer's temporary file cannot be created: a folder is in its way.
    ASSERT_TRUE (file.getSiblingFile ("Bank.tmp").createDirectory().wasOk());

    bank.presets.remove (0);
    bank.cache.remove (0);
    juce::String error;
    EXPECT_FALSE (s.store.writeBank (bank, error));
    EXPECT_EQ (error, "Cannot open for writing: " + file.getSiblingFile ("Bank.tmp").getFullPathName());

    EXPECT_EQ (bank.presets[0].entryName, "preset_001");
    EXPECT_EQ (bank.presets[1].entryName, "preset_002");
    EXPECT_TRUE (s.store.getPresetParams (0, 0).isVoid()) << paramsText (s.store.getPresetParams (0, 0));
    EXPECT_EQ (paramsText (s.store.getPresetParams (0, 1)), R"({"threshold": "-3"})");

    // Once the write goes through, the names follow the new file.
    ASSERT_TRUE (file.getSiblingFile ("Bank.tmp").deleteRecursively());
    ASSERT_TRUE (s.store.writeBank (bank, error)) << error;
    EXPECT_EQ (bank.presets[0].entryName, "preset_000");
    EXPECT_EQ (entryText (file, "preset_000"), "null");
}

TEST (BankReadBounds, HostileEntriesReadAsMissing)
{
    ScannedStore s;
    const containertest::KeyPair keys (512, 3);
    s.store.bankPublicKey = keys.publicText();

    // A preset that inflates far beyond any real one.
    const std::string huge ((size_t) qel::BankFormat::maxPresetBytes + 1, ' ');
    // JSON nested deeper than any preset.
    const auto deep = std::string (10000, '[') + std::string (10000, ']');
    // An enciphered payload whose wrapped key is far wider than the bank key.
    juce::MemoryOutputStream wideKey;
    wideKey.writeInt (1 << 20);
    wideKey.writeRepeatedByte (0x7f, 1 << 20);
    wideKey.write ("abc", 3);

    auto spec = simpleBank ("Bank", { "Huge", "Deep", "WideKey", "Fine" });
    spec.entries[0].second = "{\"params\":{}}" + huge;
    spec.entries[1].second = "{\"params\":" + deep + "}";
    auto c = spec.container();
    c.entries[3].flags = 2;
    c.entries[3].payload = wideKey.getMemoryBlock();
    s.scratch.write ("user/Bank.qel", c.build());
    s.scan();

    ASSERT_EQ (s.store.banks.size(), 1);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE (s.store.getPresetParams (0, i).isVoid()) << i;
    EXPECT_EQ (paramsText (s.store.getPresetParams (0, 3)), R"({"threshold": "-4"})");
}

TEST (BankReadBounds, HugeMetaDropsTheBank)
{
    ScannedStore s;
    BankSpec spec;
    spec.meta = R"({"display_name": "Big", "preset_names": []})" + std::string ((size_t) qel::BankFormat::maxMetaBytes, ' ');
    spec.writeTo (s.user().getChildFile ("Big.qel"));
    simpleBank ("Small", { "A" }).writeTo (s.user().getChildFile ("Small.qel"));
    s.scan();

    ASSERT_EQ (s.store.banks.size(), 1);
    EXPECT_EQ (s.store.banks[0]->displayName, "Small");
}

// Objects with many different member names cost the framework's parser time
// growing with the square of their number, so beyond BankFormat::maxJsonNames
// (all objects of an entry together) the entry is not parsed; repeated names,
// and strings that are values, do not count. Nesting is bounded as well.
TEST (BankReadBounds, ManyMemberNamesOrDeepNestingAreNotParsed)
{
    const auto limit = (int) qel::BankFormat::maxJsonNames;
    // ", "<prefix>0": 0, "<prefix>1": 0, ..." for count names.
    const auto members = [] (const std::string& prefix, int count)
    {
        std::string text;
        for (int i = 0; i < count; ++i)
            text += ", \"" + prefix + std::to_string (i) + "\": 0";
        return text;
    };
    const auto repeated = [] (const std::string& name, int count)
    {
        std::string text;
        for (int i = 0; i < count; ++i)
            text += ", \"" + name + "\": " + std::to_string (i);
        return text;
    };
    std::string values;
    for (int i = 0; i < 5000; ++i)
        values += ", \"v" + std::to_string (i) + "\"";

    struct Case
    {
        const char* label;
        std::string meta;
        bool listed;
    };
    // The meta's own names: display_name and preset_names.
    const Case cases[] {
        { "at the bound", R"({"display_name": "B", "preset_names": ["A"])" + members ("n", limit - 2) + "}", true },
        { "one beyond", R"({"display_name": "B", "preset_names": ["A"])" + members ("n", limit - 1) + "}", false },
        { "names of nested objects count", R"({"display_name": "B", "preset_names": ["A", {"x": 0)" + members ("n", limit - 2) + "}]}", false },
        { "a name escaped differently counts again", R"({"display_name": "B", "preset_names": ["A"], "\u0064isplay_name": 1)" + members ("n", limit - 2) + "}", false },
        { "repeated names", R"({"display_name": "B", "preset_names": ["A"])" + repeated ("n", 20000) + "}", true },
        { "values are no names", R"({"display_name": "B", "preset_names": ["A")" + values + "]}", true },
        // The parser takes single-quoted strings too: a double quote inside
        // one must not hide the names or the brackets that follow it.
        { "a double quote in a single-quoted string", R"({"display_name": "B", "preset_names": ["A", 'q"'])" + members ("n", limit - 1) + "}", false },
        { "nesting after a single-quoted string", R"({"display_name": "B", "preset_names": ["A", '"', )" + std::string (40, '[') + std::string (40, ']') + "]}", false },
        { "a single-quoted string", R"({"display_name": "B", "preset_names": ['A', '"\ud83c\udfb9'])" + members ("n", limit - 2) + "}", true },
        { "names inside strings are text", R"({"display_name": "B", "preset_names": ["A", "{\"x\": 0, \"y\": 1}"])" + members ("n", limit - 2) + "}", true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        ScannedStore s;
        BankSpec spec;
        spec.meta = c.meta;
        spec.entries.emplace_back ("preset_000", presetText ("A", "-1"));
        spec.writeTo (s.user().getChildFile ("Bank.qel"));
        s.scan();
        EXPECT_EQ (s.store.banks.size(), c.listed ? 1 : 0);
    }

    // A preset too: beyond the bound it cannot be read.
    ScannedStore s;
    auto spec = simpleBank ("Bank", { "Within", "Beyond" });
    spec.entries[0].second = R"({"name": "Within", "params": {"threshold": "-1")" + members ("p", limit - 3) + "}}";
    spec.entries[1].second = R"({"name": "Beyond", "params": {"threshold": "-2")" + members ("p", limit - 2) + "}}";
    spec.writeTo (s.user().getChildFile ("Bank.qel"));
    s.scan();
    ASSERT_EQ (s.store.banks.size(), 1);
    EXPECT_EQ (s.store.getPresetParams (0, 0).getProperty ("threshold", {}).toString(), "-1");
    EXPECT_TRUE (s.store.getPresetParams (0, 1).isVoid());
}

//==============================================================================
namespace
{
juce::var parsedJson (const std::string& text)
{
    return qel::parseBankJson (juce::MemoryBlock (text.data(), text.size()));
}
} // namespace

TEST (BankJson, NumbersOfAnyLengthReadAsFiniteValuesOfTheirKind)
{
    enum class Kind
    {
        integer,
        floating
    };
    struct Case
    {
        std::string number;
        Kind kind;
        double expected;
    };
    // Beyond this the magnitude means "larger than any setting" and is kept
    // as this: a double that reads back finite everywhere.
    const auto largest = 1.0e300;
    const Case cases[] {
        { "7", Kind::integer, 7.0 },
        { "-12", Kind::integer, -12.0 },
        { "- 5", Kind::integer, -5.0 }, // the framework's parser allows the space
        { "0007", Kind::integer, 7.0 },
        { "123456789012345678", Kind::integer, 123456789012345678.0 },
        { "1.5", Kind::floating, 1.5 },
        { "-20.04", Kind::floating, -20.04 },
        { "1e2", Kind::floating, 100.0 },
        { "5.", Kind::floating, 5.0 },
        { "1E-3", Kind::floating, 0.001 },
        { "-0.0", Kind::floating, -0.0 },
        // Too many digits for a 64-bit integer: a double, no overflow.
        { "123456789012345678901234567890", Kind::floating, 1.2345678901234568e29 },
        // A double whose shortest text has no exponent: as many digits again.
        { "1111008000000004096000", Kind::floating, 1.111008000000004096e21 },
        { std::string (4000, '9'), Kind::floating, largest },
        // Exponents no double reaches, and ones that overflow an int.
        { "1e999", Kind::floating, largest },
        { "-9.5999e9942779541", Kind::floating, -largest },
        { "1e300", Kind::floating, largest },
        { "-1.5e300", Kind::floating, -largest },
        { "1e-99999999999999999999", Kind::floating, 0.0 },
    };

    for (const auto& c : cases)
    {
        const auto text = "{\"a\":" + c.number + ",\"b\":[" + c.number + "],\"c\":\"" + c.number + "\"}";
        const auto parsed = parsedJson (text);
        ASSERT_TRUE (parsed.isObject()) << text.substr (0, 60);

        for (const auto& value : { parsed["a"], parsed["b"][0] })
        {
            if (c.kind == Kind::integer)
                EXPECT_TRUE (value.isInt() || value.isInt64()) << c.number.substr (0, 40);
            else
                EXPECT_TRUE (value.isDouble()) << c.number.substr (0, 40);
            // Exact natively; the framework's own reader in the Windows build
            // may miss the last digit of a long number.
            EXPECT_DOUBLE_EQ (static_cast<double> (value), c.expected) << c.number.substr (0, 40);
        }
        // The same characters in a string stay text.
        EXPECT_EQ (parsed["c"].toString(), juce::String (c.number)) << c.number.substr (0, 40);
    }
}

TEST (BankJson, StringsInEitherQuoteAreLeftAsTheyAre)
{
    const auto parsed = parsedJson (R"({"a":"x\"-1e999","b":'it -5',"c":"\\", "d":-3})");
    ASSERT_TRUE (parsed.isObject());
    EXPECT_EQ (parsed["a"].toString(), "x\"-1e999");
    EXPECT_EQ (parsed["b"].toString(), "it -5");
    EXPECT_EQ (parsed["c"].toString(), "\\");
    EXPECT_EQ (static_cast<int> (parsed["d"]), -3);
}

TEST (BankJson, MalformedNumbersAreRejected)
{
    const char* const texts[] {
        R"({"a":--5})",
        R"({"a":-})",
        R"({"a":-x})",
        R"({"a":5abc})",
        R"({"a":1.2.3})",
        R"({"a":1e5e5})",
        R"({"a":0x10})",
        R"({"a":1e})",
        R"({"a":1e+})",
        R"({"a":.5})",
        R"({"a":-.5})",
        R"({"a":nan})",
        R"({"a":-inf})",
        R"([1, 2-3])",
    };
    for (const auto* text : texts)
        EXPECT_TRUE (parsedJson (text).isVoid()) << text;
}
