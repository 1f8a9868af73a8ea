#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// A desktop window around a hosted plug-in's editor, as a host shows it.
// Message thread only; the window must be destroyed before the instance.
class PluginEditorWindow final : public juce::DocumentWindow
{
public:
    // Opens the instance's editor in a new visible window. onClose runs when
    // the user closes the window (the window does not delete itself).
    PluginEditorWindow (juce::AudioPluginInstance& instance, std::function<void()> onClose);
    ~PluginEditorWindow() override;

    [[nodiscard]] bool hasEditor() const noexcept { return editor != nullptr; }

    // The editor's own size (0 by 0 when the plug-in gave none).
    [[nodiscard]] juce::Rectangle<int> getEditorBounds() const;

    // The windowing system's id of the window: an X window id on Linux, an
    // HWND on Windows, written in hexadecimal with "0x"; empty before the
    // window is on the desktop.
    [[nodiscard]] juce::String getNativeWindowId() const;

    // Saves what the window shows as a PNG. On Linux the window is grabbed from
    // the X server with ImageMagick's import: the plug-in draws into its own
    // native child window, which a snapshot of JUCE's components leaves empty.
    // Under Wine the editor's rectangle is grabbed the same way, from the X
    // server's root window, so the PNG is the editor alone. Elsewhere JUCE's
    // component snapshot is the fallback. method says which was used.
    // Returns false with a message when nothing could be saved.
    [[nodiscard]] bool saveScreenshot (const juce::File& png, juce::String& method, juce::String& error);

    // Makes the window, the plug-in's own child window included, paint what
    // it holds now. Under Wine the framework's Windows windows repaint on
    // vertical blanks, which Wine on a virtual X server never reports, so a
    // plug-in that animates shows nothing new until it is redrawn; on X11 the
    // plug-in paints by itself, and this does nothing.
    void redrawNow();

    // Sends a real left click (press and release) at a point of the editor,
    // in editor pixels, through the X server with xdotool (natively, and
    // under Wine), so that it reaches the plug-in's own window as a user's
    // click does. Returns false with a message when it could not be sent.
    [[nodiscard]] bool sendClick (juce::Point<int> editorPoint, juce::String& method, juce::String& error);

    void closeButtonPressed() override;

private:
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    std::function<void()> onClose;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginEditorWindow)
};

// Whether two screenshots show the same: both images of one size with every
// pixel alike. A screen is taken as settled once two grabs in a row agree.
[[nodiscard]] bool sameImage (const juce::Image& a, const juce::Image& b);

// Whether a screenshot is all one colour (or no image at all): what a window
// shows on the X server once it is mapped and before its first paint has
// reached it.
[[nodiscard]] bool isUniform (const juce::Image& image);
