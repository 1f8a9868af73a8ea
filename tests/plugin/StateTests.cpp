// Saving and restoring the processor's state as a host does.
#include <gtest/gtest.h>

#include "plugin/QuillmarProcessor.h"
#include "support/ProductAccess.h"
#include "support/Parameters.h"
#include "support/StateChunkText.h"

#include <memory>

namespace
{
using testsupport::setParameter;

juce::MemoryBlock saveState (QuillmarProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return block;
}

const std::pair<const char*, float> nonDefaults[] {
    { "inputGain", -7.5f },
    { "threshold", -33.3f },
    { "ratio", 6.25f },
    { "kneeWidth", 10.0f },
    { "attack", 0.37f },
    { "release", 880.0f },
    { "makeupGain", 12.5f },
    { "detectorMode", 3.0f },
    { "detectionType", 2.0f },
    { "autoMakeup", 1.0f },
};

// Reads the live parameter values and not the saved tree. The small tolerance allows for rounding,
// as a value like -33.3 has no exact float.
void expectNonDefaults (QuillmarProcessor& processor)
{
    for (const auto& [id, value] : nonDefaults)
        EXPECT_NEAR (processor.apvts.getRawParameterValue (id)->load(), value, 1.0e-4f) << id;
}
} // namespace

TEST (State, ChunkIsTheFrameworkXmlBlockOfTheParameterTree)
{
    QuillmarProcessor processor;
    const auto block = saveState (processor);

    ASSERT_GT (block.getSize(), 9u);
    // The layout checked from here on: four bytes of magic, four bytes of length, the XML text,
    // and a zero byte that the length does not count. Both numbers are little-endian on any
    // machine.
    const auto* bytes = static_cast<const juce::uint8*> (block.getData());
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes), 0x21324356u); // "VC2!"
    const auto length = static_cast<size_t> (juce::ByteOrder::littleEndianInt (bytes + 4));
    // Must stop the test on a mismatch, because the next line uses the length to index into the
    // block.
    ASSERT_EQ (block.getSize(), 8 + length + 1);
    EXPECT_EQ (bytes[8 + length], 0);

    const auto xml = juce::parseXML (juce::String::fromUTF8 (reinterpret_cast<const char*> (bytes + 8), static_cast<int> (length)));
    ASSERT_NE (xml, nullptr);
    EXPECT_TRUE (xml->hasTagName ("Parameters"));
    // One child per parameter: the chunk also lists those still at their defaults.
    EXPECT_EQ (xml->getNumChildElements(), 10);

    const auto* threshold = xml->getChildByAttribute ("id", "threshold");
    ASSERT_NE (threshold, nullptr);
    EXPECT_TRUE (threshold->hasTagName ("PARAM"));
    // The value is stored in the parameter's own unit, here dB, and not normalised to 0 to 1.
    EXPECT_DOUBLE_EQ (threshold->getDoubleAttribute ("value"), -20.0);
}

TEST (State, SaveRestoreSaveGivesTheSameBytes)
{
    QuillmarProcessor original;
    for (const auto& [id, value] : nonDefaults)
        setParameter (original, id, value);

    const auto saved = saveState (original);

    QuillmarProcessor restored;
    restored.setStateInformation (saved.getData(), static_cast<int> (saved.getSize()));
    expectNonDefaults (restored);

    // Comparing bytes is stricter than comparing values: an extra attribute, another order of the
    // children or a number printed differently would also fail.
    EXPECT_EQ (saveState (restored), saved);
}

TEST (State, RestoredParametersReachTheEngineAtTheNextBlock)
{
    QuillmarProcessor original;
    for (const auto& [id, value] : nonDefaults)
        setParameter (original, id, value);
    const auto saved = saveState (original);

    QuillmarProcessor restored;
    // Prepared and run once on the defaults, so the engine has already taken a full set of
    // parameters before the restore replaces them.
    restored.prepareToPlay (48000.0, 64);
    juce::AudioBuffer<float> buffer (2, 64);
    buffer.clear();
    juce::MidiBuffer midi;
    restored.processBlock (buffer, midi);
    // If the mode were 3 already, finding it after the restore would prove nothing.
    ASSERT_EQ (QuillmarProcessorTestAccess::engine (restored).detectorMode, 0);

    restored.setStateInformation (saved.getData(), static_cast<int> (saved.getSize()));
    // The restore only changes the parameters; this block is what carries them into the engine.
    restored.processBlock (buffer, midi);

    const auto& engine = QuillmarProcessorTestAccess::engine (restored);
    EXPECT_EQ (engine.detectorMode, 3);
    EXPECT_EQ (engine.detectionType, 2);
    EXPECT_TRUE (engine.autoMakeup);
    EXPECT_NEAR (engine.thresholdDb, -33.3f, 1.0e-4f);
    EXPECT_NEAR (engine.releaseMs, 880.0f, 1.0e-3f);
}

