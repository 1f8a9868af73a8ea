#include "tools/host/PluginEditorWindow.h"

#include "tools/host/WineSupport.h"
#include "tools/host/WindowsApi.h"

#if JUCE_WINDOWS

namespace
{
// Under Wine the window lives on an X server, and what the plug-in painted is
// in that server only (a snapshot of the host's components leaves its native
// child window empty). ImageMagick's import grabs the editor's rectangle from
// the root window. Wine starts a Unix program without a process handle to wait
// on, so the PNG is written under a temporary name and renamed when complete,
// and this waits for the final name to appear.
bool grabFromXServer (juce::Rectangle<int> screenArea, const juce::File& png, juce::String& error)
{
    const auto target = unixPathOf (png);

    if (target.isEmpty())
    {
        error = "Wine gives no Unix path for \"" + png.getFullPathName() + "\"";
        return false;
    }

    const juce::File log (png.getFullPathName() + ".log"), failed (png.getFullPathName() + ".failed");
    log.deleteFile();
    failed.deleteFile();
    const auto geometry = juce::String (screenArea.getWidth()) + "x" + juce::String (screenArea.getHeight()) + "+" + juce::String (screenArea.getX()) + "+" + juce::String (screenArea.getY());
    juce::ChildProcess grab;

    // The script neither starts nor ends with a quote: ChildProcess quotes an
    // argument only at an end that does not already have one.
    if (! grab.start (juce::StringArray { "/bin/sh", "-c",
                                          "import -window root -crop \"$1\" +repage \"png:$2.part\" 2>\"$2.log\""
                                          " && mv \"$2.part\" \"$2\" && rm -f \"$2.log\" || : >\"$2\".failed",
                                          "sh", geometry, target },
                      0))
    {
        error = "Cannot start ImageMagick's import through Wine";
        return false;
    }

    const auto deadline = juce::Time::getMillisecondCounter() + 30000u;

    while (! png.existsAsFile() && ! failed.existsAsFile() && juce::Time::getMillisecondCounter() < deadline)
        juce::Thread::sleep (50);

    failed.deleteFile();

    if (! png.existsAsFile())
    {
        error = "ImageMagick's import could not grab " + geometry + " from the X server: " + log.loadFileAsString().trim();
        return false;
    }

    return true;
}

// Sends a left click to a point of the X server's screen with xdotool, as a
// user's click arrives: through the server, to whichever window lies there.
// Wine starts a Unix program without a process handle to wait on, so the
// script leaves a marker file when it is done, and this waits for it.
bool clickThroughXServer (juce::Point<int> screenPoint, juce::String& error)
{
    const auto marker = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("quillmar-click", ".done");
    const auto target = unixPathOf (marker);

    if (target.isEmpty())
    {
        error = "Wine gives no Unix path for \"" + marker.getFullPathName() + "\"";
        return false;
    }

    const juce::File log (marker.getFullPathName() + ".log"), failed (marker.getFullPathName() + ".failed");
    juce::ChildProcess click;

    if (! click.start (juce::StringArray { "/bin/sh", "-c",
                                           "xdotool mousemove --sync \"$1\" \"$2\" click 1 2>\"$3.log\""
                                           " && : >\"$3\" && rm -f \"$3.log\" || : >\"$3\".failed",
                                           "sh", juce::String (screenPoint.x), juce::String (screenPoint.y), target },
                       0))
    {
        error = "Cannot start xdotool through Wine";
        return false;
    }

    const auto deadline = juce::Time::getMillisecondCounter() + 30000u;

    while (! marker.existsAsFile() && ! failed.existsAsFile() && juce::Time::getMillisecondCounter() < deadline)
        juce::Thread::sleep (20);

    const auto done = marker.existsAsFile();

    if (! done)
        error = "xdotool could not click at " + screenPoint.toString() + ": " + log.loadFileAsString().trim();

    marker.deleteFile();
    failed.deleteFile();
    log.deleteFile();
    return done;
}
} // namespace
#endif

PluginEditorWindow::PluginEditorWindow (juce::AudioPluginInstance& instance, std::function<void()> onCloseToUse)
    : juce::DocumentWindow (instance.getName(), juce::Colours::darkgrey, juce::DocumentWindow::closeButton), editor (instance.createEditorIfNeeded()), onClose (std::move (onCloseToUse))
{
    setUsingNativeTitleBar (true);

    if (editor != nullptr)
        setContentNonOwned (editor.get(), true);
    else
        setSize (200, 100);

    setTopLeftPosition (40, 40);
    setVisible (true);
}

