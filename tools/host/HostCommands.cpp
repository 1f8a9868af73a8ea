#include "tools/host/HostCommands.h"

#include "tools/host/AudioFiles.h"
#include "tools/host/HostedPlugin.h"
#include "tools/host/LevelAnalysis.h"
#include "tools/host/OfflineRenderer.h"
#include "tools/host/ParameterAccess.h"
#include "tools/host/PluginEditorWindow.h"
#include "tools/host/RunReport.h"
#include "tools/host/TestSignal.h"

#include <thread>

namespace juce
{
// The framework's one-message pump (defined in juce_events on every platform);
// its public loops are compiled out without modal loops.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace HostCommands
{
namespace
{
const char* const meterNote = "The plug-in's own meters are not reachable through VST3: these levels and the gain "
                              "reduction are measured by the host from the audio it sent and received.";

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
    result = juce::var (object.get());
    return 1;
}

// One bundle and one instance of it; the instance goes first.
struct Session
{
    HostedPlugin plugin;
    std::unique_ptr<juce::AudioPluginInstance> instance;

    ~Session() { instance.reset(); }

    bool open (const HostOptions& options, juce::String& error)
    {
        if (! plugin.open (options.plugin, error))
            return false;

        instance = plugin.createInstance (error);
        return instance != nullptr;
    }
};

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

    if (auto* bus = instance.getBus (true, 0))
        plugin->setProperty ("inputBusName", bus->getName());

    if (auto* bus = instance.getBus (false, 0))
        plugin->setProperty ("outputBusName", bus->getName());

    return plugin;
}

int runIdentity (const HostOptions& options, juce::var& result)
{
    Session session;
    juce::String error;

    if (! session.open (options, error))
        return fail (result, options.command, error);

    auto object = makeResult (options.command);
    object->setProperty ("plugin", describeIdentity (session.plugin.getDescription(), *session.instance));
    result = juce::var (object.get());
    return 0;
}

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
        entry->setProperty ("name", parameter->getName (1024));
        entry->setProperty ("label", parameter->getLabel());

        if (auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (parameter))
            entry->setProperty ("vstId", hosted->getParameterID());

        const auto defaultValue = parameter->getDefaultValue();
        entry->setProperty ("default", defaultValue);
        entry->setProperty ("defaultText", parameter->getText (defaultValue, 1024));
        entry->setProperty ("value", parameter->getValue());
        entry->setProperty ("text", parameter->getCurrentValueAsText());
        entry->setProperty ("minText", parameter->getText (0.0f, 1024));
        entry->setProperty ("maxText", parameter->getText (1.0f, 1024));
        entry->setProperty ("numSteps", parameter->getNumSteps());
        entry->setProperty ("isDiscrete", parameter->isDiscrete());
        entry->setProperty ("isBoolean", parameter->isBoolean());
        entry->setProperty ("isAutomatable", parameter->isAutomatable());
        entry->setProperty ("isBypass", parameter == instance.getBypassParameter());

        juce::Array<juce::var> probes;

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

    for (const auto& [in, out] : candidates)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (in);
        layout.outputBuses.add (out);

