#pragma once

#include "editor/SampleBrowserWidget.h"
#include "presets/ApvtsPresetHost.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class PresetManagerWindow;

namespace qel
{
// Loads the preset next to the current one in the list of all presets of all
// banks (banks in store order, presets in bank order), wrapping from the last
// preset of the last bank to the first of the first and back. With no current
// preset, or one the store no longer holds, a direction of 1 or more loads
// the first preset and any other the last. Returns what loadPreset returned,
// or false when the library holds no preset. Message thread.
bool stepPreset (PresetHost& host, int direction);

// The label the bar shows for a current preset path: the part after its last
// "/" (the whole path without one), with " *" when modified; "(no preset)",
// never marked, for an empty path.
[[nodiscard]] juce::String presetBarLabel (const juce::String& presetPath, bool modified);

// Connects the editor's preset selector to the preset library: makes the
// selector, keeps its label equal to the current preset (polled every 250 ms,
// and written only when it changes, so a long name's scroll is not
// restarted), and answers its buttons: the label opens the preset menu, the
// arrows step through the presets. Message thread only.
//
// The selector belongs to the caller (the editor's slot list). The bar holds
// only a safe pointer to it, so either may go first; the editor destroys the
// bar first and clears nothing else.
class PresetBar final : private juce::Timer
{
public:
    explicit PresetBar (ApvtsPresetHost& hostToUse);
    ~PresetBar() override;

    // Makes and wires the selector (skin images 5, 6, 7; label 196 x 24;
    // 24-pixel buttons; 12-pixel font; with the "P" button), shows the
    // current preset in it and starts polling. Called once per editor.
    [[nodiscard]] std::unique_ptr<juce::Component> createSelector();

    // Brings the selector's label up to date with the host.
    void refreshPresetBar();

    // Shows the preset-manager window and brings it to the front, making it
    // on first use; the window refreshes the bar whenever it changed the
    // presets. The "P" button and "Preset browser..." call this.
    void openPresetManager();

    // The manager window once opened (it stays, hidden when closed), else null.
    [[nodiscard]] PresetManagerWindow* getManagerWindow() const noexcept { return managerWindow.get(); }

    [[nodiscard]] SampleBrowserWidget* getSelector() const noexcept { return selector.getComponent(); }
    [[nodiscard]] const juce::String& getShownText() const noexcept { return shownText; }
    [[nodiscard]] bool isPolling() const noexcept { return isTimerRunning(); }

    // The label poll period.
    static constexpr int pollIntervalMs = 250;

private:
    void timerCallback() override;

    ApvtsPresetHost& host;
    juce::Component::SafePointer<SampleBrowserWidget> selector;
    std::unique_ptr<PresetManagerWindow> managerWindow;
    juce::String shownText;

    JUCE_DECLARE_WEAK_REFERENCEABLE (PresetBar)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetBar)
};
} // namespace qel
