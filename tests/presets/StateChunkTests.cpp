// The state chunk read from outside: chunks whose XML the framework's parser
// takes apart differently from the markup scan before it, so that element or
// attribute names come out that no XML writer may write, are refused whole;
// nothing of them is kept, and the state saved afterwards reads back.
#include "PresetHostFixtures.h"

#include "presets/StateChunk.h"
#include "support/StateChunkText.h"

#include <string>
#include <utility>

using hosttest::HostedProcessor;

namespace
{
juce::MemoryBlock saveChunk (HostedProcessor& p)
{
    juce::MemoryBlock chunk;
    p.saveStateChunk (p.apvts, chunk);
    return chunk;
}

void restoreChunk (HostedProcessor& p, const juce::MemoryBlock& chunk)
{
    p.restoreStateChunk (p.apvts, chunk.getData(), (int) chunk.getSize());
}

// In each text the framework's parser would read the reference in the first
// value past its closing quote, and then take the text after it for an
// attribute whose name starts with a character that may only follow a name's
// first one: a name its writer asserts on when the state is saved again.
struct HostileChunk
{
    const char* label;
    const char* xml;
};

const HostileChunk hostileChunks[] {
    { "a hex reference cut short by its quote, then a name starting with a digit",
      R"(<Parameters><PARAM id="threshold" value="-5" a="&#x"/>" 1y="v"/></Parameters>)" },
    { "a hex reference cut short by its quote, then a name starting with a hyphen",
      R"(<Parameters><PARAM id="threshold" value="-5" a="&#x"/>" -y="v"/></Parameters>)" },
    { "a hex reference cut short by its quote, then a name starting with a full stop",
      R"(<Parameters><PARAM id="threshold" value="-5" a="&#x"/>" .y="v"/></Parameters>)" },
    { "a decimal reference running past its quote to a semicolon",
      R"(<Parameters><PARAM id="threshold" value="-5" a="&#1"/>;" 2z="v"/></Parameters>)" },
    { "an unknown entity running past its quote to a semicolon",
      R"(<Parameters><PARAM id="threshold" value="-5" a="&x"/>;" 3w="v"/></Parameters>)" },
    { "the bad name on the root element",
      R"(<Parameters a="&#x">" 4q="v"><PARAM id="threshold" value="-5"/></Parameters>)" },
    { "the bad name beside the preset's names",
      R"(<Parameters presetBank="Lib" presetName="Kick" a="&#x">" 5presetDirty="1"></Parameters>)" },
};

// A processor with settings and a current preset that a restore would change.
void setUp (HostedProcessor& p)
{
    p.setCurrentPresetByName ("Factory", "Drums/Kick");
    p.set ("threshold", -33.3f);
    p.set ("ratio", 6.25f);
    p.set ("detectorMode", 2.0f);
}
} // namespace

TEST (StateChunk, NamesTheParserMakesOutOfTextAreRefusedWhole)
{
    hosttest::UserFolder user;

    for (const auto& c : hostileChunks)
    {
        SCOPED_TRACE (c.label);
        HostedProcessor p;
        setUp (p);
        const auto before = saveChunk (p);
        const auto chunk = rawStateChunk (c.xml);

        EXPECT_EQ (qel::readStateChunk (chunk.getData(), (int) chunk.getSize(), "Parameters"), nullptr);
        restoreChunk (p, chunk);

        // Nothing changed, and the state saved now (with the test's own
        // logger back, so that any assertion of the writer fails) restores
        // into another instance as it was.
        const auto after = saveChunk (p);
        EXPECT_EQ (after, before);
        EXPECT_EQ (p.getCurrentPresetName(), "Drums/Kick");
        EXPECT_EQ (p.value ("threshold"), -33.3f);

        HostedProcessor other;
        restoreChunk (other, after);
        EXPECT_EQ (saveChunk (other), before);
        EXPECT_EQ (other.value ("ratio"), 6.25f);
        EXPECT_EQ (other.value ("detectorMode"), 2.0f);
    }
}

// References the parser would read wrongly, and a NUL inside the text, are
// refused before the parser sees them (in Debug any assertion of the parser
// fails the test); the references the framework's writer writes are read.
TEST (StateChunk, OnlyWellFormedReferencesReachTheParser)
{
    const std::pair<const char*, std::string> refused[] {
        { "a hex reference at the end of the text", std::string (R"(<Parameters a="&#x)") },
        { "a hex reference at the end of the text, NULs after it", std::string ("<Parameters a=\"&#x\0\0\0\"/>", 24) },
        { "a NUL in a value", std::string ("<Parameters a=\"\0\"/>", 19) },
        { "a decimal reference without its semicolon", R"(<Parameters a="&#12"/>)" },
        { "a hex reference without digits", R"(<Parameters a="&#x;"/>)" },
        { "a reference to NUL", R"(<Parameters a="&#0;"/>)" },
        { "a reference past the last character", R"(<Parameters a="&#x110000;"/>)" },
        { "a reference with too many digits", R"(<Parameters a="&#0000000065;"/>)" },
        { "an unknown entity", R"(<Parameters a="&nbsp;"/>)" },
        { "a bare ampersand in a value", R"(<Parameters a="R&B"/>)" },
        { "a bare ampersand between elements", R"(<Parameters>&<PARAM id="ratio" value="2"/></Parameters>)" },
    };
    for (const auto& [label, xml] : refused)
    {
        SCOPED_TRACE (label);
        const auto chunk = rawStateChunk (xml);
        EXPECT_EQ (qel::readStateChunk (chunk.getData(), (int) chunk.getSize(), "Parameters"), nullptr);
    }

    const auto chunk = rawStateChunk (R"(<Parameters a="&amp;&lt;&gt;&quot;&apos; &#233;&#xe9;&#xE9;"/>)");
    const auto xml = qel::readStateChunk (chunk.getData(), (int) chunk.getSize(), "Parameters");
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getStringAttribute ("a"), juce::String (juce::CharPointer_UTF8 ("&<>\"' \xc3\xa9\xc3\xa9\xc3\xa9")));
}
