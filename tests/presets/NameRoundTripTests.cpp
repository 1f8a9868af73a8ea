// Bank and preset names of any Unicode text: written into a bank file and
// found again, byte for byte, by a fresh store's scan; saved in a state chunk
// and restored, finding their preset again. The names' bytes are spelled out
// here as UTF-8, not produced by the code under test.
#include "PresetHostFixtures.h"

#include <string>

using namespace banktest;
using hosttest::HostedProcessor;

namespace
{
struct NameCase
{
    const char* label;
    const char* bank;
    const char* preset; // a path: "/" parts it into folders
};

const NameCase nameCases[] {
    { "above U+FFFF", "Keys \xf0\x9f\x8e\xb9", "Pads/\xf0\x9f\x8e\xb9 Warm" },
    { "BMP", "Gr\xc3\xb6\xc3\x9f"
             "e \xe2\x82\xac \xe6\x97\xa5\xe6\x9c\xac",
      "R\xc3\xa9glages/Voix \xe2\x98\x83" },
    { "combining marks", "Cafe\xcc\x81", "A\xcc\x88\xcc\xa3/n\xcc\x83o \xe0\xa4\x95\xe0\xa5\x8d\xe0\xa4\xb7" },
    { "markup", "<b>Bank</b> & 'Co'", "<x a=\"1\"/>&amp;&#127929;" },
    { "quotes and backslash", "\"Quoted\" back\\slash", "Dir\\/\\\"x\\u0041\"" },
    { "control characters", "Tab\tLine\nReturn\r", "Bell\x07 Esc\x1b Del\x7f Unit\x1f" },
    { "edge code points", "\xef\xbf\xbd \xf4\x8f\xbf\xbf", "\xf0\x90\x80\x80/\xef\xbf\xbf" },
    { "escape look-alikes", "\\ud83c\\udfb9", "\\\\u00e9 \\uD83C" },
};

juce::String utf8 (const char* text) { return juce::String::fromUTF8 (text); }

std::string bytes (const juce::String& text) { return text.toStdString(); }

// A bank file in folder, written by the library: a bank created as "Names",
// given the case's name, holding the case's preset (threshold -21) and a
// folder of the same path.
void writeNamedBank (const juce::File& folder, const NameCase& c)
{
    qel::SharedBanks store;
    juce::String error;
    const auto index = store.createUserBank ("Names", folder, error);
    ASSERT_GE (index, 0) << error;
    ASSERT_TRUE (store.renameBank (index, utf8 (c.bank), error)) << error;
    ASSERT_TRUE (store.addFolder (index, utf8 (c.preset), error)) << error;
    juce::StringPairArray values;
    values.set ("threshold", "-21");
    ASSERT_TRUE (store.addPreset (index, utf8 (c.preset), values, error)) << error;
}

// What a fresh store finds in folder: its one bank's names, preset, folders
// and the preset's threshold.
void expectScannedNames (const juce::File& folder, const NameCase& c, qel::SharedBanks& store)
{
    store.rescanBanks (folder.getSiblingFile ("no-factory"), folder);
    ASSERT_EQ (store.banks.size(), 1);
    const auto& bank = *store.banks[0];
    EXPECT_EQ (bytes (bank.displayName), c.bank);
    ASSERT_EQ (bank.presets.size(), 1);
    EXPECT_EQ (bytes (bank.presets[0].name), c.preset);
    ASSERT_EQ (bank.folders.size(), 1);
    EXPECT_EQ (bytes (bank.folders[0]), c.preset);
    EXPECT_EQ (store.findPresetByNames (utf8 (c.bank), utf8 (c.preset)), (qel::PresetLocation { 0, 0 }));
    EXPECT_EQ (store.getPresetParams (0, 0).getProperty ("threshold", {}).toString(), "-21");
}
} // namespace

TEST (NameRoundTrip, BankFileWrittenAndScannedAgain)
{
    for (const auto& c : nameCases)
    {
        SCOPED_TRACE (c.label);
        ScratchFolder scratch;
        const auto user = scratch.file ("user");
        writeNamedBank (user, c);

        // The file reads right with the framework's plain parser too, as
        // earlier builds of the library read it.
        const auto meta = juce::JSON::parse (entryText (user.getChildFile ("Names.qel"), "__PRESET_META__"));
        EXPECT_EQ (bytes (meta["display_name"].toString()), c.bank);
        EXPECT_EQ (bytes (meta["preset_names"][0].toString()), c.preset);

        qel::SharedBanks fresh;
        expectScannedNames (user, c, fresh);

        // Names as a scan found them, written again by a change of the bank
        // and scanned once more, are still the same bytes.
        juce::String error;
        ASSERT_TRUE (fresh.checkBankWritable (0, error)) << error;
        fresh.banks[0]->folders.clear();
        ASSERT_TRUE (fresh.addFolder (0, utf8 (c.preset), error)) << error;
        qel::SharedBanks third;
        expectScannedNames (user, c, third);
    }
}