        auto* entry = new juce::DynamicObject();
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

juce::var describeLevels (const juce::AudioBuffer<float>& buffer)
{
    juce::Array<juce::var> channels;

    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
    {
        auto* entry = new juce::DynamicObject();
        entry->setProperty ("peakDb", LevelAnalysis::peakDb (buffer, channel, 0, buffer.getNumSamples()));
        entry->setProperty ("rmsDb", LevelAnalysis::rmsDb (buffer, channel, 0, buffer.getNumSamples()));
        channels.add (juce::var (entry));
    }

    return channels;
}

// The render shared by "render" and "play": fills the JSON and, for play, the
// buffers that the report prints from.
int renderInto (const HostOptions& options, juce::DynamicObject& object, Session& session, juce::String& error)
{
    juce::AudioProcessor::BusesLayout layout;

    if (! session.open (options, error) || ! OfflineRenderer::layoutFromName (options.layout, layout, error))
        return 1;

    const auto numIn = layout.getMainInputChannelSet().size();
    auto sampleRate = options.sampleRate;
    juce::AudioBuffer<float> input;
    juce::Array<TestSignal::Segment> segments;

    if (options.input != juce::File())
    {
        juce::AudioBuffer<float> file;

        if (! AudioFiles::read (options.input, file, sampleRate, error))
            return 1;

        // Missing channels repeat the file's first one.
        input.setSize (numIn, file.getNumSamples());

        for (int channel = 0; channel < numIn; ++channel)
            input.copyFrom (channel, 0, file, juce::jmin (channel, file.getNumChannels() - 1), 0, file.getNumSamples());

        segments.add ({ 0, input.getNumSamples(), (float) LevelAnalysis::peakDb (input, 0, 0, input.getNumSamples()) });
        object.setProperty ("signal", options.input.getFullPathName());
    }
    else
    {
        TestSignal signal;
        signal.kind = options.signal;
        signal.sampleRate = sampleRate;
        signal.seconds = options.seconds;
        signal.frequency = options.frequency;
        signal.levelDb = options.levelDb;
        signal.quietLevelDb = options.quietLevelDb;
        signal.numChannels = numIn;
        input = signal.render();
        segments = signal.getSegments();
        object.setProperty ("signal", options.signal);
    }

    if (! OfflineRenderer::prepare (*session.instance, layout, sampleRate, options.blockSize, error) || ! applySettings (*session.instance, options, error))
        return 1;

    const auto output = OfflineRenderer::process (*session.instance, input, options.blockSize);

    object.setProperty ("plugin", session.plugin.getDescription().name);
    object.setProperty ("sampleRate", sampleRate);
    object.setProperty ("blockSize", options.blockSize);
    object.setProperty ("layout", options.layout);
    object.setProperty ("numSamples", input.getNumSamples());
    object.setProperty ("parameters", ParameterAccess::describeValues (*session.instance));
    object.setProperty ("input", describeLevels (input));
    object.setProperty ("output", describeLevels (output));

    juce::Array<juce::var> segmentList;
    const auto settle = (int) (options.settleMs * 0.001 * sampleRate);
    double settledGain = 0.0;

    for (const auto& segment : segments)
    {
        const auto stretch = juce::jmin (settle, segment.length / 2);
        const auto from = segment.start + segment.length - stretch;

        auto* entry = new juce::DynamicObject();
        entry->setProperty ("startSeconds", segment.start / sampleRate);
        entry->setProperty ("seconds", segment.length / sampleRate);
        entry->setProperty ("inputPeakDb", LevelAnalysis::peakDb (input, 0, from, stretch));
        entry->setProperty ("inputRmsDb", LevelAnalysis::rmsDb (input, 0, from, stretch));
        entry->setProperty ("outputPeakDb", LevelAnalysis::peakDb (output, 0, from, stretch));
        entry->setProperty ("outputRmsDb", LevelAnalysis::rmsDb (output, 0, from, stretch));
        settledGain = LevelAnalysis::gainDb (input, output, from, stretch);
        entry->setProperty ("settledGainDb", settledGain);
        segmentList.add (juce::var (entry));
    }

    object.setProperty ("segments", segmentList);
    object.setProperty ("settledGainDb", settledGain);
    object.setProperty ("deepestGainDb", LevelAnalysis::deepestGainDb (input, output, sampleRate));
    object.setProperty ("note", meterNote);

    if (options.output != juce::File())
    {
        if (! AudioFiles::writeWav (options.output, output, sampleRate, error))
            return 1;

        object.setProperty ("outputFile", options.output.getFullPathName());
    }

    return 0;
}

int runRender (const HostOptions& options, juce::var& result)
{
    auto object = makeResult (options.command);
    Session session;
    juce::String error;

    if (renderInto (options, *object, session, error) != 0)
        return fail (result, options.command, error);

    result = juce::var (object.get());
    return 0;
}

juce::String formatDb (const juce::var& value)
{
    return juce::String ((double) value, 1) + " dB";
}

int runPlay (const HostOptions& given, juce::var& result)
{
    auto options = given;

    if (options.output == juce::File())
        options.output = juce::File::getCurrentWorkingDirectory().getChildFile ("quillmar-output.wav");

    auto object = makeResult (options.command);
    Session session;
    juce::String error;

    if (renderInto (options, *object, session, error) != 0)
    {
        std::cerr << "quillmar_host: " << error << std::endl;
        return 1;
    }

    const auto& d = session.plugin.getDescription();
    std::cout << "Plug-in:   " << d.name << " by " << d.manufacturerName << ", version " << d.version << "\n"
              << "Category:  " << d.category << ", " << d.pluginFormatName << ", unique ID 0x"
              << juce::String::toHexString (d.uniqueId) << "\n"
              << "Module:    " << d.fileOrIdentifier << "\n"
              << "Signal:    " << object->getProperty ("signal").toString() << " at "
              << (double) object->getProperty ("sampleRate") << " Hz, layout " << options.layout << ", "
              << juce::String ((int) object->getProperty ("numSamples")) << " samples\n"
              << "Parameters:\n";

    for (const auto& parameter : *object->getProperty ("parameters").getArray())
        std::cout << "  " << parameter["name"].toString().paddedRight (' ', 14) << parameter["text"].toString() << "\n";

    std::cout << "Meters (" << meterNote << "):\n";

    auto printChannels = [] (const char* title, const juce::var& channels)
    {
        int index = 0;

        for (const auto& channel : *channels.getArray())
            std::cout << "  " << title << " ch " << index++ << ": peak " << formatDb (channel["peakDb"]) << ", RMS "
                      << formatDb (channel["rmsDb"]) << "\n";
    };

    printChannels ("input ", object->getProperty ("input"));
    printChannels ("output", object->getProperty ("output"));

    for (const auto& segment : *object->getProperty ("segments").getArray())
        std::cout << "  from " << juce::String ((double) segment["startSeconds"], 2) << " s: input "
                  << formatDb (segment["inputPeakDb"]) << " peak, gain once settled "
                  << formatDb (segment["settledGainDb"]) << "\n";

    std::cout << "  deepest gain reduction (10 ms windows): " << formatDb (object->getProperty ("deepestGainDb")) << "\n"
              << "Output:    " << options.output.getFullPathName() << std::endl;

    result = juce::var();
    return 0;
}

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

