// The commands that describe the hosted plug-in without running audio:
// "identity" (what the bundle's factory and the instance say about
// themselves), "parameters" (every parameter with its texts, and the texts of
// the --probe values) and "layouts" (which of the four mono and stereo bus
// layouts the instance takes).
#include "tools/host/CommandSupport.h"

namespace HostCommands
{
namespace
{
// The first group of properties comes from the description passed in, the second is asked of the
// live instance, so the two can be compared in the output. The returned raw pointer becomes a var,
// which takes over its reference count.
juce::var describeIdentity (const juce::PluginDescription& d, juce::AudioPluginInstance& instance)
{
    auto* plugin = new juce::DynamicObject();
    plugin->setProperty ("name", d.name);
    plugin->setProperty ("descriptiveName", d.descriptiveName);
    plugin->setProperty ("manufacturer", d.manufacturerName);
    plugin->setProperty ("version", d.version);
    plugin->setProperty ("category", d.category);
    plugin->setProperty ("format", d.pluginFormatName);
    plugin->setProperty ("uniqueId", d.uniqueId);
    plugin->setProperty ("deprecatedUid", d.deprecatedUid);
    plugin->setProperty ("identifier", d.createIdentifierString());
    plugin->setProperty ("isInstrument", d.isInstrument);
    plugin->setProperty ("numInputChannels", d.numInputChannels);
    plugin->setProperty ("numOutputChannels", d.numOutputChannels);
    plugin->setProperty ("file", d.fileOrIdentifier);

    plugin->setProperty ("instanceName", instance.getName());
    plugin->setProperty ("hasEditor", instance.hasEditor());
    plugin->setProperty ("acceptsMidi", instance.acceptsMidi());
    plugin->setProperty ("producesMidi", instance.producesMidi());
    plugin->setProperty ("tailSeconds", instance.getTailLengthSeconds());
    plugin->setProperty ("latencySamples", instance.getLatencySamples());
    plugin->setProperty ("numPrograms", instance.getNumPrograms());
    plugin->setProperty ("numInputBuses", instance.getBusCount (true));
    plugin->setProperty ("numOutputBuses", instance.getBusCount (false));

    // getBus() gives null when there is no bus at that index, so an instrument without an input
    // has no "inputBusName" key rather than an empty one.
    if (auto* bus = instance.getBus (true, 0))
        plugin->setProperty ("inputBusName", bus->getName());

    if (auto* bus = instance.getBus (false, 0))
        plugin->setProperty ("outputBusName", bus->getName());

    return plugin;
}
} // namespace

int runIdentity (const HostOptions& options, juce::var& result)
{
    Session session;
    juce::String error;

    if (! session.open (options, error))
        return fail (result, options.command, error);

    auto object = makeResult (options.command);
    // The session must still be open here, as the instance is queried during this call. Only plain
    // values are stored, so the result stays valid after the session closes.
    object->setProperty ("plugin", describeIdentity (session.plugin.getDescription(), *session.instance));
    result = juce::var (object.get());
    return 0;
}

// Lists the parameters in the instance's own order and asks for texts by value, which leaves the
// parameters' current values as they are. The parameter pointers belong to the instance and are
// not kept past the loop.
int runParameters (const HostOptions& options, juce::var& result)
{
    Session session;
    juce::String error;

    if (! session.open (options, error))
        return fail (result, options.command, error);

    auto& instance = *session.instance;
    juce::Array<juce::var> list;

    for (auto* parameter : instance.getParameters())
    {
        auto* entry = new juce::DynamicObject();
        entry->setProperty ("index", parameter->getParameterIndex());
        // 1024 is the maximum text length asked for, here and in the getText() calls below.
        entry->setProperty ("name", parameter->getName (1024));
        entry->setProperty ("label", parameter->getLabel());

        // Only hosted parameters carry an ID, so the key is left out for a parameter of another
        // type.
        if (auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (parameter))
            entry->setProperty ("vstId", hosted->getParameterID());

        // Defaults and current values are normalised, from 0 to 1; the matching text shows what
        // the plug-in displays for them.
        const auto defaultValue = parameter->getDefaultValue();
        entry->setProperty ("default", defaultValue);
        entry->setProperty ("defaultText", parameter->getText (defaultValue, 1024));
        entry->setProperty ("value", parameter->getValue());
        entry->setProperty ("text", parameter->getCurrentValueAsText());
        // These are the texts at the two ends of the normalised range, 0 and 1, and need not be
        // the smallest and largest displayed numbers.
        entry->setProperty ("minText", parameter->getText (0.0f, 1024));
        entry->setProperty ("maxText", parameter->getText (1.0f, 1024));
        entry->setProperty ("numSteps", parameter->getNumSteps());
        entry->setProperty ("isDiscrete", parameter->isDiscrete());
        entry->setProperty ("isBoolean", parameter->isBoolean());
        entry->setProperty ("isAutomatable", parameter->isAutomatable());
        // Compares pointers: at most one entry is true, and none is when the instance reports no
        // bypass parameter.
        entry->setProperty ("isBypass", parameter == instance.getBypassParameter());

        juce::Array<juce::var> probes;

        // Each parameter is asked for every probe value, so probes 0.25 and 0.5 give two entries
        // in its "texts". Without probes "texts" is still there, as an empty array.
        for (auto value : options.probeValues)
        {
            auto* probe = new juce::DynamicObject();
            probe->setProperty ("value", value);
            probe->setProperty ("text", parameter->getText (value, 1024));
            probes.add (juce::var (probe));
        }

        entry->setProperty ("texts", probes);
        list.add (juce::var (entry));
    }

    auto object = makeResult (options.command);
    object->setProperty ("count", list.size());
    object->setProperty ("parameters", list);
    result = juce::var (object.get());
    return 0;
}

// Asks about each candidate without calling setBusesLayout(). An unsupported layout is an answer,
// not an error: the command still returns 0, and only a session that does not open makes it fail.
int runLayouts (const HostOptions& options, juce::var& result)
{
    Session session;
    juce::String error;

    if (! session.open (options, error))
        return fail (result, options.command, error);

    const auto mono = juce::AudioChannelSet::mono();
    const auto stereo = juce::AudioChannelSet::stereo();
    const std::pair<juce::AudioChannelSet, juce::AudioChannelSet> candidates[] {
        { mono, mono }, { stereo, stereo }, { mono, stereo }, { stereo, mono }
    };

    juce::Array<juce::var> list;

    // The output keeps the order of the candidates, with the input set first in each pair.
    for (const auto& [in, out] : candidates)
    {
        // The layout has exactly one input and one output bus. JUCE's check refuses a layout whose
        // bus counts differ from the instance's, so a plug-in with a second input bus, or with no
        // input, reports false for all four.
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (in);
        layout.outputBuses.add (out);

        auto* entry = new juce::DynamicObject();
        // size() is the number of channels: the pair { mono, stereo } gives input 1, output 2 and
        // the name "Mono -> Stereo".
        entry->setProperty ("input", in.size());
        entry->setProperty ("output", out.size());
        entry->setProperty ("name", in.getDescription() + " -> " + out.getDescription());
        entry->setProperty ("supported", session.instance->checkBusesLayoutSupported (layout));
        list.add (juce::var (entry));
    }

    auto object = makeResult (options.command);
    object->setProperty ("layouts", list);
    result = juce::var (object.get());
    return 0;
}
} // namespace HostCommands
