#include "tools/host/ProgramCycle.h"

#include "tools/host/HostedPlugin.h"
#include "tools/host/OfflineRenderer.h"
#include "tools/host/RunReport.h"

namespace
{
// How long the message loop runs after each program change.
constexpr int loopMsPerProgram = 150;

// How long the last program may take to reach the plug-in's state (it may
// apply a change on its own message thread, later) before the run fails.
constexpr double lastProgramDeadlineMs = 30000.0;

// The program the plug-in's saved state names ("<bank> / <preset>"), empty
// when it names none: the state chunk is the framework's XML in its binary
// wrapper, inside the VST3 host state that JUCE's hosting writes.
juce::String namedProgram (juce::AudioPluginInstance& instance)
{
    juce::MemoryBlock hostState;
    instance.getStateInformation (hostState);
    const auto head = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize());
    const auto* component = head != nullptr ? head->getChildByName ("IComponent") : nullptr;
    juce::MemoryBlock chunk;

    if (component == nullptr || ! chunk.fromBase64Encoding (component->getAllSubText()))
        return {};

    const auto xml = juce::AudioProcessor::getXmlFromBinary (chunk.getData(), (int) chunk.getSize());

    if (xml == nullptr || ! xml->hasAttribute ("presetBank") || ! xml->hasAttribute ("presetName"))
        return {};

    return xml->getStringAttribute ("presetBank") + " / " + xml->getStringAttribute ("presetName");
}

class ProgramCycle final : private juce::Timer
{
public:
    ProgramCycle (const HostOptions& o, std::function<void (const juce::var&, int)> callback)
        : options (o)
        , onFinished (std::move (callback))
    {
    }

    ~ProgramCycle() override
    {
        stopTimer();
        instance.reset();
    }

    void start()
    {
        juce::AudioProcessor::BusesLayout layout;
        juce::String error;

        if (! OfflineRenderer::layoutFromName (options.layout, layout, error) || ! plugin.open (options.plugin, error))
            return fail (error);

        instance = plugin.createInstance (error);

        if (instance == nullptr || ! OfflineRenderer::prepare (*instance, layout, options.sampleRate, options.blockSize, error))
            return fail (error);

        for (int i = 0; i < instance->getNumPrograms(); ++i)
            programs.add (instance->getProgramName (i));

        startTimer (loopMsPerProgram);
    }

private:
    void timerCallback() override
    {
        if (instance == nullptr)
            return;

        if (next < programs.size())
        {
            instance->setCurrentProgram (next++);
            OfflineRenderer::processSilentBlock (*instance, options.blockSize);
            return;
        }

        // The loop has run once more since the last change. A plug-in that
        // applies a change later gets until the deadline to show it.
        if (lastDeadline == 0.0)
            lastDeadline = juce::Time::getMillisecondCounterHiRes() + lastProgramDeadlineMs;

        const auto named = namedProgram (*instance);

        if (named != programs[programs.size() - 1] && juce::Time::getMillisecondCounterHiRes() < lastDeadline)
            return;

        // The instance goes while the loop still runs, as a host closes a
        // project; then the host quits.
        stopTimer();
        instance.reset();

        auto* object = new juce::DynamicObject();
        object->setProperty ("command", options.command);
        object->setProperty ("ok", true);
        object->setProperty ("programs", programs);
        object->setProperty ("selected", next);
        object->setProperty ("namedAtEnd", named);
        report (juce::var (object), 0);
    }

    void fail (const juce::String& error)
    {
        auto* object = new juce::DynamicObject();
        object->setProperty ("command", options.command);
        object->setProperty ("ok", false);
        object->setProperty ("error", error);
        report (juce::var (object), 1);
    }

    void report (const juce::var& result, int code)
    {
        reportOnce (onFinished, result, code);
    }

    HostOptions options;
    RunFinished onFinished;
    HostedPlugin plugin;
    std::unique_ptr<juce::AudioPluginInstance> instance;
    juce::StringArray programs;
    int next = 0;
    double lastDeadline = 0.0;
};
} // namespace

std::shared_ptr<void> startProgramCycle (const HostOptions& options, std::function<void (const juce::var&, int)> onFinished)
{
    auto cycle = std::make_shared<ProgramCycle> (options, std::move (onFinished));
    cycle->start();
    return cycle;
}
