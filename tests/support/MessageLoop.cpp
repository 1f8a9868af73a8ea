#include "support/MessageLoop.h"

#include <juce_events/juce_events.h>

namespace juce
{
// The framework's own one-message pump (defined in juce_events for every
// platform); the public loops are compiled out without modal loops.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace testsupport
{
void pumpMessages()
{
    for (int i = 0; i < 100; ++i)
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            break;
}

bool waitFor (const std::function<bool()>& condition, int timeoutMs)
{
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() >= deadline)
            return condition();

        pumpMessages();
        // Timers fire from the message thread's own clock: give it a moment
        // between polls rather than spinning.
        juce::Thread::sleep (2);
    }

    return true;
}
} // namespace testsupport
