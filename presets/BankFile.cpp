// The bank file format: entry names, the meta object, reading presets through
// the cache and writing whole banks.
#include "presets/BankFile.h"

#include "container/ResourceWriter.h"
#include "core/DecimalNumber.h"
#include "presets/SharedBanks.h"

#include <charconv>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

namespace qel
{
namespace
{
// Arrays and objects nest no deeper than maxDepth. Brackets inside strings do
// not count; an escaped quote does not end a string. Malformed text may pass
// here: the parser rejects it, and only its recursion depth matters here.
bool nestsWithin (const char* text, size_t size, int maxDepth)
{
    int depth = 0;
    bool inString = false;

    for (size_t i = 0; i < size; ++i)
    {
        const auto c = text[i];

        if (inString)
        {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        }
        else if (c == '"')
        {
            inString = true;
        }
        else if (c == '[' || c == '{')
        {
            if (++depth > maxDepth)
                return false;
        }
        else if (c == ']' || c == '}')
        {
            --depth;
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
// number as the shortest text of the double it reads as, at most 1e300 in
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
            const auto result = std::to_chars (written, written + sizeof (written), negative ? -value : value);
            std::string number (written, result.ptr);
            // Still a double to the framework, as the stored number was.
            if (number.find_first_of (".e") == std::string::npos)
                number += ".0";
            out += number;
        }
        i = end;
    }

    return true;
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

    if (size == 0 || size > (size_t) std::numeric_limits<int>::max() || ! juce::CharPointer_UTF8::isValidString (text, (int) size) || ! nestsWithin (text, size, BankFormat::maxJsonDepth))
        return {};

    std::string ownNumbers;
    if (! withOwnNumbers (text, size, ownNumbers) || ownNumbers.size() > (size_t) std::numeric_limits<int>::max())
        return {};

    juce::var parsed;
    if (juce::JSON::parse (juce::String::fromUTF8 (ownNumbers.data(), (int) ownNumbers.size()), parsed).failed())
        return {};
    return parsed;
}

juce::MemoryBlock bankJsonBytes (const juce::var& value)
{
    const auto text = juce::JSON::toString (value, true, 15);
    const auto utf8 = text.toUTF8();
    return { utf8.getAddress(), utf8.sizeInBytes() - 1 };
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
        for (const auto& folder : *folders)
            bank.folders.addIfNotAlreadyThere (folder.toString());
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
