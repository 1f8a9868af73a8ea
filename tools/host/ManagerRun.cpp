#include "tools/host/ManagerRun.h"

#include "tools/host/HostedPlugin.h"
#include "tools/host/ParameterAccess.h"
#include "tools/host/PluginEditorWindow.h"
#include "tools/host/RunReport.h"
#include "tools/host/TopWindows.h"
#include "tools/host/WindowsApi.h"
#include "tools/host/WineSupport.h"
#include "tools/host/XServerShell.h"

#if ! JUCE_WINDOWS
#include <unistd.h>
#endif

namespace
{
juce::String pointArgument (juce::Point<int> p)
{
    return juce::String (p.x) + " " + juce::String (p.y);
}

class ManagerRun final : private juce::Timer
{
public:
    ManagerRun (const HostOptions& optionsToUse, std::function<void (const juce::var&, int)> onFinishedToUse)
        : options (optionsToUse), onFinished (std::move (onFinishedToUse))
    {
    }

    ~ManagerRun() override
    {
        stopTimer();
        window.reset();
        instance.reset();
    }

    void start()
    {
        juce::String error;

        if (! plugin.open (options.plugin, error) || (instance = plugin.createInstance (error)) == nullptr)
            return fail (error);

        window = std::make_unique<PluginEditorWindow> (*instance, [this]
                                                       { fail ("closed by the user"); });

        if (! window->hasEditor())
            return fail ("The plug-in gave no editor");

        result = new juce::DynamicObject();
        // A moment for the editor's window to appear and paint.
        stageStart = juce::Time::getMillisecondCounter();
        next (Stage::openManager, options.secondsGiven ? (int) (options.seconds * 1000.0) : 1500);
    }

private:
    enum class Stage
    {
        openManager,
        findManager,
        grabManager,
        awaitLoad,
        typeAndSave,
        awaitSave,
        runSteps,
        grabAfterSave,
        done
    };

    // Generous: it only bounds a run that fails, and a loaded machine (or
    // Wine) may be slow to show a window or handle a click.
    static constexpr juce::uint32 timeoutMs = 60000;

    // A stage's time counts from when it is entered, not from each of its
    // polls, so that a stage that never gets there does time out.
    void next (Stage s, int delayMs)
    {
        if (s != stage)
            stageStart = juce::Time::getMillisecondCounter();
        stage = s;
        startTimer (juce::jmax (1, delayMs));
    }

    [[nodiscard]] bool timedOut() const { return juce::Time::getMillisecondCounter() - stageStart > timeoutMs; }

