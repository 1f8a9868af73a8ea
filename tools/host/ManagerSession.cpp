/*
 * Drives a hosted plug-in's editor and the window titled "Preset Manager" through a chain of
 * one-shot timer polls. start() builds the instance and its window and arms the first poll; from
 * then on the derived class's poll() acts and calls pollAgain() until fail() or finish() ends the
 * chain. findManager() has to succeed before toScreen() and grabSettled() are used, as both work
 * from the area it stores. Queued inputs leave through sendNextInput(), at most one per call.
 */
#include "tools/host/ManagerSession.h"

#include "tools/host/TopWindows.h"
#include "tools/host/WindowsApi.h"
#include "tools/host/XServerShell.h"

ManagerSession::ManagerSession (const HostOptions& optionsToUse, RunFinished onFinishedToUse)
    : options (optionsToUse), onFinished (std::move (onFinishedToUse))
{
}

ManagerSession::~ManagerSession()
{
    stopTimer();
    // The window was built on a reference to the instance, so it goes first.
    window.reset();
    instance.reset();
}

void ManagerSession::start()
{
    juce::String error;

    if (! plugin.open (options.plugin, error) || (instance = plugin.createInstance (error)) == nullptr)
        return fail (error);

    window = std::make_unique<PluginEditorWindow> (*instance, [this]
                                                   { fail ("closed by the user"); });

    if (! window->hasEditor())
        return fail ("The plug-in gave no editor");

    // A moment for the editor's window to appear and paint.
    pollAgain (options.secondsGiven ? (int) (options.seconds * 1000.0) : 1500, true);
}

void ManagerSession::pollAgain (int delayMs, bool newStage)
{
    if (newStage)
        restartClock();

    startTimer (juce::jmax (1, delayMs));
}

void ManagerSession::restartClock() noexcept
{
    stageStart = juce::Time::getMillisecondCounter();
}

bool ManagerSession::timedOut() const noexcept
{
    // Unsigned subtraction stays right when the millisecond counter wraps: a start of 4294967000
    // and a reading of 704 give 1000 ms.
    return juce::Time::getMillisecondCounter() - stageStart > timeoutMs;
}

void ManagerSession::timerCallback()
{
    // A juce::Timer repeats by itself; stopping it here makes each poll single, so a poll() that
    // neither calls pollAgain() nor reports leaves the run idle.
    stopTimer();

    if (! reported)
        poll();
}

bool ManagerSession::clickEditor (juce::String& method, juce::String& error)
{
    // The window is null after closeEditor(), while the instance and the run may live on.
    if (window == nullptr)
    {
        error = "The editor window is closed";
        return false;
    }

    return window->sendClick ({ options.clickX, options.clickY }, method, error);
}

bool ManagerSession::saveEditorScreenshot (const juce::File& png, juce::String& method, juce::String& error)
{
    if (window == nullptr)
    {
        error = "The editor window is closed";
        return false;
    }

    return window->saveScreenshot (png, method, error);
}

bool ManagerSession::findManager (juce::String& error)
{
    // Cleared first, so that an id left after a failed search comes from this search and not from
    // an earlier one.
    managerId = {};

    if (! findWindow ("Preset Manager", managerArea, managerId, error))
        return false;

#if JUCE_WINDOWS
    managerHwnd = FindWindowW (nullptr, L"Preset Manager");
#endif
    result->setProperty ("managerWindow", describeWindow (managerId, managerArea));
    return true;
}

bool ManagerSession::managerHasFocus (juce::String& error) const
{
#if JUCE_WINDOWS
    juce::ignoreUnused (error);
    return GetForegroundWindow() == static_cast<HWND> (managerHwnd);
#else
    juce::String output;
    // Compared as text, without the line end that xdotool prints.
    return runShell ("xdotool getwindowfocus", {}, output, error) && output.trim() == managerId;
#endif
}

bool ManagerSession::raiseManager (juce::String& error)
{
    juce::String output;
    // Takes the first visible match only; with none the command still succeeds, so true does not
    // prove that a window was raised.
    return runShell ("id=$(xdotool search --onlyvisible --name \"$1\" | head -n 1); "
                     "[ -z \"$id\" ] || xdotool windowraise \"$id\"",
                     { "^Preset Manager$" }, output, error);
}

