#include "tools/host/ManagerRun.h"

#include "tools/host/ManagerSession.h"
#include "tools/host/ParameterAccess.h"
#include "tools/host/TopWindows.h"
#include "tools/host/WindowsApi.h"
#include "tools/host/XServerShell.h"

#if ! JUCE_WINDOWS
#include <unistd.h>
#endif

namespace
{
class ManagerRun final : public ManagerSession
{
public:
    ManagerRun (const HostOptions& optionsToUse, RunFinished onFinishedToUse)
        : ManagerSession (optionsToUse, std::move (onFinishedToUse))
    {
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
        grabAfterSave
    };

    void next (Stage s, int delayMs)
    {
        pollAgain (delayMs, s != stage);
        stage = s;
    }

    void poll() override
    {
        juce::String error, method, output;

        switch (stage)
        {
            case Stage::openManager:
                if (options.screenshot != juce::File() && ! saveEditorScreenshot (options.screenshot, method, error))
                    return fail (error);
                if (! clickEditor (method, error))
                    return fail (error);
                getResult().setProperty ("clickMethod", method);
                return next (Stage::findManager, 50);

            case Stage::findManager:
                if (! findManager (error))
                {
                    if (timedOut())
                        return fail ("No window \"Preset Manager\" appeared after the click: " + (error.isNotEmpty() ? error : getManagerId().isEmpty() ? "not found"
                                                                                                                                                        : "it has no size yet"));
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

                before = ParameterAccess::describeValues (getInstance());
                if (! runShell ("xdotool mousemove --sync $1 $2 click --repeat 2 --delay 120 1",
                                juce::StringArray::fromTokens (pointArgument (toScreen (options.managerLoad)), " ", ""),
                                output, error))
                    return fail (error);
                return next (Stage::awaitLoad, 50);

            case Stage::awaitLoad:
            {
                const auto after = ParameterAccess::describeValues (getInstance());
                const auto changed = juce::JSON::toString (after) != juce::JSON::toString (before);

                if (! changed && ! timedOut())
                    return next (Stage::awaitLoad, 50);

                auto* load = new juce::DynamicObject();
                load->setProperty ("parametersChanged", changed);
                load->setProperty ("before", before);
                load->setProperty ("after", after);
                getResult().setProperty ("load", load);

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
                queueInputs ({ "mousemove --sync " + pointArgument (toScreen (options.managerField)), "mousedown 1", "mouseup 1",
                               "key End", "key --repeat 80 --delay 5 BackSpace" });
                for (const auto c : options.managerText)
                    queueInputs ({ "type \"" + juce::String::charToString (c) + "\"" });
                queueInputs ({ "mousemove --sync " + pointArgument (toScreen (options.managerSave)), "mousedown 1", "mouseup 1" });
                return next (Stage::typeAndSave, 20);
            }

            case Stage::typeAndSave:
                if (! inputsPending())
                    return next (Stage::awaitSave, 50);
                if (! sendNextInput (error))
                    return fail (error);
                return next (Stage::typeAndSave, 20);

            case Stage::awaitSave:
            {
                // What the save wrote is the sure sign that it ran; the screen
                // may be slow to show it.
                const auto written = options.managerWaitFile == juce::File() || describeFile (options.managerWaitFile) != waitFileBefore;

                if (! written && ! timedOut())
                    return next (Stage::awaitSave, 50);

                getResult().setProperty ("saveWritten", written);
                forgetGrabs();
                return next (Stage::grabAfterSave, 200);
            }

            case Stage::runSteps:
                if (! advanceSteps (error))
                    return fail (error);
                if (stepIndex >= steps.size())
                {
                    forgetGrabs();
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
                getResult().setProperty ("typed", options.managerText);
                return finish();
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
        getResult().setProperty ("steps", juce::var (juce::Array<juce::var>()));
        return true;
    }

    [[nodiscard]] juce::Point<int> stepPoint (const juce::var& value) const
    {
        const auto* xy = value.getArray();
        return xy != nullptr && xy->size() == 2 ? toScreen ({ (int) (*xy)[0], (int) (*xy)[1] }) : getManagerArea().getCentre();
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

        if (action == "doubleclick")
        {
            commands.addArray (pointerTo (stepPoint (step["at"])));
            commands.add ("click --repeat 2 --delay 80 1");
            return true;
        }

        if (action == "click" || action == "rightclick")
        {
            // A menu takes a click only once it has seen the pointer over it
            // and has been open for a quarter of a second.
            commands.addArray (clickInputs (stepPoint (step["at"]), action == "rightclick" ? 3 : 1, (int) step["hold"]));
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
            done = managerHasFocus (error);
            if (error.isNotEmpty())
                return false;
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
            forgetGrabs();
            stepActed = true;
            restartClock();
            clearInputs();
            juce::StringArray inputs;

            if (! commandsOfStep (step, inputs, error))
            {
                error = name + ": " + error;
                return false;
            }

            queueInputs (inputs);
        }

        if (inputsPending())
        {
            if (! sendNextInput (error))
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
            forgetGrabs();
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
        if (auto* doneSteps = getResult().getProperty ("steps").getArray())
            doneSteps->add (step["name"].toString() + (focus.trim().isNotEmpty() ? " [focus: " + focus.trim() + "]" : juce::String()));

        ++stepIndex;
        stepActed = false;
        return true;
    }

    // Size and modification time, or empty for a missing file.
    static juce::String describeFile (const juce::File& f)
    {
        return f.existsAsFile() ? juce::String (f.getSize()) + "@" + juce::String (f.getLastModificationTime().toMilliseconds())
                                : juce::String();
    }

    Stage stage = Stage::openManager;
    juce::var before;
    juce::String waitFileBefore;

    juce::Array<juce::var> steps;
    int stepIndex = 0;
    bool stepActed = false;
    juce::String stepFileBefore;
    juce::StringArray stepFolderBefore;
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
