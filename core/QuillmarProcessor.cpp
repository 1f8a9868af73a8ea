/*
 * Declares one stereo input and one stereo output, both enabled by default, and supplies the
 * factory function that JUCE's plugin wrappers call.
 */
#include "core/QuillmarProcessor.h"

QuillmarProcessor::QuillmarProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true))
{
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new QuillmarProcessor();
}
