// The state chunk, read and written: the checks a chunk from outside passes
// before the framework's decoder and XML parser see it, the checks of the
// parsed tree before any of it is kept, and the saved values read by our own
// decimal reader.
//
// Why each check exists:
// - The wrapper ("VC2!", a positive length): anything else is not a chunk of
//   ours, and the length is never trusted beyond the bytes given.
// - UTF-8 text: the framework's decoder and parser take the bytes as UTF-8.
// - The markup scan (isPlainXml): the parser recurses once per level of
//   nesting, asserts on names outside the XML rule, and on a declaration
//   inside an element has been seen never to finish; the product writes no
//   comment, CDATA section or inner declaration.
// - The parsed tree (fitsAValueTree): the parser reads some character
//   references past the closing quote of an attribute value ("&#x" before
//   the quote, for one), so its idea of where the markup lies can part from
//   the scan's, and text that the scan took for a value or for text between
//   elements comes out as element or attribute names. A value tree keeps
//   such a name, and the framework's XML writer asserts on it when the state
//   is saved: so after the parse every name must pass that writer's own
//   check (XmlElement::isValidXmlName). Nor may any text be left, which a
//   value tree has nowhere to hold.
// - The root tag compared exactly: the framework's own test ignores case.
#include "presets/StateChunk.h"

#include "core/DecimalNumber.h"

#include "presets/ApvtsPresetHost.h"

#include <cstring>

