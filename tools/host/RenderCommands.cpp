// The commands that run audio through the plug-in offline: "render" (a test
// signal or a file through the instance, with the levels measured on both
// sides, as JSON) and "play" (the same render, reported for people and
// written to a WAV file).
#include "tools/host/CommandSupport.h"

#include "tools/host/AudioFiles.h"
#include "tools/host/LevelAnalysis.h"
#include "tools/host/OfflineRenderer.h"
#include "tools/host/ParameterAccess.h"
#include "tools/host/TestSignal.h"

namespace HostCommands
{
namespace
{
// Goes into the JSON and into the printed report, so both explain the levels in the same words.
const char* const meterNote = "The plug-in's own meters are not reachable through VST3: these levels and the gain "
                              "reduction are measured by the host from the audio it sent and received.";

// Gives one entry per channel, in channel order, measured over the whole buffer, including any
// part where the plug-in had not settled yet.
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

    // Opening the session comes first, since session.instance is dereferenced further down. On
    // each failure the function returns 1 and leaves the reason in error.
    if (! session.open (options, error) || ! OfflineRenderer::layoutFromName (options.layout, layout, error))
        return 1;

    // The layout, not the source, decides the channel count: "mono-stereo" gives 1 here although
    // the output has 2.
    const auto numIn = layout.getMainInputChannelSet().size();
    // A copy that reading a file can change. Everything below must use it instead of
    // options.sampleRate, so that the prepare, the measurements and the written file agree on one
    // rate.
    auto sampleRate = options.sampleRate;
    juce::AudioBuffer<float> input;
    juce::Array<TestSignal::Segment> segments;

