// Writes the factory bank from its readable definition:
//
//   quillmar_factory_bank_tool --definition Factory.json --output Factory.qel [--key-pair pair.txt]
//
// The definition is a JSON object {"display_name": text, "presets": [{"name":
// "<folder>/<name>", "values": {<parameter ID>: value}}, ...]}. Values are in
// the parameters' own units (dB, ms, the ratio as x for x:1); the two detector
// choices by item name ("Opto", "RMS"), the switch as true or false. Every
// preset names every parameter, and a value outside its parameter's range is
// refused rather than clamped, so the shipped presets are exactly what the
// definition says.
//
// With --key-pair (a file outside the source tree: the public key on its first
// line, the private key on its second, each "<hex>,<hex>") the bank is signed,
// and the tool checks the signature with the public key before it finishes.
// Nothing of the private key is printed.
#include "container/ResourceEntry.h"
#include "container/ResourceFile.h"
#include "container/ResourceWriter.h"
#include "core/ParameterLayout.h"
#include "core/StubProcessor.h"
#include "presets/BankFile.h"
#include "presets/PresetCodec.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_cryptography/juce_cryptography.h>

#include <iostream>

namespace
{
// Holds the product's parameters, for their IDs, ranges and choice lists.
class ParameterHolder final : public StubProcessor
{
public:
    ParameterHolder()
        : apvts (*this, nullptr, "Parameters", createParameterLayout())
    {
    }

    juce::AudioProcessorValueTreeState apvts;
};

// The real value of one definition value for a parameter: a choice's item
// index, the switch as 0 or 1, a number as it is. False with a message for a
// value of the wrong kind or outside the parameter's range.
bool definitionValue (juce::RangedAudioParameter& parameter, const juce::var& value, double& real, juce::String& error)
{
    const auto id = parameter.getParameterID();
    const auto& range = parameter.getNormalisableRange();

    if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (&parameter))
    {
        const auto index = choice->choices.indexOf (value.toString());
        if (! value.isString() || index < 0)
        {
            error = id + " must be one of " + choice->choices.joinIntoString (", ") + ", not " + juce::JSON::toString (value);
            return false;
        }
        real = index;
    }
    else if (dynamic_cast<juce::AudioParameterBool*> (&parameter) != nullptr)
    {
        if (! value.isBool())
        {
            error = id + " must be true or false, not " + juce::JSON::toString (value);
            return false;
        }
        real = (bool) value ? 1.0 : 0.0;
    }
    else
    {
        if (! (value.isInt() || value.isInt64() || value.isDouble()))
        {
            error = id + " must be a number, not " + juce::JSON::toString (value);
            return false;
        }
        real = (double) value;
        if (real < range.start || real > range.end)
        {
            error = id + " = " + juce::String (real) + " is outside " + juce::String (range.start) + " to " + juce::String (range.end);
            return false;
        }
    }

    return true;
}

// The signature entry for items written in this order: the SHA-256 digest of
// every entry's content, raised with the private key, in hexadecimal.
juce::MemoryBlock signatureFor (const juce::Array<ResourceItem>& items, const juce::RSAKey& privateKey)
{
    juce::MemoryOutputStream content;
    for (const auto& item : items)
        content << item.data;

    juce::BigInteger number;
    number.loadFromMemoryBlock (juce::SHA256 (content.getData(), content.getDataSize()).getRawData());
    privateKey.applyToValue (number);
    const auto text = number.toString (16);
    return { text.toRawUTF8(), text.getNumBytesAsUTF8() };
}

int fail (const juce::String& message)
{
    std::cerr << "quillmar_factory_bank_tool: " << message << std::endl;
    return 1;
}