TEST (State, ChunksThatAreNotOurStateChangeNothing)
{
    QuillmarProcessor processor;
    // A current preset, modified by the settings: its name and mark are part
    // of what must survive a bad chunk.
    processor.setCurrentPresetByName ("Factory", "Drums/Kick");
    // The edits come after the preset is chosen, and that is what leaves it marked as modified at
    // the end of the test.
    for (const auto& [id, value] : nonDefaults)
        setParameter (processor, id, value);
    // Serves twice: as the bytes each later save must match, and as the valid chunk that several
    // of the bad ones are made from by changing a single thing.
    const auto before = saveState (processor);

    // Wraps the text in a correct header, so a chunk made here can be turned down only for its
    // content. The parse result is dereferenced, so the text has to be something the parser
    // accepts.
    auto xmlChunk = [] (const juce::String& xmlText)
    {
        juce::MemoryBlock block;
        juce::AudioProcessor::copyXmlToBinary (*juce::parseXML (xmlText), block);
        return block;
    };

    // Overwrites bytes 4 to 7 and leaves the rest intact. The swap keeps the field little-endian
    // on a big-endian machine. Read as a signed number, 0xfffffff0 is -16.
    auto withLengthField = [&before] (juce::uint32 length)
    {
        auto block = before;
        const auto le = juce::ByteOrder::swapIfBigEndian (length);
        block.copyFrom (&le, 4, 4);
        return block;
    };

    juce::Random random (99);
    juce::MemoryBlock garbage (4096);
    for (size_t i = 0; i < garbage.getSize(); ++i)
        garbage[i] = static_cast<char> (random.nextInt (256));

    auto otherMagic = before;
    otherMagic[0] = 'X';

    // The length field still states the full size, so it now points past the end of the data.
    auto truncatedXml = before;
    truncatedXml.setSize (before.getSize() / 2);

    // Text that is not UTF-8, and elements nested 2,000 deep.
    auto badText = xmlChunk ("<Parameters><PARAM id=\"threshold\" value=\"-5\"/></Parameters>");
    // Byte 12 is the fifth of the text, after the 8 header bytes. 0xc3 opens a two-byte UTF-8
    // sequence, which the plain ASCII byte after it cannot complete.
    static_cast<char*> (badText.getData())[12] = (char) 0xc3;
    juce::String deepText;
    for (int i = 0; i < 2000; ++i)
        deepText << "<Parameters>";
    // Assembled by hand, since xmlChunk would have to parse the text first. The 8 header bytes are
    // kept for their magic, the text of 2000 * 12 = 24000 bytes is appended, and the length field
    // is then set to match.
    auto deep = before;
    deep.setSize (8);
    deep.append (deepText.toRawUTF8(), deepText.getNumBytesAsUTF8());
    const auto deepLength = juce::ByteOrder::swapIfBigEndian ((juce::uint32) deepText.getNumBytesAsUTF8());
    deep.copyFrom (&deepLength, 4, 4);

    // Where a chunk carries readable parameters, they set the threshold to -5. The processor holds
    // -33.3, so accepting even part of such a chunk would change the saved bytes.
    const std::pair<const char*, juce::MemoryBlock> chunks[] {
        { "empty", juce::MemoryBlock() },
        { "short", juce::MemoryBlock (before.getData(), 8) },
        { "garbage", garbage },
        { "another magic", otherMagic },
        { "length field 0", withLengthField (0) },
        { "negative length field", withLengthField (0xfffffff0u) },
        { "huge length field", withLengthField (0x7fffffffu) },
        { "truncated XML", truncatedXml },
        { "another root tag", xmlChunk ("<Other><PARAM id=\"threshold\" value=\"-5\"/></Other>") },
        { "text inside the tree", xmlChunk ("<Parameters><PARAM id=\"threshold\" value=\"-5\"/>text</Parameters>") },
        // The framework's parser, built as the fuzzer builds it, never
        // finishes on this one.
        { "a declaration inside an element", rawStateChunk ("<P><A=\"p\" <?xml?>\"/>") },
        { "text inside an element", xmlChunk ("<Parameters><PARAM id=\"threshold\" value=\"-5\">text</PARAM></Parameters>") },
        { "the root tag in other case", xmlChunk ("<parameters><PARAM id=\"threshold\" value=\"-5\"/></parameters>") },
        { "text that is not UTF-8", badText },
        { "elements nested 2,000 deep", deep },
    };

    for (const auto& [name, chunk] : chunks)
    {
        // All chunks go to the same processor without a reset, so the state also has to withstand
        // them one after another.
        processor.setStateInformation (chunk.getData(), static_cast<int> (chunk.getSize()));
        EXPECT_EQ (saveState (processor), before) << name;
    }

    processor.setStateInformation (nullptr, 0);
    EXPECT_EQ (saveState (processor), before) << "null";
    expectNonDefaults (processor);
    EXPECT_EQ (processor.getCurrentPresetName(), "Drums/Kick");
    EXPECT_TRUE (processor.isPresetDirty());
}