        if (chunk.fromBase64Encoding (component->getAllSubText()))
        {
            info->setProperty ("componentBytes", (int) chunk.getSize());
            info->setProperty ("componentMagic",
                               chunk.getSize() >= 4 ? juce::String::createStringFromData (chunk.getData(), 4) : juce::String());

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
                    entry->setProperty ("value", param->getStringAttribute ("value"));
                    params.add (juce::var (entry));
                }

                info->setProperty ("componentParams", params);
            }
        }
    }

    return info;
}

// The preset the plug-in's saved state names, as "<bank> / <preset>" (empty
// when it names none), and whether it is marked modified.
struct NamedPreset
{
    juce::String program;
    bool dirty = false;
};

NamedPreset namedPreset (juce::AudioPluginInstance& instance)
{
    juce::MemoryBlock state;
    instance.getStateInformation (state);
    const auto attributes = decodeComponentState (state)["componentXmlAttributes"];
    NamedPreset named;

    if (attributes.hasProperty ("presetBank") && attributes.hasProperty ("presetName"))
        named.program = attributes["presetBank"].toString() + " / " + attributes["presetName"].toString();

    named.dirty = attributes["presetDirty"].toString() == "1";
    return named;
}

// Selects options.program as a host does, from the message thread or from a
// thread of its own, and runs the message loop until the plug-in's state
// names that program's preset, unmodified (the plug-in may apply a change
// asked for on another thread later, on its message thread).
bool selectProgram (juce::AudioPluginInstance& instance, const HostOptions& options, juce::String& error)
{
    if (options.program < 0)
        return true;

    if (options.program >= instance.getNumPrograms())
    {
        error = "The plug-in has no program " + juce::String (options.program);
        return false;
    }

    const auto name = instance.getProgramName (options.program);

    if (options.programFromThread)
        std::thread ([&]
                     { instance.setCurrentProgram (options.program); })
            .join();
    else
        instance.setCurrentProgram (options.program);

    const auto deadline = juce::Time::getMillisecondCounterHiRes() + 30000.0;

    for (;;)
    {
        const auto named = namedPreset (instance);

        if (named.program == name && ! named.dirty)
            return true;

        if (juce::Time::getMillisecondCounterHiRes() > deadline)
        {
            error = "Program " + juce::String (options.program) + " (" + name + ") was not applied; the state names \"" + named.program + "\"";
            return false;
        }

        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::yield();
    }
}

