#include "tools/host/AudioFiles.h"

namespace AudioFiles
{
bool read (const juce::File& file, juce::AudioBuffer<float>& buffer, double& sampleRate, juce::String& error)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));

    if (reader == nullptr)
    {
        error = "Cannot read the audio file \"" + file.getFullPathName() + "\"";
        return false;
    }

    if (reader->lengthInSamples > (juce::int64) std::numeric_limits<int>::max() || reader->numChannels == 0)
    {
        error = "The audio file \"" + file.getFullPathName() + "\" is empty or too long";
        return false;
    }

    buffer.setSize ((int) reader->numChannels, (int) reader->lengthInSamples);
    sampleRate = reader->sampleRate;

    if (! reader->read (&buffer, 0, (int) reader->lengthInSamples, 0, true, true))
    {
        error = "Cannot decode the audio file \"" + file.getFullPathName() + "\"";
        return false;
    }

    return true;
}

bool writeWav (const juce::File& file, const juce::AudioBuffer<float>& buffer, double sampleRate, juce::String& error)
{
    file.getParentDirectory().createDirectory();
    file.deleteFile();
    auto stream = file.createOutputStream();

    if (stream == nullptr)
    {
        error = "Cannot write the audio file \"" + file.getFullPathName() + "\"";
        return false;
    }

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (stream.get(), sampleRate, (unsigned int) buffer.getNumChannels(), 24, {}, 0));

    if (writer == nullptr)
    {
        error = "Cannot write the audio file \"" + file.getFullPathName() + "\"";
        return false;
    }

    stream.release(); // the writer owns the stream now

    if (! writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples()))
    {
        error = "Cannot write the audio file \"" + file.getFullPathName() + "\"";
        return false;
    }

    return true;
}
} // namespace AudioFiles