TEST (State, NamesThePresetOnlyWhileOneIsCurrent)
{
    // Makes a chunk with attributes on the root tag and no parameters. An empty string gives a
    // bare root element, which is still a valid state.
    auto chunkWith = [] (const juce::String& attributes)
    {
        juce::MemoryBlock block;
        juce::AudioProcessor::copyXmlToBinary (*juce::parseXML ("<Parameters " + attributes + "/>"), block);
        return block;
    };

    // The flag is compared as text, "0" or "1". A chunk that names a preset but has no flag is
    // saved again with "0", and a name without a bank counts as no preset at all.
    struct Case
    {
        const char* restored; // the attributes of the chunk restored
        const char* bank;     // what the next saved chunk names (nullptr: nothing)
        const char* preset;
        const char* dirty;
    };
    const Case cases[] {
        { R"(presetBank="Factory" presetName="Bus/Glue" presetDirty="1")", "Factory", "Bus/Glue", "1" },
        { R"(presetBank="Factory" presetName="Bus/Glue" presetDirty="0")", "Factory", "Bus/Glue", "0" },
        { R"(presetBank="Factory" presetName="Bus/Glue")", "Factory", "Bus/Glue", "0" },
        // A chunk without a preset leaves none current, and the tree it
        // restored must not carry the names of the one before into a save.
        { "", nullptr, nullptr, nullptr },
        { R"(presetName="Bus/Glue")", nullptr, nullptr, nullptr },
    };

    // Shared by all rows, and their order matters: the row with no attributes has to follow one
    // that made a preset current, or there would be no old name to drop.
    QuillmarProcessor processor;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.restored);
        const auto chunk = chunkWith (c.restored);
        processor.setStateInformation (chunk.getData(), static_cast<int> (chunk.getSize()));

        const auto saved = saveState (processor);
        const auto xml = juce::AudioProcessor::getXmlFromBinary (saved.getData(), static_cast<int> (saved.getSize()));
        ASSERT_NE (xml, nullptr);
        if (c.bank == nullptr)
        {
            EXPECT_FALSE (xml->hasAttribute ("presetBank"));
            EXPECT_FALSE (xml->hasAttribute ("presetName"));
            EXPECT_FALSE (xml->hasAttribute ("presetDirty"));
            EXPECT_EQ (processor.getCurrentPresetName(), "");
            EXPECT_FALSE (processor.isPresetDirty());
        }
        else
        {
            EXPECT_EQ (xml->getStringAttribute ("presetBank"), c.bank);
            EXPECT_EQ (xml->getStringAttribute ("presetName"), c.preset);
            EXPECT_EQ (xml->getStringAttribute ("presetDirty"), c.dirty);
        }

        // Restoring the chunk again, then restoring the one just saved, gives
        // the same bytes: nothing is added on the way.
        processor.setStateInformation (saved.getData(), static_cast<int> (saved.getSize()));
        EXPECT_EQ (saveState (processor), saved);
    }
}

TEST (State, AParameterMissingFromTheChunkTakesTheFrameworksValue)
{
    QuillmarProcessor processor;
    // Moves the threshold off its default first, so that finding -20 afterwards shows a reset and
    // not a value that was never touched.
    setParameter (processor, "threshold", -10.0f);

    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (*juce::parseXML ("<Parameters><PARAM id=\"ratio\" value=\"2.0\"/></Parameters>"), block);
    processor.setStateInformation (block.getData(), static_cast<int> (block.getSize()));

    EXPECT_FLOAT_EQ (processor.apvts.getRawParameterValue ("ratio")->load(), 2.0f);
    // The framework resets a parameter without a "PARAM" child to its default.
    EXPECT_FLOAT_EQ (processor.apvts.getRawParameterValue ("threshold")->load(), -20.0f);
}
