// The state chunk read from outside: chunks whose XML the framework's parser
// takes apart differently from the markup scan before it, so that element or
// attribute names come out that no XML writer may write, are refused whole;
// nothing of them is kept, and the state saved afterwards reads back.
#include "PresetHostFixtures.h"

#include "presets/StateChunk.h"
#include "support/StateChunkText.h"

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

// Stands in for the test's logger while the framework's parser reads a hostile
// chunk: the parser asserts on an attribute name outside the XML name rule
// (and keeps the attribute), which the chunk reader then turns away. That one
// assertion is noted; any other still fails the test.
class ParserAssertions final : public juce::Logger
{
public:
    ParserAssertions()
        : previous (juce::Logger::getCurrentLogger())
    {
        juce::Logger::setCurrentLogger (this);
    }
    ~ParserAssertions() override { juce::Logger::setCurrentLogger (previous); }

    void logMessage (const juce::String& message) override
    {
        if (message.startsWith ("JUCE Assertion failure") && message.endsWith ("juce_XmlElement.cpp:72"))
            return;
        if (previous != nullptr)
            previous->writeToLog (message);
    }

private:
    juce::Logger* previous;
};

// Each text passes the markup scan: the scan sees the bad name as text
// between elements or inside a value. The parser reads the reference in the
// first value past its closing quote and then takes that text for an
// attribute, whose name starts with a character that may only follow a name's
// first one.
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

        {
            ParserAssertions parser;
            EXPECT_EQ (qel::readStateChunk (chunk.getData(), (int) chunk.getSize(), "Parameters"), nullptr);
            restoreChunk (p, chunk);
        }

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