juce::var programNames (juce::AudioPluginInstance& instance)
{
    juce::Array<juce::var> names;

    for (int i = 0; i < instance.getNumPrograms(); ++i)
        names.add (instance.getProgramName (i));

    return names;
}

// The programs command: the host's view of the plug-in's programs, and what
// selecting one does to the parameters.
int runPrograms (const HostOptions& options, juce::var& result)
{
    juce::AudioProcessor::BusesLayout layout;
    juce::String error;
    Session session;

    if (! OfflineRenderer::layoutFromName (options.layout, layout, error) || ! session.open (options, error) || ! OfflineRenderer::prepare (*session.instance, layout, options.sampleRate, options.blockSize, error))
        return fail (result, options.command, error);

    auto& instance = *session.instance;
    auto object = makeResult (options.command);
    object->setProperty ("numPrograms", instance.getNumPrograms());
    object->setProperty ("programs", programNames (instance));
    object->setProperty ("currentProgram", instance.getCurrentProgram());
    object->setProperty ("valuesBefore", ParameterAccess::describeValues (instance));

    if (options.program >= 0)
    {
        if (! selectProgram (instance, options, error))
            return fail (result, options.command, error);

        OfflineRenderer::processSilentBlock (instance, options.blockSize);
        object->setProperty ("selected", options.program);
        object->setProperty ("currentProgramAfter", instance.getCurrentProgram());
        object->setProperty ("valuesAfter", ParameterAccess::describeValues (instance));
    }

    juce::MemoryBlock state;
    instance.getStateInformation (state);
    object->setProperty ("chunk", decodeComponentState (state));
    result = juce::var (object.get());
    return 0;
}

int runState (const HostOptions& options, juce::var& result)
{
    juce::AudioProcessor::BusesLayout layout;
    juce::String error;

    if (! OfflineRenderer::layoutFromName (options.layout, layout, error))
        return fail (result, options.command, error);

    // The first instance gets the settings; hosts pass them on with a process
    // call, so one block runs before its state is read.
    Session first;

    if (! first.open (options, error) || ! OfflineRenderer::prepare (*first.instance, layout, options.sampleRate, options.blockSize, error) || ! selectProgram (*first.instance, options, error) || ! applySettings (*first.instance, options, error))
        return fail (result, options.command, error);

    OfflineRenderer::processSilentBlock (*first.instance, options.blockSize);
    juce::MemoryBlock state;
    first.instance->getStateInformation (state);
    const auto saved = ParameterAccess::describeValues (*first.instance);

    Session second;

    if (! second.open (options, error) || ! OfflineRenderer::prepare (*second.instance, layout, options.sampleRate, options.blockSize, error))
        return fail (result, options.command, error);

    const auto before = ParameterAccess::describeValues (*second.instance);
    second.instance->setStateInformation (state.getData(), (int) state.getSize());
    OfflineRenderer::processSilentBlock (*second.instance, options.blockSize);
    const auto restored = ParameterAccess::describeValues (*second.instance);

    juce::MemoryBlock stateAgain;
    second.instance->getStateInformation (stateAgain);

    juce::StringArray mismatches, changedBySettings;
    const auto& savedList = *saved.getArray();
    const auto& beforeList = *before.getArray();
    const auto& restoredList = *restored.getArray();

    for (int i = 0; i < savedList.size(); ++i)
    {
        const auto& a = savedList.getReference (i);
        const auto name = a["name"].toString();

        if (i >= restoredList.size() || std::abs ((double) a["value"] - (double) restoredList[i]["value"]) > 1.0e-6 || a["text"] != restoredList[i]["text"])
            mismatches.add (name);

        if (i < beforeList.size() && std::abs ((double) a["value"] - (double) beforeList[i]["value"]) > 1.0e-6)
            changedBySettings.add (name);
    }

    if (savedList.size() != restoredList.size())
        mismatches.add ("(parameter count)");

    auto toVar = [] (const juce::StringArray& names)
    {
        juce::Array<juce::var> list;

        for (const auto& name : names)
            list.add (name);

        return list;
    };

    auto object = makeResult (options.command);
    object->setProperty ("stateBytes", (int) state.getSize());
    object->setProperty ("saved", saved);
    object->setProperty ("secondBefore", before);
    object->setProperty ("restored", restored);
    object->setProperty ("changedBySettings", toVar (changedBySettings));
    object->setProperty ("mismatches", toVar (mismatches));
    object->setProperty ("matches", mismatches.isEmpty());
    object->setProperty ("chunk", decodeComponentState (state));
    object->setProperty ("chunkAfterRestore", decodeComponentState (stateAgain));
    result = juce::var (object.get());
    return 0;
}