TEST (NameRoundTrip, SurrogatePairEscapesWrittenElsewhereReadAsOneCharacter)
{
    struct Case
    {
        const char* escaped; // as it stands between the quotes of the JSON text
        const char* expected;
    };
    const Case cases[] {
        { R"(Keys \ud83c\udfb9)", "Keys \xf0\x9f\x8e\xb9" },
        { R"(\uD83C\uDFB9\uD834\uDD1E)", "\xf0\x9f\x8e\xb9\xf0\x9d\x84\x9e" },
        { R"(\ud800\udc00 \udbff\udfff)", "\xf0\x90\x80\x80 \xf4\x8f\xbf\xbf" },
        { R"(Caf\u00e9 \u2603)", "Caf\xc3\xa9 \xe2\x98\x83" },
        { R"(\\ud83c\\udfb9)", "\\ud83c\\udfb9" },
        { R"(\\\ud83c\udfb9)", "\\\xf0\x9f\x8e\xb9" },
        { R"(\"\ud83c\udfb9\")", "\"\xf0\x9f\x8e\xb9\"" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.escaped);
        ScratchFolder scratch;
        simpleBank (c.escaped, { std::string ("Dir/") + c.escaped }, { c.escaped }).writeTo (scratch.file ("user/Bank.qel"));

        qel::SharedBanks store;
        store.rescanBanks (scratch.file ("factory"), scratch.file ("user"));
        ASSERT_EQ (store.banks.size(), 1);
        EXPECT_EQ (bytes (store.banks[0]->displayName), c.expected);
        ASSERT_EQ (store.banks[0]->presets.size(), 1);
        EXPECT_EQ (bytes (store.banks[0]->presets[0].name), std::string ("Dir/") + c.expected);
        EXPECT_EQ (bytes (store.banks[0]->folders[0]), c.expected);
    }
}

TEST (NameRoundTrip, StateChunkFindsItsPresetAgain)
{
    for (const auto& c : nameCases)
    {
        SCOPED_TRACE (c.label);
        hosttest::UserFolder user;
        writeNamedBank (user.get(), c);

        juce::MemoryBlock chunk;
        {
            HostedProcessor first;
            const auto found = first.getBanks()->findPresetByNames (utf8 (c.bank), utf8 (c.preset));
            ASSERT_TRUE (found.found());
            ASSERT_TRUE (first.loadPreset (found.bank, found.preset));
            first.saveStateChunk (first.apvts, chunk);
        }

        // The last host is gone, so the next one scans the library afresh.
        HostedProcessor second;
        second.restoreStateChunk (second.apvts, chunk.getData(), (int) chunk.getSize());
        EXPECT_EQ (bytes (second.getCurrentBankName()), c.bank);
        EXPECT_EQ (bytes (second.getCurrentPresetName()), c.preset);
        EXPECT_EQ (second.getCurrentBankIndex(), 0);
        EXPECT_EQ (second.getCurrentPresetIndex(), 0);
        EXPECT_EQ (second.value ("threshold"), -21.0f);
    }
}

// A state saved while the library still read such names as two surrogates
// names them as two character references; it finds its preset all the same.
TEST (NameRoundTrip, StateNamingACharacterAsTwoSurrogatesFindsItsPreset)
{
    hosttest::UserFolder user;
    const NameCase& emoji = nameCases[0];
    writeNamedBank (user.get(), emoji);

    const auto chunkOf = [] (const juce::String& xml)
    {
        juce::MemoryBlock chunk;
        juce::AudioProcessor::copyXmlToBinary (*juce::parseXML (xml), chunk);
        return chunk;
    };
    const auto chunk = chunkOf (R"(<Parameters presetBank="Keys &#55356;&#57273;" presetName="Pads/&#55356;&#57273; Warm" presetDirty="1"/>)");

    HostedProcessor p;
    p.restoreStateChunk (p.apvts, chunk.getData(), (int) chunk.getSize());
    EXPECT_EQ (bytes (p.getCurrentBankName()), emoji.bank);
    EXPECT_EQ (bytes (p.getCurrentPresetName()), emoji.preset);
    EXPECT_EQ (p.getCurrentPresetIndex(), 0);
    EXPECT_TRUE (p.isPresetDirty());
}