int run (const juce::StringArray& args)
{
    juce::File definitionFile, output, keyPairFile;
    for (int i = 0; i + 1 < args.size(); i += 2)
    {
        const auto path = juce::File::getCurrentWorkingDirectory().getChildFile (args[i + 1]);
        if (args[i] == "--definition")
            definitionFile = path;
        else if (args[i] == "--output")
            output = path;
        else if (args[i] == "--key-pair")
            keyPairFile = path;
        else
            return fail ("unknown option " + args[i]);
    }
    if (definitionFile == juce::File() || output == juce::File() || args.size() % 2 != 0)
        return fail ("usage: --definition <Factory.json> --output <bank.qel> [--key-pair <pair.txt>]");

    juce::var definition;
    const auto parsed = juce::JSON::parse (definitionFile.loadFileAsString(), definition);
    if (parsed.failed() || definition.getDynamicObject() == nullptr)
        return fail (definitionFile.getFullPathName() + " is not a JSON object: " + parsed.getErrorMessage());

    const auto displayName = definition["display_name"].toString();
    const auto* presets = definition["presets"].getArray();
    if (displayName.isEmpty() || presets == nullptr || presets->isEmpty())
        return fail ("the definition needs a display_name and at least one preset");

    ParameterHolder holder;
    juce::Array<ResourceItem> items;
    juce::Array<juce::var> names;
    juce::StringArray seen;

    for (int i = 0; i < presets->size(); ++i)
    {
        const auto& preset = presets->getReference (i);
        const auto name = preset["name"].toString();
        auto* values = preset["values"].getDynamicObject();
        if (name.isEmpty() || values == nullptr)
            return fail ("preset " + juce::String (i) + " needs a name and values");
        if (seen.contains (name))
            return fail ("two presets are named " + name);
        seen.add (name);

        // The preset is what the preset save writes for these settings: the
        // holder's parameters take them, and the preset codec captures them.
        for (auto* p : holder.getParameters())
        {
            auto& parameter = *dynamic_cast<juce::RangedAudioParameter*> (p);
            const auto id = parameter.getParameterID();
            if (! values->hasProperty (id))
                return fail (name + ": no value for " + id);

            double real = 0.0;
            juce::String error;
            if (! definitionValue (parameter, values->getProperty (id), real, error))
                return fail (name + ": " + error);
            const auto& range = parameter.getNormalisableRange();
            parameter.setValueNotifyingHost (range.convertTo0to1 (range.snapToLegalValue ((float) real)));
        }
        auto captured = qel::captureParameterValues (holder.getParameters());
        // The IDs as they are spelt: the captured keys compare ignoring case.
        for (const auto& property : values->getProperties())
            if (! captured.getAllKeys().contains (property.name.toString(), false))
                return fail (name + ": " + property.name.toString() + " is no parameter");
        qel::addPresetTrailer (captured, {}, 1);

        const auto object = qel::makePresetObject (name, qel::makePresetParams (captured));
        items.add ({ qel::presetEntryName (i), qel::BankFormat::presetEntryType, qel::bankJsonBytes (object) });
        names.add (name);
    }

    // The folders of the presets (each parent path too), in the order they
    // first appear.
    juce::Array<juce::var> folders;
    for (const auto& name : seen)
    {
        const auto parts = juce::StringArray::fromTokens (name, "/", "");
        juce::String path;
        for (int k = 0; k + 1 < parts.size(); ++k)
        {
            path += (k > 0 ? "/" : "") + parts[k];
            if (! folders.contains (path))
                folders.add (path);
        }
    }

    juce::DynamicObject::Ptr meta (new juce::DynamicObject());
    meta->setProperty ("display_name", displayName);
    meta->setProperty ("version", 1);
    meta->setProperty ("preset_names", names);
    if (! folders.isEmpty())
        meta->setProperty ("folder_names", folders);
    items.insert (0, { qel::BankFormat::metaEntryName, qel::BankFormat::metaEntryType, qel::bankJsonBytes (meta.get()) });

    juce::String publicKeyText;
    if (keyPairFile != juce::File())
    {
        juce::StringArray lines;
        keyPairFile.readLines (lines);
        lines.removeEmptyStrings();
        if (lines.size() != 2)
            return fail (keyPairFile.getFullPathName() + " must hold two lines: the public key, then the private key");
        publicKeyText = lines[0].trim();
        const juce::RSAKey privateKey (lines[1].trim());
        if (! privateKey.isValid())
            return fail ("the private key in " + keyPairFile.getFullPathName() + " is not \"<hex>,<hex>\"");
        items.add ({ ResourceFormat::signatureEntryName, 0, signatureFor (items, privateKey) });
    }

    if (! output.getParentDirectory().createDirectory())
        return fail ("cannot create " + output.getParentDirectory().getFullPathName());

    juce::String error;
    if (! writeResourceFile (output, items, error))
        return fail (error);

    // A signed bank that does not verify would be dropped by every scan.
    if (publicKeyText.isNotEmpty())
    {
        ResourceFile check;
        if (! check.open (output, error) || ! check.verifySignature (publicKeyText, error, true))
        {
            output.deleteFile();
            return fail ("the signed bank does not verify with the pair's public key: " + error);
        }
    }

    std::cout << "Wrote " << output.getFullPathName() << ": " << presets->size() << " presets in " << folders.size()
              << " folders" << (publicKeyText.isNotEmpty() ? ", signed" : ", unsigned") << std::endl;
    return 0;
}
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));
    return run (args);
}