// The editor command: a window, a deadline and an optional screenshot; with
// a click, a screenshot before it, the click, a wait for the parameters to
// change and a second screenshot once the window has settled.
class EditorRun final : private juce::Timer
{
public:
    EditorRun (const HostOptions& optionsToUse, std::function<void (const juce::var&, int)> onFinishedToUse)
        : options (optionsToUse), onFinished (std::move (onFinishedToUse))
    {
    }

    ~EditorRun() override
    {
        stopTimer();
        window.reset();
        session.instance.reset();
    }

    void start()
    {
        juce::String error;

        if (! session.open (options, error))
            return finishWithError (error);

        // A program is selected as a host does it, before the editor opens.
        if (! selectProgram (*session.instance, options, error))
            return finishWithError (error);

        window = std::make_unique<PluginEditorWindow> (*session.instance, [this]
                                                       { finish ("closed by the user"); });

        if (! window->hasEditor())
            return finishWithError ("The plug-in gave no editor");

        // With a screenshot to take, a short wait lets the plug-in's own window
        // appear and paint; without one the window stays for the given time.
        const auto seconds = options.secondsGiven ? options.seconds : (options.screenshot != juce::File() ? 1.0 : 5.0);
        startTimer (juce::jmax (1, (int) (seconds * 1000.0)));
    }

private:
    enum class Stage
    {
        opening,
        awaitingChange,
        settling,
        awaitingPicture
    };

    // How long the plug-in may take to answer the click, and its window to
    // show the answer: generous, since they only bound a run that fails.
    static constexpr juce::uint32 changeTimeoutMs = 20000;
    static constexpr juce::uint32 settleTimeoutMs = 20000;

    void timerCallback() override
    {
        stopTimer();

        if (stage == Stage::awaitingPicture || (stage == Stage::opening && options.awaitPicture != juce::File()))
            return awaitPicture();

        if (stage == Stage::opening)
        {
            if (! options.clickGiven)
                return finish ("time is up");

            return clickOnce();
        }

        if (stage == Stage::awaitingChange)
        {
            const auto changed = ! sameValues (before["parameters"], ParameterAccess::describeValues (*session.instance));

            if (changed || juce::Time::getMillisecondCounter() > deadline)
            {
                parametersChanged = changed;
                stage = Stage::settling;
                deadline = juce::Time::getMillisecondCounter() + settleTimeoutMs;
            }

            startTimer (50);
            return;
        }

        // Settling: grabs until the window differs from before the click and
        // two grabs in a row agree. The message loop runs between grabs, so
        // that the plug-in can paint.
        juce::String method, error;

        if (! window->saveScreenshot (options.screenshotAfter, method, error))
            return finishWithError (error);

        const auto image = juce::ImageFileFormat::loadFrom (options.screenshotAfter);
        const auto settled = image.isValid() && ! sameImage (image, beforeImage) && sameImage (image, lastImage);
        lastImage = image;

        if (settled || juce::Time::getMillisecondCounter() > deadline)
        {
            windowChanged = settled;
            return finish (settled ? "settled after the click" : "the window did not settle after the click");
        }

        startTimer (100);
    }

