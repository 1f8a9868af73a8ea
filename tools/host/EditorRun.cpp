// The editor command: a window, a deadline and an optional screenshot; with
// a click, a screenshot before it, the click, a wait for the parameters to
// change and a second screenshot once the window has settled.
// The window is grabbed natively with ImageMagick's import and under Wine
// from the X server's root window; clicks go through the X server (xdotool).
#include "tools/host/HostCommands.h"

#include "tools/host/CommandSupport.h"
#include "tools/host/ParameterAccess.h"
#include "tools/host/PluginEditorWindow.h"
#include "tools/host/RunReport.h"

namespace HostCommands
{
namespace
{
class EditorRun final : private juce::Timer
{
public:
    EditorRun (const HostOptions& optionsToUse, std::function<void (const juce::var&, int)> onFinishedToUse)
        : options (optionsToUse), onFinished (std::move (onFinishedToUse))
    {
    }

    ~EditorRun() override
    {
        stopTimer();
        window.reset();
        session.instance.reset();
    }

    void start()
    {
        juce::String error;

        if (! session.open (options, error))
            return finishWithError (error);

        // A program is selected as a host does it, before the editor opens.
        if (! selectProgram (*session.instance, options, error))
            return finishWithError (error);

        window = std::make_unique<PluginEditorWindow> (*session.instance, [this]
                                                       { finish ("closed by the user"); });

        if (! window->hasEditor())
            return finishWithError ("The plug-in gave no editor");

        // With a screenshot to take, a short wait lets the plug-in's own window
        // appear and paint; without one the window stays for the given time.
        const auto seconds = options.secondsGiven ? options.seconds : (options.screenshot != juce::File() ? 1.0 : 5.0);
        startTimer (juce::jmax (1, (int) (seconds * 1000.0)));
    }

private:
    enum class Stage
    {
        opening,
        awaitingChange,
        settling,
        awaitingPicture
    };

    // How long the plug-in may take to answer the click, and its window to
    // show the answer: generous, since they only bound a run that fails.
    static constexpr juce::uint32 changeTimeoutMs = 20000;
    static constexpr juce::uint32 settleTimeoutMs = 20000;

    void timerCallback() override
    {
        stopTimer();

        if (stage == Stage::awaitingPicture || (stage == Stage::opening && options.awaitPicture != juce::File()))
            return awaitPicture();

        if (stage == Stage::opening)
        {
            if (! options.clickGiven)
                return finish ("time is up");

            return clickOnce();
        }

        if (stage == Stage::awaitingChange)
        {
            const auto changed = ! sameValues (before["parameters"], ParameterAccess::describeValues (*session.instance));

            if (changed || juce::Time::getMillisecondCounter() > deadline)
            {
                parametersChanged = changed;
                stage = Stage::settling;
                deadline = juce::Time::getMillisecondCounter() + settleTimeoutMs;
            }

            startTimer (50);
            return;
        }

        // Settling: grabs until the window differs from before the click and
        // two grabs in a row agree. The message loop runs between grabs, so
        // that the plug-in can paint.
        juce::String method, error;

        if (! window->saveScreenshot (options.screenshotAfter, method, error))
            return finishWithError (error);

        const auto image = juce::ImageFileFormat::loadFrom (options.screenshotAfter);
        const auto settled = image.isValid() && ! sameImage (image, beforeImage) && sameImage (image, lastImage);
        lastImage = image;

        if (settled || juce::Time::getMillisecondCounter() > deadline)
        {
            windowChanged = settled;
            return finish (settled ? "settled after the click" : "the window did not settle after the click");
        }

        startTimer (100);
    }

    // Grabs the window until the area at --await-at shows the picture
    // --await-picture: a label that moves on a timer is caught at the moment
    // it looks as expected, or the run reports that it never did. A grab
    // matches when at most one pixel in fifty has a channel more than 24 away.
    void awaitPicture()
    {
        if (stage != Stage::awaitingPicture)
        {
            stage = Stage::awaitingPicture;
            deadline = juce::Time::getMillisecondCounter() + pictureTimeoutMs;
            awaitedImage = juce::ImageFileFormat::loadFrom (options.awaitPicture);

            if (! awaitedImage.isValid())
                return finishWithError ("The picture to wait for is no image: " + options.awaitPicture.getFullPathName());
        }

        juce::String method, error;
        window->redrawNow();

        if (! window->saveScreenshot (options.screenshot, method, error))
            return finishWithError (error);

        ++pictureGrabs;
        const auto shot = juce::ImageFileFormat::loadFrom (options.screenshot);
        const auto area = juce::Rectangle<int> (options.awaitX, options.awaitY, awaitedImage.getWidth(), awaitedImage.getHeight());
        auto differences = 0;

        for (int y = 0; y < area.getHeight(); ++y)
            for (int x = 0; x < area.getWidth(); ++x)
            {
                const auto a = shot.getPixelAt (area.getX() + x, area.getY() + y);
                const auto b = awaitedImage.getPixelAt (x, y);
                if (std::abs (a.getRed() - b.getRed()) > 24 || std::abs (a.getGreen() - b.getGreen()) > 24 || std::abs (a.getBlue() - b.getBlue()) > 24)
                    ++differences;
            }

        const auto matched = shot.getBounds().contains (area) && differences * 50 <= area.getWidth() * area.getHeight();

        if (! matched && juce::Time::getMillisecondCounter() < deadline)
        {
            startTimer (50);
            return;
        }

        pictureMatched = matched;
        finish (matched ? "the awaited picture was shown" : "the awaited picture was not shown");
    }

