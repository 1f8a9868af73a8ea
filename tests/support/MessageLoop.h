#pragma once

#include <functional>

// The message loop for tests, which run without modal loops: the framework's
// public dispatch loops are compiled out then.
namespace testsupport
{
// Delivers the messages already waiting (up to a hundred), without waiting
// for new ones.
void pumpMessages();

// Runs the message loop until the condition holds or the timeout has passed,
// and returns whether it holds. The timeout is generous on purpose: it only
// bounds a test that fails, and a loaded machine may be slow to get there.
[[nodiscard]] bool waitFor (const std::function<bool()>& condition, int timeoutMs = 30000);
} // namespace testsupport