    // Grabs the window until the area at --await-at shows the picture
    // --await-picture: a label that moves on a timer is caught at the moment
    // it looks as expected, or the run reports that it never did. A grab
    // matches when at most one pixel in fifty has a channel more than 24 away.
    void awaitPicture()
    {
        if (stage != Stage::awaitingPicture)
        {
            stage = Stage::awaitingPicture;
            deadline = juce::Time::getMillisecondCounter() + pictureTimeoutMs;
            awaitedImage = juce::ImageFileFormat::loadFrom (options.awaitPicture);

            if (! awaitedImage.isValid())
                return finishWithError ("The picture to wait for is no image: " + options.awaitPicture.getFullPathName());
        }

        juce::String method, error;
        window->redrawNow();

        if (! window->saveScreenshot (options.screenshot, method, error))
            return finishWithError (error);

        ++pictureGrabs;
        const auto shot = juce::ImageFileFormat::loadFrom (options.screenshot);
        const auto area = juce::Rectangle<int> (options.awaitX, options.awaitY, awaitedImage.getWidth(), awaitedImage.getHeight());
        auto differences = 0;

        for (int y = 0; y < area.getHeight(); ++y)
            for (int x = 0; x < area.getWidth(); ++x)
            {
                const auto a = shot.getPixelAt (area.getX() + x, area.getY() + y);
                const auto b = awaitedImage.getPixelAt (x, y);
                if (std::abs (a.getRed() - b.getRed()) > 24 || std::abs (a.getGreen() - b.getGreen()) > 24 || std::abs (a.getBlue() - b.getBlue()) > 24)
                    ++differences;
            }

        const auto matched = shot.getBounds().contains (area) && differences * 50 <= area.getWidth() * area.getHeight();

        if (! matched && juce::Time::getMillisecondCounter() < deadline)
        {
            startTimer (50);
            return;
        }

        pictureMatched = matched;
        finish (matched ? "the awaited picture was shown" : "the awaited picture was not shown");
    }

    void clickOnce()
    {
        juce::String method, error;

        if (! window->saveScreenshot (options.screenshot, method, error))
            return finishWithError (error);

        beforeShot = describeShot (options.screenshot, method);
        beforeImage = juce::ImageFileFormat::loadFrom (options.screenshot);
        before = describeInstance();

        if (! window->sendClick ({ options.clickX, options.clickY }, clickMethod, error))
            return finishWithError (error);

        stage = Stage::awaitingChange;
        deadline = juce::Time::getMillisecondCounter() + changeTimeoutMs;
        startTimer (20);
    }

    // The program the host sees and every parameter's value.
    juce::var describeInstance()
    {
        auto& instance = *session.instance;
        auto* object = new juce::DynamicObject();
        const auto program = instance.getCurrentProgram();
        object->setProperty ("program", program);
        object->setProperty ("programName", instance.getProgramName (program));
        object->setProperty ("parameters", ParameterAccess::describeValues (instance));
        return object;
    }

    static bool sameValues (const juce::var& a, const juce::var& b)
    {
        if (! a.isArray() || ! b.isArray() || a.size() != b.size())
            return false;

        for (int i = 0; i < a.size(); ++i)
            if ((double) a[i]["value"] != (double) b[i]["value"])
                return false;

        return true;
    }

    static juce::var describeShot (const juce::File& file, const juce::String& method)
    {
        auto* shot = new juce::DynamicObject();
        shot->setProperty ("file", file.getFullPathName());
        shot->setProperty ("method", method);
        shot->setProperty ("saved", file.existsAsFile());
        const auto image = juce::ImageFileFormat::loadFrom (file);
        shot->setProperty ("width", image.getWidth());
        shot->setProperty ("height", image.getHeight());
        shot->setProperty ("uniform", isUniform (image));
        return shot;
    }

    void finishWithError (const juce::String& error)
    {
        juce::var result;
        const auto code = fail (result, options.command, error);
        report (result, code);
    }