    void timerCallback() override
    {
        stopTimer();
        juce::String error, method, output;

        switch (stage)
        {
            case Stage::openManager:
                if (options.screenshot != juce::File() && ! window->saveScreenshot (options.screenshot, method, error))
                    return fail (error);
                if (! window->sendClick ({ options.clickX, options.clickY }, method, error))
                    return fail (error);
                result->setProperty ("clickMethod", method);
                return next (Stage::findManager, 50);

            case Stage::findManager:
                if (! findManagerWindow (error))
                {
                    if (timedOut())
                        return fail ("No window \"Preset Manager\" appeared after the click: " + error);
                    return next (Stage::findManager, 100);
                }
                return next (Stage::grabManager, 100);

            case Stage::grabManager:
                if (! grabSettled (options.managerScreenshot, error))
                {
                    if (error.isNotEmpty() || timedOut())
                        return fail (error.isNotEmpty() ? error : "The manager window did not settle");
                    return next (Stage::grabManager, 100);
                }

                if (options.managerSteps != juce::File())
                {
                    if (! loadSteps (error))
                        return fail (error);
                    return next (Stage::runSteps, 20);
                }

                before = ParameterAccess::describeValues (*instance);
                if (! runShell ("xdotool mousemove --sync $1 $2 click --repeat 2 --delay 120 1",
                                juce::StringArray::fromTokens (pointArgument (toScreen (options.managerLoad)), " ", ""),
                                output, error))
                    return fail (error);
                return next (Stage::awaitLoad, 50);

            case Stage::awaitLoad:
            {
                const auto after = ParameterAccess::describeValues (*instance);
                const auto changed = juce::JSON::toString (after) != juce::JSON::toString (before);

                if (! changed && ! timedOut())
                    return next (Stage::awaitLoad, 50);

                auto* load = new juce::DynamicObject();
                load->setProperty ("parametersChanged", changed);
                load->setProperty ("before", before);
                load->setProperty ("after", after);
                result->setProperty ("load", load);

                // The keys go to the X server's focus window: the manager's
                // window gets the focus first (without a window manager
                // nothing gives it on a click).
                if (! runShell ("id=$(xdotool search --onlyvisible --name \"$1\" | head -n 1); "
                                "[ -z \"$id\" ] || timeout 5 xdotool windowfocus --sync \"$id\" || true",
                                { "^Preset Manager$" }, output, error))
                    return fail (error);

                waitFileBefore = describeFile (options.managerWaitFile);

                // One input at a time, each handled before the next comes, as
                // from a hand: a whole burst queued while the plug-in is busy
                // (a slow build) can lose the click on the field, and the keys
                // then go to the tree.
                typedCommands = { "mousemove --sync " + pointArgument (toScreen (options.managerField)), "mousedown 1", "mouseup 1",
                                  "key End", "key --repeat 80 --delay 5 BackSpace" };
                for (const auto c : options.managerText)
                    typedCommands.add ("type \"" + juce::String::charToString (c) + "\"");
                typedCommands.addArray ({ "mousemove --sync " + pointArgument (toScreen (options.managerSave)), "mousedown 1", "mouseup 1" });
                return next (Stage::typeAndSave, 20);
            }

            case Stage::typeAndSave:
            {
                if (typedCommands.isEmpty())
                    return next (Stage::awaitSave, 50);

                const auto command = typedCommands[0];
                typedCommands.remove (0);
                if (! runShell ("xdotool " + command, {}, output, error))
                    return fail (error);
                return next (Stage::typeAndSave, 20);
            }

            case Stage::awaitSave:
            {
                // What the save wrote is the sure sign that it ran; the screen
                // may be slow to show it.
                const auto written = options.managerWaitFile == juce::File() || describeFile (options.managerWaitFile) != waitFileBefore;

                if (! written && ! timedOut())
                    return next (Stage::awaitSave, 50);

                result->setProperty ("saveWritten", written);
                lastShot = {};
                return next (Stage::grabAfterSave, 200);
            }

            case Stage::runSteps:
                if (! advanceSteps (error))
                    return fail (error);
                if (stepIndex >= steps.size())
                {
                    lastShot = {};
                    return next (Stage::grabAfterSave, 100);
                }
                return next (Stage::runSteps, 20);

            case Stage::grabAfterSave:
                if (! grabSettled (options.managerScreenshotAfter, error))
                {
                    if (error.isNotEmpty() || timedOut())
                        return fail (error.isNotEmpty() ? error : "The manager window did not settle after the save");
                    return next (Stage::grabAfterSave, 100);
                }
                return finish();

            case Stage::done: break;
        }
    }