bool ManagerSession::managerUnderPointer (juce::String& error)
{
    // The top-level window under the pointer is one of those titled "Preset
    // Manager" (xdotool gives both as decimal X window ids).
    juce::String output;

    // grep -x matches whole lines, so id 123 is not found in 1234. The final echo turns "no match"
    // into a normal answer instead of a failed command.
    if (! runShell ("eval $(xdotool getmouselocation --shell); "
                    "xdotool search --onlyvisible --name \"$1\" | grep -qx \"$WINDOW\" && echo under || echo elsewhere",
                    { "^Preset Manager$" }, output, error))
        return false;

    return output.trim() == "under";
}

bool ManagerSession::grabSettled (const juce::File& png, juce::String& error)
{
#if JUCE_WINDOWS
    // The framework's Windows windows repaint on vertical blanks, which Wine
    // on a virtual X server never reports: the window is redrawn now, so that
    // the grab shows what it holds.
    if (managerHwnd != nullptr)
        RedrawWindow (static_cast<HWND> (managerHwnd), nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
#endif

    if (! grabScreenArea (managerArea, png, error))
        return false;

    const auto image = juce::ImageFileFormat::loadFrom (png);

    if (! image.isValid())
    {
        error = "The grab of the manager window is no image: " + png.getFullPathName();
        return false;
    }

    // Grabs of a blank window, then A, then A again give false, false, true: the blank one is
    // uniform, and the first A differs from it.
    const auto settled = ! isUniform (image) && sameImage (image, lastShot);
    lastShot = image;
    return settled;
}

juce::Point<int> ManagerSession::toScreen (HostOptions::WindowPoint inWindow) const noexcept
{
    // With the client area at (100, 50), the window point (20, 30) becomes (120, 80).
    return managerArea.getPosition() + juce::Point<int> (inWindow.x, inWindow.y);
}

juce::String ManagerSession::rest (int ms)
{
    return restPrefix + juce::String (ms);
}

juce::String ManagerSession::pointArgument (juce::Point<int> p)
{
    return juce::String (p.x) + " " + juce::String (p.y);
}

juce::StringArray ManagerSession::pointerTo (juce::Point<int> screenPoint)
{
    return { "mousemove --sync " + pointArgument (screenPoint), rest (restBeforeClickMs) };
}

juce::StringArray ManagerSession::clickInputs (juce::Point<int> screenPoint, int button, int holdMs)
{
    // A right click at (120, 80) without a hold gives "mousemove --sync 120 80", "rest 300",
    // "mousedown 3", "mouseup 3".
    auto inputs = pointerTo (screenPoint);
    inputs.add ("mousedown " + juce::String (button));

    if (holdMs > 0)
        inputs.add (rest (holdMs));

    inputs.add ("mouseup " + juce::String (button));
    return inputs;
}

bool ManagerSession::sendNextInput (juce::String& error)
{
    // True here means only that nothing failed: the queue is empty or a rest is still running.
    if (pendingInputs.isEmpty() || juce::Time::getMillisecondCounter() < restUntil)
        return true;

    const auto input = pendingInputs[0];
    // Removed before it runs, so a failed input is not sent again.
    pendingInputs.remove (0);

    if (input.startsWith (restPrefix))
    {
        // A rest only sets a deadline and returns at once; later calls send nothing until it has
        // passed.
        restUntil = juce::Time::getMillisecondCounter() + (juce::uint32) input.fromFirstOccurrenceOf (restPrefix, false, false).getIntValue();
        return true;
    }

    juce::String output;
    return runShell ("xdotool " + input, {}, output, error);
}

bool ManagerSession::inputsPending() const noexcept
{
    // A rest at the end of the queue still counts as pending after the queue is empty.
    return ! pendingInputs.isEmpty() || juce::Time::getMillisecondCounter() < restUntil;
}

void ManagerSession::fail (const juce::String& error)
{
    result->setProperty ("command", options.command);
    result->setProperty ("ok", false);
    result->setProperty ("error", error);
    report (juce::var (result.get()), 1);
}

void ManagerSession::finish()
{
    result->setProperty ("command", options.command);
    result->setProperty ("ok", true);
    report (juce::var (result.get()), 0);
}

void ManagerSession::report (const juce::var& json, int code)
{
    stopTimer();
    // Set before the result is handed over, so timerCallback() starts no further poll from then
    // on.
    reported = true;
    reportOnce (onFinished, json, code);
}