    void finish (const juce::String& reason)
    {
        stopTimer();
        auto object = makeResult (options.command);
        const auto editorBounds = window->getEditorBounds();

        auto* editor = new juce::DynamicObject();
        editor->setProperty ("width", editorBounds.getWidth());
        editor->setProperty ("height", editorBounds.getHeight());
        object->setProperty ("editor", editor);

        auto* windowInfo = new juce::DynamicObject();
        windowInfo->setProperty ("width", window->getWidth());
        windowInfo->setProperty ("height", window->getHeight());
        windowInfo->setProperty ("nativeId", window->getNativeWindowId());
        windowInfo->setProperty ("onDesktop", window->isOnDesktop());
        object->setProperty ("window", windowInfo);
        object->setProperty ("closed", reason);

        auto code = 0;

        if (options.clickGiven && ! before.isVoid())
        {
            object->setProperty ("screenshot", beforeShot);
            object->setProperty ("before", before);
            object->setProperty ("after", describeInstance());
            object->setProperty ("screenshotAfter", describeShot (options.screenshotAfter, "settled grab"));

            auto* clickInfo = new juce::DynamicObject();
            clickInfo->setProperty ("x", options.clickX);
            clickInfo->setProperty ("y", options.clickY);
            clickInfo->setProperty ("method", clickMethod);
            clickInfo->setProperty ("parametersChanged", parametersChanged);
            clickInfo->setProperty ("windowChanged", windowChanged);
            object->setProperty ("click", clickInfo);
        }
        else if (stage == Stage::awaitingPicture)
        {
            auto* awaited = new juce::DynamicObject();
            awaited->setProperty ("matched", pictureMatched);
            awaited->setProperty ("grabs", pictureGrabs);
            object->setProperty ("awaited", awaited);
            object->setProperty ("screenshot", describeShot (options.screenshot, "awaited grab"));
        }
        else if (options.screenshot != juce::File())
        {
            juce::String method, error;
            const auto saved = window->saveScreenshot (options.screenshot, method, error);
            auto shot = describeShot (options.screenshot, method);

            if (! saved)
            {
                object->setProperty ("ok", false);
                object->setProperty ("error", error);
                code = 1;
            }

            object->setProperty ("screenshot", shot);
        }

        report (juce::var (object.get()), code);
    }

    static bool isUniform (const juce::Image& image)
    {
        if (! image.isValid())
            return true;

        const auto first = image.getPixelAt (0, 0);

        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (image.getPixelAt (x, y) != first)
                    return false;

        return true;
    }

    void report (const juce::var& result, int code)
    {
        reportOnce (onFinished, result, code);
    }

    HostOptions options;
    RunFinished onFinished;
    Session session;
    std::unique_ptr<PluginEditorWindow> window;

    Stage stage = Stage::opening;
    juce::uint32 deadline = 0;
    juce::var before, beforeShot;
    juce::Image beforeImage, lastImage;
    juce::String clickMethod;
    bool parametersChanged = false;
    bool windowChanged = false;

    // Bounds a wait for a picture that never comes; a label's scroll cycle
    // lasts about nine seconds.
    static constexpr juce::uint32 pictureTimeoutMs = 60000;
    juce::Image awaitedImage;
    int pictureGrabs = 0;
    bool pictureMatched = false;
};
} // namespace

int run (const HostOptions& options, juce::var& result)
{
    if (options.command == "identity")
        return runIdentity (options, result);
    if (options.command == "parameters")
        return runParameters (options, result);
    if (options.command == "layouts")
        return runLayouts (options, result);
    if (options.command == "render")
        return runRender (options, result);
    if (options.command == "state")
        return runState (options, result);
    if (options.command == "programs")
        return runPrograms (options, result);
    if (options.command == "play")
        return runPlay (options, result);

    return fail (result, options.command, "The command \"" + options.command + "\" does not run here");
}

std::shared_ptr<void> startEditor (const HostOptions& options, std::function<void (const juce::var&, int)> onFinished)
{
    auto editorRun = std::make_shared<EditorRun> (options, std::move (onFinished));
    editorRun->start();
    return editorRun;
}
} // namespace HostCommands