    //==============================================================================
    // Steps: what a user does in the manager window, each followed by a wait
    // for the condition that shows it took effect. A step is an object:
    //   "name":  what it stands for (in the error of a step that fails)
    //   "do":    "drag" (press at "from", move in steps to "to", release),
    //            "press" (the same without the release), "release",
    //            "click", "doubleclick", "rightclick" (at "at"; a click's
    //            button is held for "hold" milliseconds if given),
    //            "key" (the xdotool key names in "keys", to the window that
    //            has the X focus), "type" ("text"), or "none"
    //   "until": one condition or an array of them that must all hold:
    //            "changed" (the file "file" is written), "newFile" (a file
    //            appears in the folder "folder"), "window" / "gone" (a window
    //            titled "title" is shown / no longer), "settled" (two grabs of
    //            the manager window in a row agree), "noExtraWindows" (the
    //            host has as many windows as when the steps began: a drag
    //            image or menu is gone), "extraWindow" (it has more: a menu
    //            is open), "focused" (the manager window has the
    //            keyboard focus of the window system), "titleFocused" (the
    //            window titled "title" has it), or nothing
    //   "grab":  a PNG file the manager window is grabbed into once the
    //            condition holds
    //   "copy":  [[from, to], ...] files copied once the condition holds
    // Points are in the manager window's client pixels.
    bool loadSteps (juce::String& error)
    {
        const auto parsed = juce::JSON::parse (options.managerSteps.loadFileAsString());

        if (parsed.getArray() == nullptr)
        {
            error = "The steps file holds no JSON array: " + options.managerSteps.getFullPathName();
            return false;
        }

        if (! countOwnWindows (windowsAtStart, error))
            return false;

        steps = *parsed.getArray();
        stepIndex = 0;
        stepActed = false;
        result->setProperty ("steps", juce::var (juce::Array<juce::var>()));
        return true;
    }

    [[nodiscard]] juce::Point<int> stepPoint (const juce::var& value) const
    {
        const auto* xy = value.getArray();
        return xy != nullptr && xy->size() == 2 ? toScreen ({ (int) (*xy)[0], (int) (*xy)[1] }) : managerArea.getCentre();
    }

    // The top-level window with exactly this title is shown.
    bool windowShown (const juce::String& title, bool& shown, juce::String& error)
    {
        juce::Rectangle<int> area;
        juce::String id;
        shown = findWindow (title, area, id, error) || id.isNotEmpty();
        return error.isEmpty();
    }

    static juce::StringArray folderListing (const juce::File& folder)
    {
        juce::StringArray names;
        for (const auto& f : folder.findChildFiles (juce::File::findFiles, false))
            names.add (f.getFileName());
        names.sort (false);
        return names;
    }

    // The xdotool commands of a step's action, which run one per poll: the
    // plug-in handles each input before the next one comes, as with a hand
    // on the mouse (a burst of queued events is not what a user makes).
    bool commandsOfStep (const juce::var& step, juce::StringArray& commands, juce::String& error)
    {
        const auto action = step["do"].toString();

        if (action == "drag" || action == "press")
        {
            const auto from = stepPoint (step["from"]);
            const auto to = stepPoint (step["to"]);
            commands.add ("mousemove --sync " + pointArgument (from));
            commands.add ("mousedown 1");
            // In steps: the tree starts a drag only after the pointer left the
            // press point, and asks the row under it at every move.
            constexpr int moves = 8;
            for (int i = 1; i <= moves; ++i)
                commands.add ("mousemove --sync " + pointArgument (from + (to - from) * i / moves));
            if (action == "drag")
                commands.add ("mouseup 1");
            return true;
        }

        if (action == "release")
            return commands.add ("mouseup 1"), true;

        if (action == "click" || action == "doubleclick" || action == "rightclick")
        {
            commands.add ("mousemove --sync " + pointArgument (stepPoint (step["at"])));
            // The pointer rests on its target before the press, as a hand's
            // does: a menu takes a click only once it has seen the pointer
            // over it and has been open for a quarter of a second.
            commands.add (rest (restMs));
            const juce::String button = action == "rightclick" ? "3" : "1";
            if (action == "doubleclick")
                commands.add ("click --repeat 2 --delay 80 1");
            else
            {
                commands.add ("mousedown " + button);
                if (const auto hold = (int) step["hold"]; hold > 0)
                    commands.add (rest (hold));
                commands.add ("mouseup " + button);
            }
            return true;
        }

        if (action == "key")
        {
            // Down and up as two inputs: a press and its release in one burst
            // can reach a slow build as one event too few.
            for (const auto& key : juce::StringArray::fromTokens (step["keys"].toString(), " ", ""))
                commands.addArray ({ "keydown " + key, "keyup " + key });
            return true;
        }

        if (action == "type")
        {
            for (const auto c : step["text"].toString())
                commands.add ("type \"" + juce::String::charToString (c) + "\"");
            return true;
        }

        if (action == "none" || action.isEmpty())
            return true;

        error = "Unknown step action \"" + action + "\"";
        return false;
    }

