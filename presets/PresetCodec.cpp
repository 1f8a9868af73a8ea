// The preset encoding: capturing parameter values into a preset's "params"
// and applying stored "params" to the parameters.
#include "presets/PresetCodec.h"

#include "core/DecimalNumber.h"

#include "presets/PresetHost.h"

namespace qel
{
namespace
{
// A value stored in a preset, as a parameter's plain value. A text is read by
// our own decimal reader, never by the framework's; a number (a bool is 0 or
// 1, null is 0) is taken as it is. Either way no NaN or infinity comes out.
float storedValue (const juce::var& value)
{
    if (value.isString())
        return DecimalNumber::readFloat (value.toString());
    return DecimalNumber::toFloat (static_cast<double> (value));
}
} // namespace

juce::String presetValueText (float plainValue)
{
    return juce::String ((double) plainValue);
}

juce::StringPairArray captureParameterValues (const juce::Array<juce::AudioProcessorParameter*>& parameters)
{
    juce::StringPairArray values (true);
    for (auto* parameter : parameters)
    {
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
        {
            const auto v = juce::jlimit (0.0f, 1.0f, ranged->getValue());
            const auto& range = ranged->getNormalisableRange();
            values.set (ranged->getParameterID(), presetValueText (range.snapToLegalValue (range.convertFrom0to1 (v))));
        }
    }
    return values;
}

void addPresetTrailer (juce::StringPairArray& values, const juce::String& fxChainState, int formatVersion)
{
    values.set ("__FX_CHAIN__", fxChainState);
    values.set ("__FORMAT_VERSION__", juce::String (formatVersion));
}

juce::StringPairArray capturePresetValues (PresetHost& host)
{
    auto values = captureParameterValues (host.getPresetParameters());
    host.addExtraPresetValues (values);
    addPresetTrailer (values, host.getFxChainState(), host.getPresetFormatVersion());
    return values;
}

juce::var makePresetParams (const juce::StringPairArray& values)
{
    juce::DynamicObject::Ptr params (new juce::DynamicObject());
    const auto& keys = values.getAllKeys();
    const auto& texts = values.getAllValues();
    for (int i = 0; i < keys.size(); ++i)
        params->setProperty (keys[i], texts[i]);
    return params.get();
}

juce::var makePresetObject (const juce::String& name, const juce::var& params)
{
    juce::DynamicObject::Ptr preset (new juce::DynamicObject());
    preset->setProperty ("name", name);
    preset->setProperty ("params", params);
    return preset.get();
}

void applyPresetParams (const juce::DynamicObject& params, const juce::Array<juce::AudioProcessorParameter*>& parameters,
                        const std::function<bool (const juce::String&)>& isExcluded)
{
    for (auto* parameter : parameters)
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
        if (ranged == nullptr)
            continue;

        const auto id = ranged->getParameterID();
        if (isExcluded != nullptr && isExcluded (id))
            continue;

        if (params.hasProperty (id))
        {
            const auto value = storedValue (params.getProperty (id));
            const auto& range = ranged->getNormalisableRange();
            ranged->setValueNotifyingHost (range.convertTo0to1 (range.snapToLegalValue (value)));
        }
        else
        {
            ranged->setValueNotifyingHost (ranged->getDefaultValue());
        }
    }
}
} // namespace qel
