/*
 * Builds the result objects that commands print, applies parameter settings from the options to a
 * processor, and unpacks a saved host state into a readable object. A failure starts as a success
 * object and has its fields overwritten, so both carry the same "command" key. The functions keep
 * no state between calls.
 */
#include "tools/host/CommandSupport.h"

#include "tools/host/ParameterAccess.h"

namespace HostCommands
{
juce::DynamicObject::Ptr makeResult (const juce::String& command)
{
    juce::DynamicObject::Ptr result (new juce::DynamicObject());
    result->setProperty ("command", command);
    result->setProperty ("ok", true);
    return result;
}

int fail (juce::var& result, const juce::String& command, const juce::String& error)
{
    auto object = makeResult (command);
    object->setProperty ("ok", false);
    object->setProperty ("error", error);
    // The var takes its own reference to the object, so the result outlives the local pointer.
    result = juce::var (object.get());
    return 1;
}

// Stops at the first setting that fails and leaves the earlier ones applied, since nothing is
// rolled back. The normalised list runs second, so it has the last word on a parameter named in
// both.
bool applySettings (juce::AudioProcessor& processor, const HostOptions& options, juce::String& error)
{
    for (const auto& setting : options.settings)
        if (! ParameterAccess::apply (processor, setting, false, error))
            return false;

    for (const auto& setting : options.normalisedSettings)
        if (! ParameterAccess::apply (processor, setting, true, error))
            return false;

    return true;
}

// Decodes layer by layer and adds keys as each layer opens, so the keys present show how far it
// got: "hostStateBytes" alone means the outer XML did not parse.
juce::var decodeComponentState (const juce::MemoryBlock& hostState)
{
    auto* info = new juce::DynamicObject();
    const auto head = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize());
    info->setProperty ("hostStateBytes", (int) hostState.getSize());

    if (head == nullptr)
        return info;

    info->setProperty ("hostStateTag", head->getTagName());

    if (auto* component = head->getChildByName ("IComponent"))
    {
        juce::MemoryBlock chunk;

        // JUCE's own Base64 form is expected here, with the byte count and a dot before the data;
        // a standard Base64 string does not decode.
        if (chunk.fromBase64Encoding (component->getAllSubText()))
        {
            info->setProperty ("componentBytes", (int) chunk.getSize());
            info->setProperty ("componentMagic",
                               chunk.getSize() >= 4 ? juce::String::createStringFromData (chunk.getData(), 4) : juce::String());

            // A chunk that is not JUCE's binary XML ends the decoding here, with its size and
            // first four bytes already recorded.
            if (const auto xml = juce::AudioProcessor::getXmlFromBinary (chunk.getData(), (int) chunk.getSize()))
            {
                info->setProperty ("componentXmlTag", xml->getTagName());
                auto* attributes = new juce::DynamicObject();

                for (int i = 0; i < xml->getNumAttributes(); ++i)
                    attributes->setProperty (xml->getAttributeName (i), xml->getAttributeValue (i));

                info->setProperty ("componentXmlAttributes", attributes);
                juce::Array<juce::var> params;

                for (auto* param : xml->getChildWithTagNameIterator ("PARAM"))
                {
                    auto* entry = new juce::DynamicObject();
                    entry->setProperty ("id", param->getStringAttribute ("id"));
                    // Values stay the strings found in the XML, so no digits are lost to a number
                    // conversion.
                    entry->setProperty ("value", param->getStringAttribute ("value"));
                    params.add (juce::var (entry));
                }

                info->setProperty ("componentParams", params);
            }
        }
    }

    return info;
}
} // namespace HostCommands
