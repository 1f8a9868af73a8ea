// The preset manager's window: the "Preset Manager" desktop window around the
// panel, which rebuilds the panel's tree whenever it is shown and only hides
// when closed.
#include "presetui/PresetManagerWindow.h"

PresetManagerWindow::PresetManagerWindow (qel::PresetHost& h)
    : juce::DocumentWindow ("Preset Manager", juce::Colour (0xff141e2c),
                            juce::DocumentWindow::minimiseButton | juce::DocumentWindow::closeButton, true)
    , content (new PresetManagerComponent (h))
{
    content->onPresetsChanged = [this]
    {
        if (onPresetsChanged)
            onPresetsChanged();
    };
    // Sized before it becomes the content: a window that fits itself to an
    // empty content would shrink to nothing first.
    content->setSize (560, 600);
    setContentOwned (content, true);
    setResizable (true, false);
    setResizeLimits (480, 420, 4096, 4096);
    setSize (560, 600);
    centreWithSize (560, 600);
    setUsingNativeTitleBar (true);
}

PresetManagerWindow::~PresetManagerWindow()
{
    onPresetsChanged = nullptr;
}

void PresetManagerWindow::visibilityChanged()
{
    // Every showing reflects the library at that moment: another instance may
    // have changed the shared store while the window was hidden.
    if (isVisible() && content != nullptr)
        content->rebuildTree();
}

void PresetManagerWindow::closeButtonPressed()
{
    setVisible (false);
}