    void clickOnce()
    {
        juce::String method, error;

        if (! window->saveScreenshot (options.screenshot, method, error))
            return finishWithError (error);

        beforeShot = describeShot (options.screenshot, method);
        beforeImage = juce::ImageFileFormat::loadFrom (options.screenshot);
        before = describeInstance();

        if (! window->sendClick ({ options.clickX, options.clickY }, clickMethod, error))
            return finishWithError (error);

        stage = Stage::awaitingChange;
        deadline = juce::Time::getMillisecondCounter() + changeTimeoutMs;
        startTimer (20);
    }

    // The program the host sees and every parameter's value.
    juce::var describeInstance()
    {
        auto& instance = *session.instance;
        auto* object = new juce::DynamicObject();
        const auto program = instance.getCurrentProgram();
        object->setProperty ("program", program);
        object->setProperty ("programName", instance.getProgramName (program));
        object->setProperty ("parameters", ParameterAccess::describeValues (instance));
        return object;
    }

    static bool sameValues (const juce::var& a, const juce::var& b)
    {
        if (! a.isArray() || ! b.isArray() || a.size() != b.size())
            return false;

        for (int i = 0; i < a.size(); ++i)
            if ((double) a[i]["value"] != (double) b[i]["value"])
                return false;

        return true;
    }

    static juce::var describeShot (const juce::File& file, const juce::String& method)
    {
        auto* shot = new juce::DynamicObject();
        shot->setProperty ("file", file.getFullPathName());
        shot->setProperty ("method", method);
        shot->setProperty ("saved", file.existsAsFile());
        const auto image = juce::ImageFileFormat::loadFrom (file);
        shot->setProperty ("width", image.getWidth());
        shot->setProperty ("height", image.getHeight());
        shot->setProperty ("uniform", isUniform (image));
        return shot;
    }

    void finishWithError (const juce::String& error)
    {
        juce::var result;
        const auto code = fail (result, options.command, error);
        report (result, code);
    }

    void finish (const juce::String& reason)
    {
        stopTimer();
        auto object = makeResult (options.command);
        const auto editorBounds = window->getEditorBounds();

        auto* editor = new juce::DynamicObject();
        editor->setProperty ("width", editorBounds.getWidth());
        editor->setProperty ("height", editorBounds.getHeight());
        object->setProperty ("editor", editor);

        auto* windowInfo = new juce::DynamicObject();
        windowInfo->setProperty ("width", window->getWidth());
        windowInfo->setProperty ("height", window->getHeight());
        windowInfo->setProperty ("nativeId", window->getNativeWindowId());
        windowInfo->setProperty ("onDesktop", window->isOnDesktop());
        object->setProperty ("window", windowInfo);
        object->setProperty ("closed", reason);

        auto code = 0;

        if (options.clickGiven && ! before.isVoid())
        {
            object->setProperty ("screenshot", beforeShot);
            object->setProperty ("before", before);
            object->setProperty ("after", describeInstance());
            object->setProperty ("screenshotAfter", describeShot (options.screenshotAfter, "settled grab"));

            auto* clickInfo = new juce::DynamicObject();
            clickInfo->setProperty ("x", options.clickX);
            clickInfo->setProperty ("y", options.clickY);
            clickInfo->setProperty ("method", clickMethod);
            clickInfo->setProperty ("parametersChanged", parametersChanged);
            clickInfo->setProperty ("windowChanged", windowChanged);
            object->setProperty ("click", clickInfo);
        }
        else if (stage == Stage::awaitingPicture)
        {
            auto* awaited = new juce::DynamicObject();
            awaited->setProperty ("matched", pictureMatched);
            awaited->setProperty ("grabs", pictureGrabs);
            object->setProperty ("awaited", awaited);
            object->setProperty ("screenshot", describeShot (options.screenshot, "awaited grab"));
        }
        else if (options.screenshot != juce::File())
        {
            juce::String method, error;
            const auto saved = window->saveScreenshot (options.screenshot, method, error);
            auto shot = describeShot (options.screenshot, method);

            if (! saved)
            {
                object->setProperty ("ok", false);
                object->setProperty ("error", error);
                code = 1;
            }

            object->setProperty ("screenshot", shot);
        }

        report (juce::var (object.get()), code);
    }

    void report (const juce::var& result, int code)
    {
        reportOnce (onFinished, result, code);
    }

    HostOptions options;
    RunFinished onFinished;
    Session session;
    std::unique_ptr<PluginEditorWindow> window;

    Stage stage = Stage::opening;
    juce::uint32 deadline = 0;
    juce::var before, beforeShot;
    juce::Image beforeImage, lastImage;
    juce::String clickMethod;
    bool parametersChanged = false;
    bool windowChanged = false;

    // Bounds a wait for a picture that never comes; a label's scroll cycle
    // lasts about nine seconds.
    static constexpr juce::uint32 pictureTimeoutMs = 60000;
    juce::Image awaitedImage;
    int pictureGrabs = 0;
    bool pictureMatched = false;
};
} // namespace

std::shared_ptr<void> startEditor (const HostOptions& options, std::function<void (const juce::var&, int)> onFinished)
{
    auto editorRun = std::make_shared<EditorRun> (options, std::move (onFinished));
    editorRun->start();
    return editorRun;
}
} // namespace HostCommands
