// The bank file format: entry names, the meta object, reading presets through
// the cache and writing whole banks.
#include "presets/BankFile.h"

#include "container/ResourceWriter.h"
#include "core/DecimalNumber.h"
#include "presets/SharedBanks.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace qel
{
namespace
{
// Arrays and objects nest no deeper than maxDepth, and the members of all
// objects together carry no more than maxNames different names. Brackets
// inside strings do not count; an escaped quote does not end a string; a
// string ends at the quote it began with (the parser takes strings in single
// quotes as well, and a double quote inside one is text); names are told
// apart by their bytes as written, escapes and all. Malformed text may pass
// here: the parser rejects it, and only what the parser would spend on text
// it takes matters here: its recursion depth, and its time, which grows with
// the square of the different names (each new name is sorted into the
// framework's pool of names, and each member is looked for among those of its
// object before it is added).
bool withinJsonBounds (const char* text, size_t size, int maxDepth, size_t maxNames)
{
    // Whether each open level is an object, outermost first.
    std::vector<bool> isObject ((size_t) maxDepth + 1, false);
    int depth = 0;
    char quote = 0;          // the quote of the string we are in; 0 outside strings
    bool expectName = false; // after "{" or after "," inside an object
    bool inName = false;
    size_t nameStart = 0;
    std::unordered_set<std::string_view> names;

    for (size_t i = 0; i < size; ++i)
    {
        const auto c = text[i];

        if (quote != 0)
        {
            if (c == '\\')
            {
                ++i;
            }
            else if (c == quote)
            {
                quote = 0;
                // The set never holds more than maxNames + 1 names, so even
                // names crafted to collide cost a bounded time each.
                if (inName && names.emplace (text + nameStart, i - nameStart).second && names.size() > maxNames)
                    return false;
                inName = false;
            }
        }
        else if (c == '"' || c == '\'')
        {
            quote = c;
            inName = expectName && c == '"';
            nameStart = i + 1;
            expectName = false;
        }
        else if (c == '[' || c == '{')
        {
            if (++depth > maxDepth)
                return false;
            isObject[(size_t) depth] = c == '{';
            expectName = c == '{';
        }
        else if (c == ']' || c == '}')
        {
            if (depth > 0)
                --depth;
            expectName = false;
        }
        else if (c == ',')
        {
            expectName = depth > 0 && isObject[(size_t) depth];
        }
    }

    return true;
}

// The position that an entry name of presetEntryName stands for; -1 for any
// other name.
int presetEntryIndex (const juce::String& entryName)
{
    const auto digits = entryName.fromFirstOccurrenceOf ("preset_", false, false);
    if (! entryName.startsWith ("preset_") || digits.isEmpty() || ! digits.containsOnly ("0123456789") || digits.length() > 9)
        return -1;

    const auto index = digits.getIntValue();
    return presetEntryName (index) == entryName ? index : -1;
}

// True when some preset must be read from the bank's file: it is not cached
// and the file holds it.
bool hasPresetsToRead (const Bank& bank)
{
    for (int i = 0; i < bank.presets.size(); ++i)
        if (! isJsonObject (bank.cache.getReference (i)) && bank.presets.getReference (i).entryName.isNotEmpty())
            return true;

    return false;
}

bool isDigit (char c)
{
    return c >= '0' && c <= '9';
}

bool isJsonSpace (char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Whether c would continue a number token: the framework's parser rejects a
// number run into such a character, and so do we, before it sees one.
bool continuesNumber (char c)
{
    return isDigit (c) || c == '.' || c == '+' || c == '-' || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

constexpr double largestWritten = 1.0e300;

// The JSON text with every number written anew from our own decimal reader,
// so that the framework's parser converts only numbers we wrote: a whole
// number of at most 18 digits as those digits without leading zeros (an
// integer to the framework, as before, with no room to overflow), any other
// number as the shortest scientific text of the double it reads as, at most 1e300 in
// size (a double to the framework, as before, finite and with a small
// exponent). Strings, in either quote, are copied as they are. False, with
// out unfinished, when a minus is not followed by digits or a number runs
// into letters, points or signs: text the framework rejects too, or
// mishandles.
bool withOwnNumbers (const char* text, size_t size, std::string& out)
{
    out.clear();
    out.reserve (size);
    char quote = 0;

    for (size_t i = 0; i < size;)
    {
        const auto c = text[i];

        if (quote != 0)
        {
            out += c;
            if (c == '\\' && i + 1 < size)
                out += text[++i];
            else if (c == quote)
                quote = 0;
            ++i;
            continue;
        }
        if (c == '"' || c == '\'')
        {
            quote = c;
            out += c;
            ++i;
            continue;
        }
        if (c != '-' && ! isDigit (c))
        {
            out += c;
            ++i;
            continue;
        }

        // The framework allows white space between a minus and its digits.
        const bool negative = c == '-';
        auto start = i + (negative ? 1 : 0);
        while (negative && start < size && isJsonSpace (text[start]))
            ++start;
        if (start >= size || ! isDigit (text[start]))
            return false;

        auto end = start;
        while (end < size && isDigit (text[end]))
            ++end;
        bool whole = true;
        if (end < size && text[end] == '.')
        {
            whole = false;
            ++end;
            while (end < size && isDigit (text[end]))
                ++end;
        }
        if (end < size && (text[end] == 'e' || text[end] == 'E'))
        {
            auto digits = end + 1;
            if (digits < size && (text[digits] == '+' || text[digits] == '-'))
                ++digits;
            if (digits < size && isDigit (text[digits]))
            {
                whole = false;
                end = digits;
                while (end < size && isDigit (text[end]))
                    ++end;
            }
        }
        if (end < size && continuesNumber (text[end]))
            return false;

        auto firstDigit = start;
        while (firstDigit + 1 < end && text[firstDigit] == '0')
            ++firstDigit;

        if (whole && end - firstDigit <= 18)
        {
            if (negative)
                out += '-';
            out.append (text + firstDigit, end - firstDigit);
        }
        else
        {
            // Far beyond any float, and read back finite by every build of
            // the framework (its own reader on Windows can round the largest
            // doubles up to infinity).
            const auto value = juce::jlimit (-largestWritten, largestWritten, DecimalNumber::read (text + start, end - start));
            char written[64];
            // With an exponent, always: still a double to the framework, as the
            // stored number was, and one digit before the point (its parser
            // gathers the digits before a point or exponent in a 64-bit
            // integer, which the shortest fixed text of a large double
            // overflows).
            const auto result = std::to_chars (written, written + sizeof (written), negative ? -value : value,
                                               std::chars_format::scientific);
            out.append (written, result.ptr);
        }
        i = end;
    }

    return true;
}

// The value of four hexadecimal digits, or -1.
int hexQuad (const char* digits)
{
    int value = 0;
    for (int i = 0; i < 4; ++i)
    {
        const auto digit = juce::CharacterFunctions::getHexDigitValue ((juce::juce_wchar) (unsigned char) digits[i]);
        if (digit < 0)
            return -1;
        value = (value << 4) | digit;
    }
    return value;
}

// JSON spells a character above U+FFFF as two \u escapes, a surrogate pair,
// and so does the framework's writer; but its parser turns every \u escape
// into a character of its own, so such a name would come back as two lone
// surrogates: other bytes, another name. Every pair of escapes inside a string
// is therefore replaced by the UTF-8 bytes of the one character it stands for
// before the text is parsed; everything else stays byte for byte, an escaped
// backslash included, so "\\ud83c" remains the text it spells.
std::string joinEscapedSurrogatePairs (const char* text, size_t size)
{
    std::string joined;
    joined.reserve (size);
    char quote = 0; // as in withinJsonBounds

    for (size_t i = 0; i < size; ++i)
    {
        const auto c = text[i];

        if (quote == 0 || c != '\\')
        {
            if (quote == 0 && (c == '"' || c == '\''))
                quote = c;
            else if (c == quote)
                quote = 0;
            joined += c;
            continue;
        }

        // "\uD8xx\uDCxx": twelve bytes from here.
        if (size - i >= 12 && text[i + 1] == 'u' && text[i + 6] == '\\' && text[i + 7] == 'u')
        {
            const auto high = hexQuad (text + i + 2);
            const auto low = hexQuad (text + i + 8);
            if (high >= 0xd800 && high <= 0xdbff && low >= 0xdc00 && low <= 0xdfff)
            {
                const auto code = (juce::uint32) (0x10000 + ((high - 0xd800) << 10) + (low - 0xdc00));
                joined += (char) (0xf0 | (code >> 18));
                joined += (char) (0x80 | ((code >> 12) & 0x3f));
                joined += (char) (0x80 | ((code >> 6) & 0x3f));
                joined += (char) (0x80 | (code & 0x3f));
                i += 11;
                continue;
            }
        }

        // Any other escape: the backslash and the character it escapes.
        joined += c;
        if (i + 1 < size)
            joined += text[++i];
    }

    return joined;
}

} // namespace

juce::String presetEntryName (int index)
{
    return "preset_" + juce::String (index).paddedLeft ('0', 3);
}

bool openBankContainer (Bank& bank, const juce::File& file, juce::String& error)
{
    // Taken before the table is read: a rewrite that comes in between shows
    // as a change on the next look.
    bank.fileSize = file.getSize();
    bank.fileTime = file.getLastModificationTime();
    bank.container.limits.maxEntryBytes = BankFormat::maxMetaBytes;
    bank.container.limits.maxKeyNumberBytes = BankFormat::maxKeyNumberBytes;
    bank.container.limits.maxSignedBytes = BankFormat::maxSignedBytes;
    return bank.container.open (file, error);
}

juce::MemoryBlock readBankEntry (Bank& bank, const juce::String& entryName, const juce::String& keyText, juce::uint64 maxBytes)
{
    // The entry kind's bound applies to this read only; the container's other
    // bounds stay as openBankContainer set them.
    const auto previous = bank.container.limits.maxEntryBytes;
    bank.container.limits.maxEntryBytes = juce::jmin (previous, maxBytes);
    auto data = bank.container.readEntry (entryName, keyText);
    bank.container.limits.maxEntryBytes = previous;
    return data;
}

juce::var parseBankJson (const juce::MemoryBlock& data)
{
    auto* text = static_cast<const char*> (data.getData());
    auto size = data.getSize();

    if (size >= 3 && std::memcmp (text, "\xef\xbb\xbf", 3) == 0)
    {
        text += 3;
        size -= 3;
    }

    if (size == 0 || size > (size_t) std::numeric_limits<int>::max() || ! juce::CharPointer_UTF8::isValidString (text, (int) size) || ! withinJsonBounds (text, size, BankFormat::maxJsonDepth, BankFormat::maxJsonNames))
        return {};

    const auto joined = joinEscapedSurrogatePairs (text, size);
    std::string ownNumbers;
    if (! withOwnNumbers (joined.data(), joined.size(), ownNumbers) || ownNumbers.size() > (size_t) std::numeric_limits<int>::max())
        return {};

    juce::var parsed;
    if (juce::JSON::parse (juce::String::fromUTF8 (ownNumbers.data(), (int) ownNumbers.size()), parsed).failed())
        return {};
    return parsed;
}

juce::MemoryBlock bankJsonBytes (const juce::var& value)
{
    // A character above U+FFFF is written as its own UTF-8 bytes, not as the
    // framework writer's pair of escapes: so the name reads back as written
    // with any JSON reader, the framework's plain parser included (earlier
    // builds of the library read the pair as two characters).
    const auto text = juce::JSON::toString (value, true, 15);
    const auto joined = joinEscapedSurrogatePairs (text.toRawUTF8(), text.getNumBytesAsUTF8());
    return { joined.data(), joined.size() };
}

juce::StringArray withoutDuplicates (const juce::StringArray& texts)
{
    // A bank may list any number of folders, so this must not compare every
    // text with every other: the positions are sorted instead, by the text's
    // hash and then its bytes (n log n comparisons however the texts were
    // chosen, where a hash table could be made quadratic by texts crafted to
    // collide; the hash only makes most comparisons cheap), and in each run of
    // equal texts the first position is the one kept. Equal texts are equal
    // UTF-8 bytes, so the bytes are what is compared.
    struct Key
    {
        size_t hash;
        std::string_view bytes;
        size_t position;
    };
    const auto count = (size_t) texts.size();
    std::vector<Key> keys;
    keys.reserve (count);
    for (size_t i = 0; i < count; ++i)
    {
        const auto& text = texts.getReference ((int) i);
        const std::string_view bytes (text.toRawUTF8(), text.getNumBytesAsUTF8());
        keys.push_back ({ std::hash<std::string_view>() (bytes), bytes, i });
    }

    std::sort (keys.begin(), keys.end(), [] (const Key& a, const Key& b)
               {
                   if (a.hash != b.hash)
                       return a.hash < b.hash;
                   if (a.bytes != b.bytes)
                       return a.bytes < b.bytes;
                   return a.position < b.position; });

    std::vector<bool> kept (count, false);
    for (size_t i = 0; i < count; ++i)
        kept[keys[i].position] = i == 0 || keys[i].hash != keys[i - 1].hash || keys[i].bytes != keys[i - 1].bytes;

    juce::StringArray unique;
    unique.ensureStorageAllocated ((int) std::count (kept.begin(), kept.end(), true));
    for (size_t i = 0; i < count; ++i)
        if (kept[i])
            unique.add (texts[(int) i]);
    return unique;
}

void loadBankIndex (const juce::var& meta, Bank& bank)
{
    bank.presets.clear();
    bank.presets.minimiseStorageOverheads();
    bank.cache.clear();
    bank.cache.minimiseStorageOverheads();
    bank.folders.clear();
    bank.folders.minimiseStorageOverheads();

    if (const auto* names = meta["preset_names"].getArray())
    {
        bank.presets.ensureStorageAllocated (names->size());
        bank.cache.ensureStorageAllocated (names->size());

        for (int i = 0; i < names->size(); ++i)
        {
            bank.presets.add ({ names->getReference (i).toString(), presetEntryName (i) });
            bank.cache.add (juce::var());
        }
    }

    bank.storedPresetNames.clearQuick();
    for (const auto& preset : bank.presets)
        bank.storedPresetNames.add (preset.name);
    bank.storedPresetNames.minimiseStorageOverheads();

    if (const auto* folders = meta["folder_names"].getArray())
    {
        juce::StringArray texts;
        texts.ensureStorageAllocated (folders->size());
        for (const auto& folder : *folders)
            texts.add (folder.toString());
        bank.folders = withoutDuplicates (texts);
    }
}

bool isReadableBankFile (const juce::File& file, const juce::String& keyText)
{
    Bank bank;
    juce::String ignored;
    return openBankContainer (bank, file, ignored) && isJsonObject (parseBankJson (readBankEntry (bank, BankFormat::metaEntryName, keyText, BankFormat::maxMetaBytes)));
}

bool bankFileChanged (const Bank& bank)
{
    if (! bank.container.loaded)
        return false;

    const auto& file = bank.container.file;
    return ! file.existsAsFile() || file.getSize() != bank.fileSize || file.getLastModificationTime() != bank.fileTime;
}

bool reloadBankTable (Bank& bank, const juce::String& keyText, juce::String& error)
{
    const auto file = bank.container.file;

    Bank current;
    juce::String ignored;
    const auto meta = openBankContainer (current, file, ignored)
                          ? parseBankJson (readBankEntry (current, BankFormat::metaEntryName, keyText, BankFormat::maxMetaBytes))
                          : juce::var();
    if (! isJsonObject (meta))
    {
        error = "Cannot read bank file: " + file.getFullPathName();
        return false;
    }

    juce::StringArray currentNames;
    if (const auto* names = meta["preset_names"].getArray())
    {
        currentNames.ensureStorageAllocated (names->size());
        for (const auto& name : *names)
            currentNames.add (name.toString());
    }

    // Where each name lies in the current file, in file order.
    std::unordered_map<juce::String, std::vector<int>> positionsOf;
    for (int j = 0; j < currentNames.size(); ++j)
        positionsOf[currentNames[j]].push_back (j);

    // Stored position i holds the n-th preset of its name; it moves to the
    // n-th position of that name in the current file, if there is one.
    std::unordered_map<juce::String, size_t> seen;
    std::vector<int> movedTo ((size_t) bank.storedPresetNames.size(), -1);
    for (int i = 0; i < bank.storedPresetNames.size(); ++i)
    {
        const auto& name = bank.storedPresetNames[i];
        const auto occurrence = seen[name]++;
        const auto found = positionsOf.find (name);
        if (found != positionsOf.end() && occurrence < found->second.size())
            movedTo[(size_t) i] = found->second[occurrence];
    }

    for (auto& preset : bank.presets)
    {
        if (preset.entryName.isEmpty())
            continue;

        const auto stored = presetEntryIndex (preset.entryName);
        const auto moved = juce::isPositiveAndBelow (stored, (int) movedTo.size()) ? movedTo[(size_t) stored] : -1;
        preset.entryName = moved >= 0 ? presetEntryName (moved) : juce::String();
    }

    bank.storedPresetNames = std::move (currentNames);
    bank.container = current.container;
    bank.fileSize = current.fileSize;
    bank.fileTime = current.fileTime;
    return true;
}

//==============================================================================
juce::var SharedBanks::readPreset (Bank& bank, int presetIndex) const
{
    if (! juce::isPositiveAndBelow (presetIndex, bank.presets.size()))
        return {};

    if (isJsonObject (bank.cache.getReference (presetIndex)))
        return bank.cache.getReference (presetIndex);

    // The table may describe a file that has since been replaced; its offsets
    // would then read some other preset, or nothing.
    if (bankFileChanged (bank))
    {
        juce::String ignored;
        if (! reloadBankTable (bank, bankPublicKey, ignored))
            return {};
    }

    if (bank.presets.getReference (presetIndex).entryName.isEmpty())
        return {};

    const auto data = readBankEntry (bank, bank.presets.getReference (presetIndex).entryName, bankPublicKey, BankFormat::maxPresetBytes);
    auto value = parseBankJson (data);

    if (! isJsonObject (value))
        return {};

    bank.cache.set (presetIndex, value);
    return value;
}

juce::var SharedBanks::getPresetParams (int bankIndex, int presetIndex) const
{
    auto* bank = banks[bankIndex];
    if (bank == nullptr)
        return {};

    const auto preset = readPreset (*bank, presetIndex);
    if (! isJsonObject (preset))
        return {};

    return preset.getProperty ("params", juce::var());
}

bool SharedBanks::writeBank (Bank& bank, juce::String& error) const
{
    // Presets that are not cached are read from the file, which another
    // program may have rewritten since its table was read, however close in
    // time (the same size and the same modification time can hide a rewrite).
    // So the table and the meta are read again, and each of those presets is
    // found in the file as it is now. When the file cannot be read as a bank
    // now, nothing is written: those presets would be lost.
    if (hasPresetsToRead (bank) && ! reloadBankTable (bank, bankPublicKey, error))
        return false;

    // A preset that the file no longer holds, and that this store never read,
    // was deleted or renamed there: nothing of it is left to write.
    for (int i = bank.presets.size(); --i >= 0;)
    {
        if (bank.presets.getReference (i).entryName.isEmpty() && ! isJsonObject (bank.cache.getReference (i)))
        {
            bank.presets.remove (i);
            bank.cache.remove (i);
        }
    }

    // Every preset first, while the entry names still describe the current
    // file: presets that are not cached are read through them.
    const auto count = bank.presets.size();
    juce::Array<juce::var> parsed;
    parsed.ensureStorageAllocated (count);
    for (int i = 0; i < count; ++i)
        parsed.add (readPreset (bank, i));

    juce::StringArray newEntryNames;
    juce::Array<juce::var> names;
    for (int i = 0; i < count; ++i)
    {
        newEntryNames.add (presetEntryName (i));
        names.add (bank.presets.getReference (i).name);
    }

    juce::DynamicObject::Ptr meta (new juce::DynamicObject());
    meta->setProperty ("display_name", bank.displayName);
    meta->setProperty ("version", 1);
    meta->setProperty ("preset_names", names);
    if (! bank.folders.isEmpty())
    {
        juce::Array<juce::var> folders;
        for (const auto& folder : bank.folders)
            folders.add (folder);
        meta->setProperty ("folder_names", folders);
    }

    juce::Array<ResourceItem> items;
    items.ensureStorageAllocated (count + 1);
    items.add ({ BankFormat::metaEntryName, BankFormat::metaEntryType, bankJsonBytes (juce::var (meta.get())) });
    for (int i = 0; i < count; ++i)
        items.add ({ newEntryNames[i], BankFormat::presetEntryType, bankJsonBytes (parsed.getReference (i)) });

    if (! writeResourceFile (bank.file, items, error))
        return false;

    // Only now does the file hold the new numbering.
    bank.storedPresetNames.clearQuick();
    for (int i = 0; i < count; ++i)
    {
        bank.presets.getReference (i).entryName = newEntryNames[i];
        bank.storedPresetNames.add (bank.presets.getReference (i).name);
    }

    juce::String ignored;
    juce::ignoreUnused (openBankContainer (bank, bank.file, ignored));
    return true;
}
} // namespace qel
