#include "tools/host/ManagerRun.h"

#include "tools/host/HostedPlugin.h"
#include "tools/host/ParameterAccess.h"
#include "tools/host/PluginEditorWindow.h"
#include "tools/host/WineSupport.h"
#include "tools/host/XServerShell.h"

#if JUCE_WINDOWS
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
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
        awaitSave,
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
                if (! runShell ("id=$(xdotool search --onlyvisible --name \"$4\" | head -n 1); "
                                "[ -z \"$id\" ] || timeout 5 xdotool windowfocus --sync \"$id\" || true; "
                                "xdotool mousemove --sync $1 $2 click 1 sleep 0.3 key End key --repeat 80 --delay 5 BackSpace type --delay 40 \"$3\"",
                                { juce::String (toScreen (options.managerField).x), juce::String (toScreen (options.managerField).y),
                                  options.managerText, "^Preset Manager$" },
                                output, error))
                    return fail (error);

                waitFileBefore = describeFile (options.managerWaitFile);

                if (! runShell ("xdotool mousemove --sync $1 $2 click 1",
                                juce::StringArray::fromTokens (pointArgument (toScreen (options.managerSave)), " ", ""),
                                output, error))
                    return fail (error);

                return next (Stage::awaitSave, 50);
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

    // The client area of the top-level window titled "Preset Manager", in
    // screen pixels.
    bool findManagerWindow (juce::String& error)
    {
#if JUCE_WINDOWS
        // Under Wine the window's X frame may hold a caption that Wine draws
        // itself: the client area comes from the window.
        auto* hwnd = FindWindowW (nullptr, L"Preset Manager");

        if (hwnd == nullptr || ! IsWindowVisible (hwnd))
        {
            error = "not found";
            return false;
        }

        RECT client {};
        POINT origin {};
        GetClientRect (hwnd, &client);
        ClientToScreen (hwnd, &origin);
        const auto physical = juce::Rectangle<int> (origin.x, origin.y, client.right - client.left, client.bottom - client.top);
        managerArea = physical;
        managerHwnd = hwnd;
        managerId = "0x" + juce::String::toHexString ((juce::pointer_sized_int) hwnd);
#else
        juce::String output;

        if (! runShell ("xdotool search --onlyvisible --name \"$1\" || true", { "^Preset Manager$" }, output, error))
            return false;

        const auto id = juce::StringArray::fromLines (output.trim())[0].trim();

        if (id.isEmpty())
        {
            error = "not found";
            return false;
        }

        if (! runShell ("xdotool getwindowgeometry --shell \"$1\"", { id }, output, error))
            return false;

        juce::StringPairArray values;
        for (const auto& line : juce::StringArray::fromLines (output))
            values.set (line.upToFirstOccurrenceOf ("=", false, false), line.fromFirstOccurrenceOf ("=", false, false));

        managerArea = { values["X"].getIntValue(), values["Y"].getIntValue(), values["WIDTH"].getIntValue(), values["HEIGHT"].getIntValue() };
        managerId = id;
#endif
        if (managerArea.isEmpty())
        {
            error = "it has no size yet";
            return false;
        }

        auto* info = new juce::DynamicObject();
        info->setProperty ("id", managerId);
        info->setProperty ("x", managerArea.getX());
        info->setProperty ("y", managerArea.getY());
        info->setProperty ("width", managerArea.getWidth());
        info->setProperty ("height", managerArea.getHeight());
        result->setProperty ("managerWindow", info);
        error = {};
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

        if (onFinished == nullptr)
            return;

        auto callback = std::move (onFinished);
        onFinished = nullptr;
        juce::MessageManager::callAsync ([callback, json, code]
                                         { callback (json, code); });
    }

    HostOptions options;
    std::function<void (const juce::var&, int)> onFinished;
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
};
} // namespace

std::shared_ptr<void> startManagerRun (const HostOptions& options, std::function<void (const juce::var&, int)> onFinished)
{
    auto run = std::make_shared<ManagerRun> (options, std::move (onFinished));
    run->start();
    return run;
}
