#pragma once

#include <juce_events/juce_events.h>

#include <functional>

// How the test host's runs that keep the message loop going (the editor, the
// manager runs, the program cycle) hand over their result: the JSON object
// and the exit code.
using RunFinished = std::function<void (const juce::var& result, int exitCode)>;

// Calls onFinished with the result once only (it is empty afterwards, and a
// second report does nothing) and asynchronously, so that the caller may
// destroy the reporting run from inside its callback. Message thread.
inline void reportOnce (RunFinished& onFinished, const juce::var& result, int exitCode)
{
    if (onFinished == nullptr)
        return;

    auto callback = std::move (onFinished);
    onFinished = nullptr;
    juce::MessageManager::callAsync ([callback, result, exitCode]
                                     { callback (result, exitCode); });
}
