/*
 * Shows a plug-in's editor in a desktop window, saves its picture as a PNG and sends clicks to it.
 * The platform picks the route: external X tools on Linux, BSD and under Wine, and a component
 * snapshot elsewhere, where clicks are refused. The editor may be null, and the methods that use
 * it check for that. The two image functions at the end work on finished pictures and need no
 * window.
 */
#include "tools/host/PluginEditorWindow.h"

#include "tools/host/WindowsApi.h"
#include "tools/host/WineSupport.h"
#include "tools/host/XServerShell.h"

PluginEditorWindow::PluginEditorWindow (juce::AudioPluginInstance& instance, std::function<void()> onCloseToUse)
    : juce::DocumentWindow (instance.getName(), juce::Colours::darkgrey, juce::DocumentWindow::closeButton), editor (instance.createEditorIfNeeded()), onClose (std::move (onCloseToUse))
{
    setUsingNativeTitleBar (true);

    // The unique_ptr owns the editor, so the window must not delete it too. The true makes the
    // window take its size from the editor; without one, a small empty window opens.
    if (editor != nullptr)
        setContentNonOwned (editor.get(), true);
    else
        setSize (200, 100);

    setTopLeftPosition (40, 40);
    setVisible (true);
}

PluginEditorWindow::~PluginEditorWindow()
{
    // The window lets go of the editor before it is deleted, while the instance it belongs to
    // still exists.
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

    // The handle is written as a number, not followed as a pointer: 4194311 becomes "0x400007".
    return "0x" + juce::String::toHexString ((juce::pointer_sized_int) peer->getNativeHandle());
}

bool PluginEditorWindow::saveScreenshot (const juce::File& png, juce::String& method, juce::String& error)
{
    png.getParentDirectory().createDirectory();
    // An old picture must go first: the existence check below would take it for a new grab, and
    // FileOutputStream would append to it.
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

    // The arguments go as a list, without a shell, so a path with spaces stays one argument.
    if (! grab.start (juce::StringArray { "import", "-window", windowId, png.getFullPathName() }))
    {
        error = "Cannot start ImageMagick's import";
        return false;
    }

    // Reading to the end before waiting keeps import from stalling on a full pipe, and yields the
    // text for the error message.
    const auto output = grab.readAllProcessOutput();

    if (! grab.waitForProcessToFinish (30000) || grab.getExitCode() != 0 || ! png.existsAsFile())
    {
        error = "ImageMagick's import could not grab the window " + windowId + ": " + output.trim();
        return false;
    }

    return true;
#else
#if JUCE_WINDOWS
    // Without an editor there is no rectangle to grab, so the component snapshot below serves
    // under Wine too.
    if (editor != nullptr && isRunningUnderWine())
    {
        method = "import -window root, under Wine";
        // What the plug-in painted is on the X server only (a snapshot of the
        // host's components leaves its native child window empty): the
        // editor's rectangle is grabbed from the root window.
        return grabScreenArea (juce::Desktop::getInstance().getDisplays().logicalToPhysical (editor->getScreenBounds()), png, error);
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
    // The null check matters, because RedrawWindow takes a null handle to mean the desktop.
    // RDW_UPDATENOW has the painting done before the call returns, so a grab can follow directly.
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

    auto screenPoint = editor->localPointToGlobal (editorPoint);

#if JUCE_LINUX || JUCE_BSD
    method = "xdotool";
#elif JUCE_WINDOWS
    if (! isRunningUnderWine())
    {
        error = "Clicks are sent through an X server only";
        return false;
    }

    method = "xdotool, under Wine";
    // The X server counts physical pixels, JUCE logical ones: on a main display scaled by 1.5, the
    // point 100, 40 becomes 150, 60.
    screenPoint = juce::Desktop::getInstance().getDisplays().logicalToPhysical (screenPoint);
#else
    error = "Clicks are sent through an X server only";
    return false;
#endif

    // Through the server, to whichever window lies there, as a user's click
    // arrives.
    juce::String output;

    // --sync holds the click back until the pointer has moved. The coordinates are passed as the
    // script's arguments, not pasted into its text.
    if (! runShell ("xdotool mousemove --sync \"$1\" \"$2\" click 1", { juce::String (screenPoint.x), juce::String (screenPoint.y) }, output, error))
    {
        error = "xdotool could not click at " + screenPoint.toString() + ": " + error;
        return false;
    }

    return true;
}

void PluginEditorWindow::closeButtonPressed()
{
    if (onClose != nullptr)
        onClose();
}

bool sameImage (const juce::Image& a, const juce::Image& b)
{
    // Two invalid images count as different, so a pair of failed grabs does not pass for a settled
    // screen.
    if (! a.isValid() || ! b.isValid() || a.getBounds() != b.getBounds())
        return false;

    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;

    return true;
}

bool isUniform (const juce::Image& image)
{
    // No image counts as uniform, so a caller waiting for the first paint treats a failed grab
    // like a blank one.
    if (! image.isValid())
        return true;

    // The top-left pixel is the reference; one pixel that differs from it is enough to end the
    // scan.
    const auto first = image.getPixelAt (0, 0);

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y) != first)
                return false;

    return true;
}