    // A default-constructed File means that no input file was given, so a test signal is generated
    // instead.
    if (options.input != juce::File())
    {
        juce::AudioBuffer<float> file;

        if (! AudioFiles::read (options.input, file, sampleRate, error))
            return 1;

        // Missing channels repeat the file's first one.
        input.setSize (numIn, file.getNumSamples());

        // For a mono file in a stereo layout, channel 1 reads jmin (1, 0) = channel 0. A stereo
        // file in a mono layout gives only its first channel.
        for (int channel = 0; channel < numIn; ++channel)
            input.copyFrom (channel, 0, file, juce::jmin (channel, file.getNumChannels() - 1), 0, file.getNumSamples());

        // A file becomes a single segment over its whole length, so the measuring loop below
        // treats files and test signals alike.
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

    // The settings go in after the prepare and before the first block of the signal, so they apply
    // to the render from its start.
    if (! OfflineRenderer::prepare (*session.instance, layout, sampleRate, options.blockSize, error) || ! applySettings (*session.instance, options, error))
        return 1;

    // The output has exactly as many samples as the input, so one position and length can index
    // both buffers in the measurements below.
    const auto output = OfflineRenderer::process (*session.instance, input, options.blockSize);

    object.setProperty ("plugin", session.plugin.getDescription().name);
    object.setProperty ("sampleRate", sampleRate);
    object.setProperty ("blockSize", options.blockSize);
    object.setProperty ("layout", options.layout);
    object.setProperty ("numSamples", input.getNumSamples());
    // Read after the render, so the list shows the values as they stand at its end.
    object.setProperty ("parameters", ParameterAccess::describeValues (*session.instance));
    object.setProperty ("input", describeLevels (input));
    object.setProperty ("output", describeLevels (output));

    juce::Array<juce::var> segmentList;
    // Milliseconds to whole samples: 100 ms at 48000 Hz is 4800.
    const auto settle = (int) (options.settleMs * 0.001 * sampleRate);
    double settledGain = 0.0;

    for (const auto& segment : segments)
    {
        // Only the end of a segment is measured, where the plug-in has had time to react to the
        // new level, and never more than half of it. With settle at 4800, a segment of 6000
        // samples is measured over its last 3000, and one of 48000 over its last 4800.
        const auto stretch = juce::jmin (settle, segment.length / 2);
        const auto from = segment.start + segment.length - stretch;

        auto* entry = new juce::DynamicObject();
        entry->setProperty ("startSeconds", segment.start / sampleRate);
        entry->setProperty ("seconds", segment.length / sampleRate);
        // The peak and RMS figures of a segment come from channel 0 alone; the lists for the whole
        // render above cover each channel.
        entry->setProperty ("inputPeakDb", LevelAnalysis::peakDb (input, 0, from, stretch));
        entry->setProperty ("inputRmsDb", LevelAnalysis::rmsDb (input, 0, from, stretch));
        entry->setProperty ("outputPeakDb", LevelAnalysis::peakDb (output, 0, from, stretch));
        entry->setProperty ("outputRmsDb", LevelAnalysis::rmsDb (output, 0, from, stretch));
        // Kept outside the loop, so the last segment's gain also becomes the overall settledGainDb
        // below. With no segments that stays at 0.
        settledGain = LevelAnalysis::gainDb (input, output, from, stretch);
        entry->setProperty ("settledGainDb", settledGain);
        segmentList.add (juce::var (entry));
    }

    object.setProperty ("segments", segmentList);
    object.setProperty ("settledGainDb", settledGain);
    // This looks at the whole render, not only the settled ends, so it also catches a short dip at
    // the start of a segment.
    object.setProperty ("deepestGainDb", LevelAnalysis::deepestGainDb (input, output, sampleRate));
    object.setProperty ("note", meterNote);

    // Writing comes last. If it fails, the call fails as a whole, although the object already
    // holds the measurements.
    if (options.output != juce::File())
    {
        if (! AudioFiles::writeWav (options.output, output, sampleRate, error))
            return 1;

        object.setProperty ("outputFile", options.output.getFullPathName());
    }

    return 0;
}

juce::String formatDb (const juce::var& value)
{
    // One decimal is kept: -6.02 becomes "-6.0 dB".
    return juce::String ((double) value, 1) + " dB";
}
} // namespace

int runRender (const HostOptions& options, juce::var& result)
{
    auto object = makeResult (options.command);
    Session session;
    juce::String error;

    // The partly filled object is dropped on failure, and the reply is built from the error alone.
    if (renderInto (options, *object, session, error) != 0)
        return fail (result, options.command, error);

    result = juce::var (object.get());
    return 0;
}

int runPlay (const HostOptions& given, juce::var& result)
{
    // The options arrive const, so a copy takes the default output file.
    auto options = given;

    // renderInto writes a file only when one is set, so this default makes play leave a WAV file
    // each time it succeeds. An existing choice is kept.
    if (options.output == juce::File())
        options.output = juce::File::getCurrentWorkingDirectory().getChildFile ("quillmar-output.wav");

    auto object = makeResult (options.command);
    Session session;
    juce::String error;

    // This command reports to people, so the error goes to stderr as text and result is left as it
    // was.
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

    // getArray gives null for anything but an array. The loops here rely on renderInto having
    // returned 0, by which point it has set each list, and on the property names matching those it
    // uses.
    for (const auto& parameter : *object->getProperty ("parameters").getArray())
        std::cout << "  " << parameter["name"].toString().paddedRight (' ', 14) << parameter["text"].toString() << "\n";

    std::cout << "Meters (" << meterNote << "):\n";

    // Channels are numbered from 0 in the order describeLevels added them, so a stereo side prints
    // as ch 0 and ch 1.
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

    // The window length is fixed text here, while the measuring is done in
    // LevelAnalysis::deepestGainDb; the two must be kept in step.
    std::cout << "  deepest gain reduction (10 ms windows): " << formatDb (object->getProperty ("deepestGainDb")) << "\n"
              << "Output:    " << options.output.getFullPathName() << std::endl;

    // The report is already printed, so the caller gets an empty result instead of JSON.
    result = juce::var();
    return 0;
}
} // namespace HostCommands