    // The number of top-level windows of this process, shown or not (a drag
    // image lives as a window of its own until the drag is wholly over).
    bool countOwnWindows (int& count, juce::String& error)
    {
#if JUCE_WINDOWS
        juce::ignoreUnused (error);
        struct Counter
        {
            DWORD process;
            int count;
        } counter { GetCurrentProcessId(), 0 };
        EnumWindows ([] (HWND hwnd, LPARAM param) -> BOOL
                     {
            auto& c = *reinterpret_cast<Counter*> (param);
            DWORD process = 0;
            GetWindowThreadProcessId (hwnd, &process);
            if (process == c.process)
                ++c.count;
            return TRUE; },
                     reinterpret_cast<LPARAM> (&counter));
        count = counter.count;
        return true;
#else
        juce::String output;
        if (! runShell ("xdotool search --pid \"$1\" --name '' || true", { juce::String ((int) getpid()) }, output, error))
            return false;
        count = juce::StringArray::fromLines (output.trim()).size();
        return true;
#endif
    }

    // Whether the step's conditions hold (one name, or an array of names that
    // must all hold); error is set only when one cannot be checked.
    bool stepDone (const juce::var& step, bool& done, juce::String& error)
    {
        if (const auto* all = step["until"].getArray())
        {
            for (const auto& until : *all)
            {
                if (! conditionDone (step, until.toString(), done, error))
                    return false;
                if (! done)
                {
                    unmet = until.toString();
                    return true;
                }
            }
            done = true;
            return true;
        }

        unmet = step["until"].toString();
        return conditionDone (step, unmet, done, error);
    }

    bool conditionDone (const juce::var& step, const juce::String& until, bool& done, juce::String& error)
    {

        if (until == "changed")
            done = describeFile (juce::File (step["file"].toString())) != stepFileBefore;
        else if (until == "newFile")
            done = folderListing (juce::File (step["folder"].toString())) != stepFolderBefore;
        else if (until == "window" || until == "gone")
        {
            bool shown = false;
            if (! windowShown (step["title"].toString(), shown, error))
                return false;
            done = shown == (until == "window");
        }
        else if (until == "settled")
        {
            // Named after the run's own grab, so that runs side by side in
            // one folder do not write each other's file.
            const auto& shot = options.managerScreenshot;
            done = grabSettled (shot.getSiblingFile (shot.getFileNameWithoutExtension() + "-step.png"), error);
            if (error.isNotEmpty())
                return false;
        }
        else if (until == "noExtraWindows" || until == "extraWindow")
        {
            int count = 0;
            if (! countOwnWindows (count, error))
                return false;
            done = until == "extraWindow" ? count > windowsAtStart : count == windowsAtStart;
        }
        else if (until == "titleFocused")
        {
#if JUCE_WINDOWS
            auto* hwnd = FindWindowW (nullptr, step["title"].toString().toWideCharPointer());
            done = hwnd != nullptr && GetForegroundWindow() == hwnd;
#else
            juce::String output, ignored;
            done = runShell ("xdotool getwindowfocus getwindowname", {}, output, ignored) && output.trim() == step["title"].toString();
#endif
        }
        else if (until == "focused")
        {
#if JUCE_WINDOWS
            done = GetForegroundWindow() == static_cast<HWND> (managerHwnd);
#else
            juce::String output;
            if (! runShell ("xdotool getwindowfocus", {}, output, error))
                return false;
            done = output.trim() == managerId;
#endif
        }
        else if (until.isEmpty())
            done = true;
        else
        {
            error = "Unknown step condition \"" + until + "\"";
            return false;
        }

        return true;
    }