namespace qel
{
namespace
{
bool isNameStart (char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':';
}

bool isNameChar (char c)
{
    return isNameStart (c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

bool isSpace (char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// The length of the character reference or entity that starts with the "&" at
// text[i], or 0 when it is not one the framework's parser reads correctly:
// one of the five predefined entities, or a decimal or hexadecimal reference
// to a code point other than NUL, each ended by ";". The parser reads a
// malformed reference on past its end (past an attribute's closing quote, and
// past the end of the text), and expands a reference to any number into a
// character whether there is one or not. The framework's writer, and with it
// the product, writes only these; states saved by earlier versions name a
// character beyond U+FFFF as two references to surrogates, which the preset
// names join again, so those are read too.
size_t referenceLength (const char* text, size_t i, size_t size)
{
    const auto rest = size - i;
    for (const auto* entity : { "&amp;", "&quot;", "&apos;", "&lt;", "&gt;" })
    {
        const auto length = std::strlen (entity);
        if (rest >= length && std::memcmp (text + i, entity, length) == 0)
            return length;
    }

    if (rest < 3 || text[i + 1] != '#')
        return 0;

    const bool hex = text[i + 2] == 'x';
    auto j = i + (hex ? 3 : 2);
    const auto firstDigit = j;
    juce::uint32 code = 0;
    for (; j < size && j - firstDigit < 8 && text[j] != ';'; ++j)
    {
        const auto digit = hex ? juce::CharacterFunctions::getHexDigitValue ((juce::juce_wchar) (unsigned char) text[j])
                               : (text[j] >= '0' && text[j] <= '9' ? text[j] - '0' : -1);
        if (digit < 0)
            return 0;
        code = code * (hex ? 16u : 10u) + (juce::uint32) digit;
    }

    const bool validCharacter = code != 0 && code <= 0x10ffff;
    if (j == firstDigit || j >= size || text[j] != ';' || ! validCharacter)
        return 0;
    return j + 1 - i;
}

// Whether the markup of XML text is plain enough for the framework's parser:
// no NUL (the text ends at the chunk's length, and the parser at the first
// NUL), at most maxElements elements (so at most that deep: the parser
// recurses per level), element and attribute names of ASCII name characters
// (the parser asserts on others), quoted attribute values, every "&" the
// start of a reference the parser reads correctly (referenceLength), and no
// comments, CDATA or declarations other than the leading "<?xml ...?>" (the
// product never writes them).
bool isPlainXml (const char* text, size_t size, int maxElements)
{
    if (std::memchr (text, 0, size) != nullptr)
        return false;

    size_t i = 0;
    int opened = 0;
    const auto skipSpace = [&]
    {
        while (i < size && isSpace (text[i]))
            ++i;
    };
    const auto name = [&]
    {
        if (i >= size || ! isNameStart (text[i]))
            return false;
        while (i < size && isNameChar (text[i]))
            ++i;
        return true;
    };
    // Steps over one character of text, or over the whole reference an "&"
    // starts; false when it starts none the parser reads correctly.
    const auto textCharacter = [&]
    {
        if (text[i] != '&')
        {
            ++i;
            return true;
        }
        const auto length = referenceLength (text, i, size);
        i += length;
        return length != 0;
    };

    while (i < size)
    {
        if (text[i] != '<')
        {
            if (! textCharacter())
                return false;
            continue;
        }
        ++i;
        if (i < size && text[i] == '?')
        {
            // Only the declaration, and only before anything else.
            if (opened > 0)
                return false;
            while (i + 1 < size && ! (text[i] == '?' && text[i + 1] == '>'))
                ++i;
            i += 2;
            continue;
        }
        if (i < size && text[i] == '!')
            return false;

        const bool closing = i < size && text[i] == '/';
        if (closing)
            ++i;
        else if (++opened > maxElements)
            return false;

        if (! name())
            return false;

        for (;;)
        {
            skipSpace();
            if (i >= size)
                return false;
            if (text[i] == '>')
                break;
            if (! closing && text[i] == '/' && i + 1 < size && text[i + 1] == '>')
            {
                ++i;
                break;
            }
            if (closing || ! name())
                return false;
            skipSpace();
            if (i >= size || text[i] != '=')
                return false;
            ++i;
            skipSpace();
            if (i >= size || (text[i] != '"' && text[i] != '\''))
                return false;
            const auto quote = text[i++];
            while (i < size && text[i] != quote)
                if (text[i] == '<' || ! textCharacter())
                    return false;
            if (i >= size)
                return false;
            ++i;
        }
        ++i;
    }
    return true;
}

// Whether the element and everything below it can become a value tree that
// is written back as it was read: no text anywhere (a value tree has nothing
// to hold it in: the framework asserts when given some, and the text is lost;
// our own chunks never carry any), and every tag and attribute name an XML
// name. The depth is bounded by the element count checked before parsing.
bool fitsAValueTree (const juce::XmlElement& element)
{
    if (element.isTextElement() || ! juce::XmlElement::isValidXmlName (element.getTagName()))
        return false;

    for (int i = 0; i < element.getNumAttributes(); ++i)
        if (! juce::XmlElement::isValidXmlName (element.getAttributeName (i)))
            return false;

    for (const auto* child : element.getChildIterator())
        if (! fitsAValueTree (*child))
            return false;

    return true;
}

// The plain values of a restored parameter tree, read from their texts by our
// own decimal reader before the framework sets the parameters from them, so
// that the framework's number parser never sees a saved text. The framework
// takes any child with a parameter's id as that parameter's record, whatever
// its type; children that name no parameter are left as they were saved.
void readStoredValues (juce::ValueTree& state, juce::AudioProcessorValueTreeState& apvts)
{
    static const juce::Identifier id { "id" };
    static const juce::Identifier value { "value" };

    for (auto child : state)
    {
        const auto* stored = child.getPropertyPointer (value);
        if (stored != nullptr && stored->isString() && apvts.getParameter (child.getProperty (id).toString()) != nullptr)
            child.setProperty (value, (double) DecimalNumber::readFloat (stored->toString()), nullptr);
    }
}
} // namespace

std::unique_ptr<juce::XmlElement> readStateChunk (const void* data, int sizeInBytes, const juce::String& rootTag)
{
    if (data == nullptr || sizeInBytes <= 8 || juce::ByteOrder::littleEndianInt (data) != 0x21324356)
        return {};

    const auto length = (int) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));
    if (length <= 0)
        return {};

    const auto* text = static_cast<const char*> (data) + 8;
    const auto size = juce::jmin (sizeInBytes - 8, length);
    if (! juce::CharPointer_UTF8::isValidString (text, size) || ! isPlainXml (text, (size_t) size, maxStateXmlElements))
        return {};

    auto xml = juce::parseXML (juce::String::fromUTF8 (text, size));
    if (xml == nullptr || xml->getTagName() != rootTag || ! fitsAValueTree (*xml))
        return {};
    return xml;
}

//==============================================================================
void ApvtsPresetHost::saveStateChunk (juce::AudioProcessorValueTreeState& apvts, juce::MemoryBlock& destData) const
{
    auto state = apvts.copyState();
    writeState (state);

    if (const auto xml = state.createXml())
        juce::AudioProcessor::copyXmlToBinary (*xml, destData);
}

void ApvtsPresetHost::restoreStateChunk (juce::AudioProcessorValueTreeState& apvts, const void* data, int sizeInBytes)
{
    const auto xml = readStateChunk (data, sizeInBytes, apvts.state.getType().toString());

    if (xml == nullptr)
        return;

    // The restored values are the saved preset's (modified or not), so they
    // must not mark it modified; readState then sets the saved mark.
    applyingPreset.exchange (true);
    auto restored = juce::ValueTree::fromXml (*xml);
    readStoredValues (restored, apvts);
    apvts.replaceState (restored);
    applyingPreset.exchange (false);
    readState (apvts.state);
}
} // namespace qel