PluginEditorWindow::~PluginEditorWindow()
{
    clearContentComponent();
    editor.reset();
}

juce::Rectangle<int> PluginEditorWindow::getEditorBounds() const
{
    return editor != nullptr ? editor->getBounds() : juce::Rectangle<int>();
}

juce::String PluginEditorWindow::getNativeWindowId() const
{
    auto* peer = getPeer();

    if (peer == nullptr || peer->getNativeHandle() == nullptr)
        return {};

    return "0x" + juce::String::toHexString ((juce::pointer_sized_int) peer->getNativeHandle());
}

bool PluginEditorWindow::saveScreenshot (const juce::File& png, juce::String& method, juce::String& error)
{
    png.getParentDirectory().createDirectory();
    png.deleteFile();

#if JUCE_LINUX || JUCE_BSD
    method = "import -window";
    const auto windowId = getNativeWindowId();

    if (windowId.isEmpty())
    {
        error = "The editor window is not on the desktop";
        return false;
    }

    juce::ChildProcess grab;

    if (! grab.start (juce::StringArray { "import", "-window", windowId, png.getFullPathName() }))
    {
        error = "Cannot start ImageMagick's import";
        return false;
    }

    const auto output = grab.readAllProcessOutput();

    if (! grab.waitForProcessToFinish (30000) || grab.getExitCode() != 0 || ! png.existsAsFile())
    {
        error = "ImageMagick's import could not grab the window " + windowId + ": " + output.trim();
        return false;
    }

    return true;
#else
#if JUCE_WINDOWS
    if (editor != nullptr && isRunningUnderWine())
    {
        method = "import -window root, under Wine";
        const auto area = juce::Desktop::getInstance().getDisplays().logicalToPhysical (editor->getScreenBounds());
        return grabFromXServer (area, png, error);
    }
#endif

    method = "component snapshot";
    const auto image = createComponentSnapshot (getLocalBounds());
    juce::FileOutputStream stream (png);
    juce::PNGImageFormat format;

    if (! stream.openedOk() || ! format.writeImageToStream (image, stream))
    {
        error = "Cannot write the screenshot \"" + png.getFullPathName() + "\"";
        return false;
    }

    return true;
#endif
}

void PluginEditorWindow::redrawNow()
{
#if JUCE_WINDOWS
    if (auto* handle = static_cast<HWND> (getWindowHandle()))
        RedrawWindow (handle, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
#endif
}

bool PluginEditorWindow::sendClick (juce::Point<int> editorPoint, juce::String& method, juce::String& error)
{
    if (editor == nullptr || ! isOnDesktop())
    {
        error = "The editor window is not on the desktop";
        return false;
    }

    const auto screenPoint = editor->localPointToGlobal (editorPoint);

#if JUCE_LINUX || JUCE_BSD
    method = "xdotool";
    juce::ChildProcess click;

    if (! click.start (juce::StringArray { "xdotool", "mousemove", "--sync", juce::String (screenPoint.x),
                                           juce::String (screenPoint.y), "click", "1" }))
    {
        error = "Cannot start xdotool";
        return false;
    }

    const auto output = click.readAllProcessOutput();

    if (! click.waitForProcessToFinish (30000) || click.getExitCode() != 0)
    {
        error = "xdotool could not click at " + screenPoint.toString() + ": " + output.trim();
        return false;
    }

    return true;
#elif JUCE_WINDOWS
    if (isRunningUnderWine())
    {
        method = "xdotool, under Wine";
        return clickThroughXServer (juce::Desktop::getInstance().getDisplays().logicalToPhysical (screenPoint), error);
    }

    error = "Clicks are sent through an X server only";
    return false;
#else
    error = "Clicks are sent through an X server only";
    return false;
#endif
}

void PluginEditorWindow::closeButtonPressed()
{
    if (onClose != nullptr)
        onClose();
}

bool sameImage (const juce::Image& a, const juce::Image& b)
{
    if (! a.isValid() || ! b.isValid() || a.getBounds() != b.getBounds())
        return false;

    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;

    return true;
}
