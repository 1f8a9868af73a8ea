#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

// Everything the preset manager asks or tells the user: message boxes, the
// delete confirmation, the New Bank name dialog, the item menu and the import
// and export file choosers. Each is asynchronous: the answer arrives later, on
// the message thread, through the callback. By default the framework's own
// windows ask, each panel through its own set (makeFrameworkDialogs), which
// closes with the panel; a test installs its own answers with
// setPresetManagerDialogs.
//
// Message thread only.
class PresetManagerDialogs
{
public:
    virtual ~PresetManagerDialogs() = default;

    enum class Icon
    {
        none,
        info,
        warning
    };

    // A box with one button (the framework's default text).
    virtual void showMessage (Icon icon, const juce::String& title, const juce::String& message) = 0;

    // A warning box with two buttons; onResult gets 1 for the first, 0 for the
    // second or a dismissal.
    virtual void askOkCancel (const juce::String& title, const juce::String& message, const juce::String& button1,
                              const juce::String& button2, std::function<void (int)> onResult) = 0;

    // The "New Bank" dialog: the message "Bank name:" over a text field that
    // holds initialName; onResult gets 1 and the field's text for "OK", 0 for
    // "Cancel".
    virtual void askBankName (const juce::String& initialName, std::function<void (int, const juce::String&)> onResult) = 0;

    // Shows the menu at the mouse; onResult gets the chosen ID, 0 when dismissed.
    virtual void showMenu (const juce::PopupMenu& menu, std::function<void (int)> onResult) = 0;

    // What a file chooser is asked for. The framework's chooser is kept in
    // holder while it is open (the panel's fileChooser member).
    struct ChooserRequest
    {
        juce::String title;
        juce::File start; // folder, or proposed file for saving
        juce::String pattern;
        int flags = 0; // juce::FileBrowserComponent flags
    };

    // onResult gets the files chosen, empty when the user cancelled.
    virtual void chooseFiles (const ChooserRequest& request, std::unique_ptr<juce::FileChooser>& holder,
                              std::function<void (const juce::Array<juce::File>&)> onResult) = 0;
};

// The framework's own windows, asked on behalf of owner (the manager's panel,
// which keeps the object). The boxes and the item menu are desktop windows of
// their own: destroying the object closes every box and menu it opened that
// is still open. The callback of one closed that way still arrives, later, as
// a dismissal (0).
[[nodiscard]] std::unique_ptr<PresetManagerDialogs> makeFrameworkDialogs (juce::Component& owner);

// The dialogs set by setPresetManagerDialogs, else null (then each panel asks
// through its own framework windows).
[[nodiscard]] PresetManagerDialogs* getInstalledPresetManagerDialogs() noexcept;

// Test seam: replaces the framework's windows by dialogs (null restores them).
// The caller keeps the object alive while it is set.
void setPresetManagerDialogs (PresetManagerDialogs* dialogs);
