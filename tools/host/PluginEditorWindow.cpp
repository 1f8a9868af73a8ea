#include "tools/host/PluginEditorWindow.h"

PluginEditorWindow::PluginEditorWindow (juce::AudioPluginInstance& instance, std::function<void()> onCloseToUse)
    : juce::DocumentWindow (instance.getName(), juce::Colours::darkgrey, juce::DocumentWindow::closeButton),
      editor (instance.createEditorIfNeeded()),
      onClose (std::move (onCloseToUse))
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

void PluginEditorWindow::closeButtonPressed()
{
    if (onClose != nullptr)
        onClose();
}