    // One poll: acts on the current step once, then checks its condition;
    // when it holds, grabs and copies what the step asks for and moves on.
    bool advanceSteps (juce::String& error)
    {
        if (stepIndex >= steps.size())
            return true;

        const auto& step = steps.getReference (stepIndex);
        const auto name = "step " + juce::String (stepIndex + 1) + " (" + step["name"].toString() + ")";

        if (! stepActed)
        {
            stepFileBefore = describeFile (juce::File (step["file"].toString()));
            stepFolderBefore = folderListing (juce::File (step["folder"].toString()));
            lastShot = {};
            stepActed = true;
            stageStart = juce::Time::getMillisecondCounter();
            stepCommands.clear();

            if (! commandsOfStep (step, stepCommands, error))
            {
                error = name + ": " + error;
                return false;
            }
        }

        if (juce::Time::getMillisecondCounter() < restUntil)
            return true;

        if (! stepCommands.isEmpty())
        {
            juce::String output;
            const auto command = stepCommands[0];
            stepCommands.remove (0);

            // A rest lets the plug-in's message loop run on; a sleep of the
            // shell's would hold it.
            if (command.startsWith (restPrefix))
            {
                restUntil = juce::Time::getMillisecondCounter() + (juce::uint32) command.fromFirstOccurrenceOf (restPrefix, false, false).getIntValue();
                return true;
            }

            if (! runShell ("xdotool " + command, {}, output, error))
            {
                error = name + ": " + error;
                return false;
            }
            return true;
        }

        bool done = false;
        if (! stepDone (step, done, error))
        {
            error = name + ": " + error;
            return false;
        }

        if (! done)
        {
            if (timedOut())
            {
                error = name + ": \"" + unmet + "\" did not come about";
                return false;
            }
            return true;
        }

        if (const auto grab = step["grab"].toString(); grab.isNotEmpty())
        {
            lastShot = {};
            // Twice, so that the second grab is compared with the first one.
            if (! grabSettled (juce::File (grab), error) && error.isNotEmpty())
                return false;
            while (! grabSettled (juce::File (grab), error))
            {
                if (error.isNotEmpty())
                    return false;
                if (timedOut())
                {
                    error = name + ": the window did not settle for its grab";
                    return false;
                }
            }
        }

        if (const auto* copies = step["copy"].getArray())
            for (const auto& pair : *copies)
                if (! juce::File (pair[0].toString()).copyFileTo (juce::File (pair[1].toString())))
                {
                    error = name + ": cannot copy " + pair[0].toString() + " to " + pair[1].toString();
                    return false;
                }

        // Where the keys go now, to tell a lost focus from a lost key.
        juce::String focus;
#if ! JUCE_WINDOWS
        juce::String ignored;
        if (! runShell ("xdotool getwindowfocus getwindowname 2>/dev/null || xdotool getwindowfocus || true", {}, focus, ignored))
            focus = {};
#endif
        if (auto* doneSteps = result->getProperty ("steps").getArray())
            doneSteps->add (step["name"].toString() + (focus.trim().isNotEmpty() ? " [focus: " + focus.trim() + "]" : juce::String()));

        ++stepIndex;
        stepActed = false;
        return true;
    }

    // The client area of the top-level window titled "Preset Manager", in
    // screen pixels.
    bool findManagerWindow (juce::String& error)
    {
        managerId = {};
        if (! findWindow ("Preset Manager", managerArea, managerId, error))
        {
            if (error.isEmpty())
                error = managerId.isEmpty() ? "not found" : "it has no size yet";
            return false;
        }
#if JUCE_WINDOWS
        managerHwnd = FindWindowW (nullptr, L"Preset Manager");
#endif
        result->setProperty ("managerWindow", describeWindow (managerId, managerArea));
        return true;
    }

