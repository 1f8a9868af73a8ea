#pragma once

#include "tools/host/HostOptions.h"
#include "tools/host/HostedPlugin.h"
#include "tools/host/PluginEditorWindow.h"
#include "tools/host/RunReport.h"

// What the manager runs (ManagerRun.h, ManagerCloseRun.h) share: the plug-in
// instance and its editor in a window, the click on the editor's button that
// opens the preset manager, the search for the manager's window, its grabs from
// the X server and the wait for them to settle, the inputs sent to it one at a
// time, and the one JSON result. A run is a chain of polls on the message
// thread: each poll does one step of the run's stage and asks for the next, so
// that the plug-in's message loop runs between them. Every input goes through
// the X server (xdotool), natively and under Wine; points are in pixels of the
// manager window's client area.
class ManagerSession : private juce::Timer
{
public:
    ~ManagerSession() override;

    // Opens the bundle, an instance and its editor in a window, then polls
    // after a moment (--seconds, or 1.5 s) for the editor to appear and paint.
    void start();

protected:
    ManagerSession (const HostOptions& options, RunFinished onFinished);

    // One step of the run's current stage.
    virtual void poll() = 0;

    // Polls again after delayMs. A new stage restarts the clock that
    // timedOut() reads, so that a stage that never gets there times out;
    // polls within one stage do not.
    void pollAgain (int delayMs, bool newStage);
    void restartClock() noexcept;
    [[nodiscard]] bool timedOut() const noexcept;

    // Clicks the editor's button at --click, which opens the manager; grabs
    // the editor's window into a PNG. method says how.
    [[nodiscard]] bool clickEditor (juce::String& method, juce::String& error);
    [[nodiscard]] bool saveEditorScreenshot (const juce::File& png, juce::String& method, juce::String& error);

    // Looks for the top-level window titled "Preset Manager": true once it is
    // shown with a size; its client area is then known (and reported as
    // "managerWindow"). error is set only when the window system could not be
    // asked; getManagerId() is not empty when a window without a size yet was
    // found.
    [[nodiscard]] bool findManager (juce::String& error);
    [[nodiscard]] juce::Rectangle<int> getManagerArea() const noexcept { return managerArea; }
    [[nodiscard]] const juce::String& getManagerId() const noexcept { return managerId; }
    [[nodiscard]] bool managerHasFocus (juce::String& error) const;

    // Raises the manager's window on the X server: the editor's window
    // overlaps it, and without a window manager nothing keeps the manager on
    // top.
    [[nodiscard]] bool raiseManager (juce::String& error);

    // Whether the X server has the manager's window under the pointer, where
    // a press now lands: a window that is on the Windows side's list, or
    // mapped, may still lie under another one or not be shown yet. error is
    // set only when the server could not be asked.
    [[nodiscard]] bool managerUnderPointer (juce::String& error);

    // One poll of the wait for the manager's window to settle: grabs its client
    // area into png and returns true once the grab shows the window painted (it
    // is not all one colour) and agrees with the grab before it. error is set
    // only when a grab failed. lastGrab() is the grab just taken;
    // forgetGrabs() starts a new wait.
    [[nodiscard]] bool grabSettled (const juce::File& png, juce::String& error);
    [[nodiscard]] const juce::Image& lastGrab() const noexcept { return lastShot; }
    void forgetGrabs() { lastShot = {}; }

    // A point of the manager's client area in screen pixels.
    [[nodiscard]] juce::Point<int> toScreen (HostOptions::WindowPoint inWindow) const noexcept;

    // Inputs: xdotool commands (or rests, see rest()) sent one per poll, so
    // that the plug-in handles each before the next comes, as from a hand.
    // sendNextInput sends the first queued one unless a rest is still on;
    // false with a message when it failed. inputsPending() says whether any
    // are left, or a rest is still on.
    void queueInputs (const juce::StringArray& inputs) { pendingInputs.addArray (inputs); }
    [[nodiscard]] bool sendNextInput (juce::String& error);
    [[nodiscard]] bool inputsPending() const noexcept;
    void clearInputs() { pendingInputs.clear(); }

    // Not an xdotool command: a pause of so many milliseconds between two, in
    // which the plug-in's message loop runs on (a sleep of the shell's would
    // hold it).
    [[nodiscard]] static juce::String rest (int ms);

    // The inputs that move the pointer to a screen point, where it rests as a
    // hand's does before a press: a window or a menu takes a click only once
    // it has seen the pointer over it.
    [[nodiscard]] static juce::StringArray pointerTo (juce::Point<int> screenPoint);

    // The inputs of a click at a screen point with the button (1 left, 3
    // right), held for holdMs when given, the pointer resting first.
    [[nodiscard]] static juce::StringArray clickInputs (juce::Point<int> screenPoint, int button = 1, int holdMs = 0);
    [[nodiscard]] static juce::String pointArgument (juce::Point<int> p);

    // The instance, for as long as the run keeps it; the editor's window can
    // be closed as a host does while the instance stays.
    [[nodiscard]] juce::AudioPluginInstance& getInstance() const noexcept { return *instance; }
    [[nodiscard]] bool hasInstance() const noexcept { return instance != nullptr; }
    void closeEditor() { window.reset(); }

    // The run's result: properties are added to it along the way. fail() and
    // finish() report it once, with "command" and "ok" (and "error").
    [[nodiscard]] juce::DynamicObject& getResult() const noexcept { return *result; }
    void fail (const juce::String& error);
    void finish();

    const HostOptions options;

private:
    void timerCallback() override;
    void report (const juce::var& json, int code);

    // Generous: it only bounds a run that fails, and a loaded machine (or
    // Wine) may be slow to show a window or handle a click.
    static constexpr juce::uint32 timeoutMs = 60000;
    static constexpr auto restPrefix = "rest ";
    static constexpr int restBeforeClickMs = 300;

    RunFinished onFinished;
    HostedPlugin plugin;
    std::unique_ptr<juce::AudioPluginInstance> instance;
    std::unique_ptr<PluginEditorWindow> window;
    juce::DynamicObject::Ptr result { new juce::DynamicObject() };
    bool reported = false;

    juce::uint32 stageStart = 0;
    juce::Rectangle<int> managerArea;
    juce::String managerId;
    void* managerHwnd = nullptr; // the manager's HWND under Wine
    juce::Image lastShot;

    juce::StringArray pendingInputs;
    juce::uint32 restUntil = 0;
};
