#include "tools/host/ManagerCloseRun.h"

#include "tools/host/HostedPlugin.h"
#include "tools/host/PluginEditorWindow.h"
#include "tools/host/RunReport.h"
#include "tools/host/TopWindows.h"
#include "tools/host/WindowsApi.h"
#include "tools/host/WineSupport.h"
#include "tools/host/XServerShell.h"

namespace
{
class ManagerCloseRun final : private juce::Timer
{
public:
    ManagerCloseRun (const HostOptions& optionsToUse, std::function<void (const juce::var&, int)> onFinishedToUse)
        : options (optionsToUse), onFinished (std::move (onFinishedToUse))
    {
    }

    ~ManagerCloseRun() override
    {
        stopTimer();
        window.reset();
        instance.reset();
        shot.deleteFile();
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
        next (Stage::openManager, options.secondsGiven ? (int) (options.seconds * 1000.0) : 1500);
    }

private:
    enum class Stage
    {
        openManager,
        findManager,
        settleManager,
        click,
        settleAfterClick,
        awaitBox,
        awaitGone,
        done
    };

    // Generous: it only bounds a run that fails, and a loaded machine (or
    // Wine) may be slow to show a window or handle a click.
    static constexpr juce::uint32 timeoutMs = 60000;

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
                if (! window->sendClick ({ options.clickX, options.clickY }, method, error))
                    return fail (error);
                return next (Stage::findManager, 50);

            case Stage::findManager:
            {
                juce::String id;
                if (! findWindow ("Preset Manager", managerArea, id, error))
                {
                    if (error.isNotEmpty() || timedOut())
                        return fail ("No window \"Preset Manager\" appeared after the click" + (error.isNotEmpty() ? ": " + error : juce::String()));
                    return next (Stage::findManager, 100);
                }
#if JUCE_WINDOWS
                managerHwnd = FindWindowW (nullptr, L"Preset Manager");
#endif
                result->setProperty ("managerWindow", describeWindow (id, managerArea));
                return next (Stage::settleManager, 100);
            }

            case Stage::settleManager:
            case Stage::settleAfterClick:
            {
                // Each click but the last changes the window (a row opens,
                // closes or is selected); the next one waits until it has
                // settled, so that it lands on the rows as they are then.
                juce::Image image;
                if (! grab (image, error))
                    return fail (error);

                const auto changed = stage == Stage::settleManager || ! sameImage (image, beforeClick);
                const auto settled = changed && lastShot.isValid() && sameImage (image, lastShot);
                lastShot = image;

                if (! settled)
                {
                    if (timedOut())
                        return fail ("The manager window did not change and settle after click " + juce::String (clickIndex));
                    return next (stage, 100);
                }
                return next (Stage::click, 1);
            }

            case Stage::click:
            {
                const auto& point = options.managerClicks[(size_t) clickIndex];
                const auto onScreen = managerArea.getPosition() + juce::Point<int> (point.x, point.y);
                beforeClick = lastShot;
                lastShot = {};

                // The editor's window overlaps the manager's; without a window
                // manager nothing keeps the manager on top, so it is raised
                // before each click lands on it.
                if (! runShell ("id=$(xdotool search --onlyvisible --name \"$3\" | head -n 1); "
                                "[ -z \"$id\" ] || xdotool windowraise \"$id\"; "
                                "xdotool mousemove --sync $1 $2 click 1",
                                { juce::String (onScreen.x), juce::String (onScreen.y), "^Preset Manager$" }, output, error))
                    return fail (error);

                ++clickIndex;
                return next (clickIndex < (int) options.managerClicks.size() ? Stage::settleAfterClick : Stage::awaitBox, 50);
            }

            case Stage::awaitBox:
            {
                juce::Rectangle<int> area;
                juce::String id;
                if (! findWindow (options.boxTitle, area, id, error))
                {
                    if (error.isNotEmpty() || timedOut())
                        return fail ("No window \"" + options.boxTitle + "\" appeared after the last click" + (error.isNotEmpty() ? ": " + error : juce::String()));
                    return next (Stage::awaitBox, 100);
                }

                result->setProperty ("box", describeWindow (id, area));

                // The host closes the editor as it does when the user closes
                // its window; the instance, and the process, stay.
                window.reset();
                result->setProperty ("editorClosed", true);
                return next (Stage::awaitGone, 50);
            }

            case Stage::awaitGone:
            {
                juce::Rectangle<int> area;
                juce::String id, boxError, managerError;
                const auto boxLeft = findWindow (options.boxTitle, area, id, boxError);
                const auto managerLeft = findWindow ("Preset Manager", area, id, managerError);

                if (boxError.isNotEmpty() || managerError.isNotEmpty())
                    return fail (boxError.isNotEmpty() ? boxError : managerError);

                if ((boxLeft || managerLeft) && ! timedOut())
                    return next (Stage::awaitGone, 100);

                result->setProperty ("boxGone", ! boxLeft);
                result->setProperty ("managerGone", ! managerLeft);
                result->setProperty ("instanceAlive", instance != nullptr);
                return finish();
            }

            case Stage::done: break;
        }
    }

    // Grabs the manager's client area from the X server.
    bool grab (juce::Image& image, juce::String& error)
    {
#if JUCE_WINDOWS
        // The framework's Windows windows repaint on vertical blanks, which
        // Wine on a virtual X server never reports: the window is redrawn now,
        // so that the grab shows what it holds.
        if (managerHwnd != nullptr)
            RedrawWindow (managerHwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
        const auto target = unixPathOf (shot);
#else
        const auto target = shot.getFullPathName();
#endif
        shot.deleteFile();
        const auto geometry = juce::String (managerArea.getWidth()) + "x" + juce::String (managerArea.getHeight()) + "+" + juce::String (managerArea.getX()) + "+" + juce::String (managerArea.getY());
        juce::String output;

        if (! runShell ("import -window root -crop \"$1\" +repage \"png:$2\"", { geometry, target }, output, error))
            return false;

        image = juce::ImageFileFormat::loadFrom (shot);

        if (! image.isValid())
        {
            error = "The grab of the manager window is no image: " + shot.getFullPathName();
            return false;
        }

        return true;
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
#if JUCE_WINDOWS
    HWND managerHwnd = nullptr;
#endif
    int clickIndex = 0;
    juce::Image lastShot, beforeClick;
    const juce::File shot { juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("quillmar-manager-close", ".png") };
};
} // namespace

std::shared_ptr<void> startManagerCloseRun (const HostOptions& options, std::function<void (const juce::var&, int)> onFinished)
{
    auto run = std::make_shared<ManagerCloseRun> (options, std::move (onFinished));
    run->start();
    return run;
}