    // Size and modification time, or empty for a missing file.
    static juce::String describeFile (const juce::File& f)
    {
        return f.existsAsFile() ? juce::String (f.getSize()) + "@" + juce::String (f.getLastModificationTime().toMilliseconds())
                                : juce::String();
    }

    [[nodiscard]] juce::Point<int> toScreen (HostOptions::WindowPoint inWindow) const
    {
        return managerArea.getPosition() + juce::Point<int> (inWindow.x, inWindow.y);
    }

    // Grabs the manager's area from the X server into png; true once two
    // grabs in a row agree. error is set only when a grab failed.
    bool grabSettled (const juce::File& png, juce::String& error)
    {
#if JUCE_WINDOWS
        // The framework's Windows windows repaint on vertical blanks, which
        // Wine on a virtual X server never reports: the window is redrawn now,
        // so that the grab shows what it holds.
        if (managerHwnd != nullptr)
            RedrawWindow (static_cast<HWND> (managerHwnd), nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
#endif
        png.getParentDirectory().createDirectory();
        png.deleteFile();
        const auto geometry = juce::String (managerArea.getWidth()) + "x" + juce::String (managerArea.getHeight()) + "+" + juce::String (managerArea.getX()) + "+" + juce::String (managerArea.getY());
#if JUCE_WINDOWS
        const auto target = unixPathOf (png);
#else
        const auto target = png.getFullPathName();
#endif
        juce::String output;

        if (! runShell ("import -window root -crop \"$1\" +repage \"png:$2\"", { geometry, target }, output, error))
            return false;

        const auto image = juce::ImageFileFormat::loadFrom (png);

        if (! image.isValid())
        {
            error = "The grab of the manager window is no image: " + png.getFullPathName();
            return false;
        }

        const auto settled = lastShot.isValid() && sameImage (image, lastShot);
        lastShot = image;
        return settled;
    }

    void fail (const juce::String& error)
    {
        auto* object = result != nullptr ? result.get() : new juce::DynamicObject();
        object->setProperty ("command", options.command);
        object->setProperty ("ok", false);
        object->setProperty ("error", error);
        report (juce::var (object), 1);
    }

    void finish()
    {
        result->setProperty ("command", options.command);
        result->setProperty ("ok", true);
        result->setProperty ("typed", options.managerText);
        report (juce::var (result.get()), 0);
    }

    void report (const juce::var& json, int code)
    {
        stopTimer();
        stage = Stage::done;

        reportOnce (onFinished, json, code);
    }

    HostOptions options;
    RunFinished onFinished;
    HostedPlugin plugin;
    std::unique_ptr<juce::AudioPluginInstance> instance;
    std::unique_ptr<PluginEditorWindow> window;
    juce::DynamicObject::Ptr result;

    Stage stage = Stage::openManager;
    juce::uint32 stageStart = 0;
    juce::Rectangle<int> managerArea;
    juce::String managerId;
#if JUCE_WINDOWS
    void* managerHwnd = nullptr;
#endif
    juce::Image lastShot;
    juce::var before;
    juce::String waitFileBefore;

    juce::Array<juce::var> steps;
    int stepIndex = 0;
    bool stepActed = false;
    juce::String stepFileBefore;
    juce::StringArray stepFolderBefore;
    juce::StringArray stepCommands;
    // Not an xdotool command: a pause of so many milliseconds between two.
    static constexpr auto restPrefix = "rest ";
    static constexpr int restMs = 300;
    static juce::String rest (int ms) { return restPrefix + juce::String (ms); }
    juce::uint32 restUntil = 0;
    juce::StringArray typedCommands;
    int windowsAtStart = 0;
    juce::String unmet; // the condition a step waits for now
};
} // namespace

std::shared_ptr<void> startManagerRun (const HostOptions& options, std::function<void (const juce::var&, int)> onFinished)
{
    auto run = std::make_shared<ManagerRun> (options, std::move (onFinished));
    run->start();
    return run;
}
