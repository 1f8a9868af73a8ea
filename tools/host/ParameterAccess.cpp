/*
 * Looks up a plug-in's parameters by title or index, sets one from a "Name=value" text and lists
 * them all as JSON. apply relies on find for the lookup and brings both kinds of value, plain text
 * and normalised, to the 0 to 1 range before it touches the parameter. A setting that fails a
 * check therefore changes nothing.
 */
#include "tools/host/ParameterAccess.h"

namespace ParameterAccess
{
juce::AudioProcessorParameter* find (juce::AudioProcessor& processor, const juce::String& nameOrIndex)
{
    const auto& parameters = processor.getParameters();
    const auto key = nameOrIndex.trim();

    // "#3" is an index, even if some title reads the same. A lone "#" or "#a" falls through to the
    // title search.
    if (key.startsWithChar ('#') && key.substring (1).containsOnly ("0123456789") && key.length() > 1)
    {
        const auto index = key.substring (1).getIntValue();
        return juce::isPositiveAndBelow (index, parameters.size()) ? parameters[index] : nullptr;
    }

    // The match is exact and case-sensitive, and the first of several equal titles wins.
    for (auto* parameter : parameters)
        if (parameter->getName (1024) == key)
            return parameter;

    return nullptr;
}

bool apply (juce::AudioProcessor& processor, const juce::String& setting, bool asNormalised, juce::String& error)
{
    if (! setting.containsChar ('='))
    {
        error = "The setting \"" + setting + "\" is not of the form Name=value";
        return false;
    }

    // Only the first '=' splits, so "Mode=a=b" gives the name "Mode" and the value "a=b".
    const auto name = setting.upToFirstOccurrenceOf ("=", false, false).trim();
    const auto valueText = setting.fromFirstOccurrenceOf ("=", false, false).trim();
    auto* parameter = find (processor, name);

    if (parameter == nullptr)
    {
        error = "The plug-in has no parameter \"" + name + "\"";
        return false;
    }

    float normalised = 0.0f;

    if (asNormalised)
    {
        const auto value = valueText.getDoubleValue();

        // getDoubleValue reads "0.5 dB" as 0.5 and "abc" as 0, so the characters are checked as
        // well as the range.
        if (valueText.isEmpty() || ! valueText.containsOnly ("0123456789.eE+-") || value < 0.0 || value > 1.0)
        {
            error = "The normalised value \"" + valueText + "\" for \"" + name + "\" is not a number from 0 to 1";
            return false;
        }

        normalised = (float) value;
    }
    else
    {
        // Out-of-range results of the plug-in's own parsing are clamped, not refused: 1.2 becomes
        // 1.
        normalised = juce::jlimit (0.0f, 1.0f, parameter->getValueForText (valueText));
    }

    // The gesture brackets the change as a user's single move of a control would.
    parameter->beginChangeGesture();
    parameter->setValueNotifyingHost (normalised);
    parameter->endChangeGesture();
    return true;
}

juce::var describeValues (juce::AudioProcessor& processor)
{
    juce::Array<juce::var> list;

    for (auto* parameter : processor.getParameters())
    {
        auto* entry = new juce::DynamicObject();
        entry->setProperty ("index", parameter->getParameterIndex());
        entry->setProperty ("name", parameter->getName (1024));
        entry->setProperty ("value", parameter->getValue());
        entry->setProperty ("text", parameter->getCurrentValueAsText());
        // The var takes a counted reference, which keeps the new object alive and later deletes
        // it.
        list.add (juce::var (entry));
    }

    return list;
}
} // namespace ParameterAccess
