// The preset manager's dialogs as the framework's own windows: message boxes,
// the delete confirmation, the "New Bank" name dialog, the item menu and the
// file choosers, each closing with the panel that opened it; and the seam
// through which a test answers them instead.
#include "presetui/PresetManagerDialogs.h"

#include <algorithm>
#include <vector>

namespace juce
{
// The framework's own test, which its message boxes use to stay above an
// always-on-top host window.
bool juce_areThereAnyAlwaysOnTopWindows();
} // namespace juce

namespace
{
juce::MessageBoxIconType iconType (PresetManagerDialogs::Icon icon)
{
    switch (icon)
    {
        case PresetManagerDialogs::Icon::info: return juce::MessageBoxIconType::InfoIcon;
        case PresetManagerDialogs::Icon::warning: return juce::MessageBoxIconType::WarningIcon;
        case PresetManagerDialogs::Icon::none: break;
    }
    return juce::MessageBoxIconType::NoIcon;
}

// A dialog that has the keyboard focus once it is shown: a window that was
// just shown may not take the focus yet (the window system maps it later),
// and until it has it the keys go to the window under it. It asks again at
// each poll. Its text field, if any, takes the keys.
class FocusedAlertWindow : public juce::AlertWindow,
                           private juce::Timer
{
public:
    FocusedAlertWindow (const juce::String& title, const juce::String& message, juce::MessageBoxIconType icon)
        : juce::AlertWindow (title, message, icon)
    {
    }

    ~FocusedAlertWindow() override { stopTimer(); }

    void focusGained (FocusChangeType) override { focusField(); }

    void visibilityChanged() override
    {
        juce::AlertWindow::visibilityChanged();
        refusals = 0;
        if (isVisible())
            startTimer (pollMs);
        else
            stopTimer();
    }

    // A key that reaches the dialog itself (typed the moment it got the
    // focus, before the field took it over) belongs to the field.
    bool keyPressed (const juce::KeyPress& key) override
    {
        if (juce::AlertWindow::keyPressed (key))
            return true;

        auto* field = getTextEditor ("name");
        if (field == nullptr || field->hasKeyboardFocus (false) || ! field->isShowing())
            return false;

        focusField();
        return field->keyPressed (key);
    }

private:
    static constexpr int pollMs = 40;
    static constexpr int maxRefusals = 25;
    int refusals = 0;

    void focusField()
    {
        if (auto* field = getTextEditor ("name"); field != nullptr && field->isShowing() && ! field->hasKeyboardFocus (false))
            field->grabKeyboardFocus();
    }

    void timerCallback() override
    {
        auto* peer = getPeer();

        if (! isShowing() || peer == nullptr)
            return stopTimer();

        if (! peer->isFocused())
        {
            if (++refusals > maxRefusals)
                return stopTimer();

            peer->grabFocus();
            if (! peer->isFocused())
                return;
        }

        stopTimer();
        if (! hasKeyboardFocus (true))
            grabKeyboardFocus();
        focusField();
    }
};

// The "New Bank" dialog: its name field has the keyboard focus whenever the
// dialog has it, Return confirms and Escape cancels.
class BankNameWindow final : public FocusedAlertWindow
{
public:
    explicit BankNameWindow (const juce::String& initialName)
        : FocusedAlertWindow ("New Bank", "Bank name:", juce::MessageBoxIconType::NoIcon)
    {
        addTextEditor ("name", initialName, {});
        addButton ("OK", 1, juce::KeyPress (juce::KeyPress::returnKey));
        addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));
    }
};

// The framework's own windows for one owner, with no associated component
// and the framework's default button texts. The boxes are made and shown as
// the framework's asynchronous message boxes make them, but kept track of,
// so that they can be closed with their owner: a box left on screen after its
// manager is gone would answer nothing.
class FrameworkDialogs final : public PresetManagerDialogs
{
public:
    explicit FrameworkDialogs (juce::Component& ownerToUse)
        : owner (ownerToUse)
    {
    }

    // Deleting a box ends its modal state; the framework then calls its
    // callback later with 0, and the caller, whose panel is gone, does nothing.
    // A menu still open is dismissed the same way. The framework dismisses
    // menus only all at once, which costs nothing here: any click elsewhere
    // closes a menu too, so no other menu can be waiting for an answer.
    ~FrameworkDialogs() override
    {
        for (auto& box : openBoxes)
            delete box.getComponent();

        if (*menuOpen)
            juce::PopupMenu::dismissAllActiveMenus();
    }

    void showMessage (Icon icon, const juce::String& title, const juce::String& message) override
    {
        open (juce::LookAndFeel::getDefaultLookAndFeel().createAlertWindow (title, message, TRANS ("OK"), {}, {}, iconType (icon), 1, nullptr),
              {});
    }

    void askOkCancel (const juce::String& title, const juce::String& message, const juce::String& button1,
                      const juce::String& button2, std::function<void (int)> onResult) override
    {
        // As the framework's OK/Cancel box (Return gives 1, Escape 0), and with
        // the keyboard focus.
        auto* window = new FocusedAlertWindow (title, message, juce::MessageBoxIconType::WarningIcon);
        window->addButton (button1, 1, juce::KeyPress (juce::KeyPress::returnKey));
        window->addButton (button2, 0, juce::KeyPress (juce::KeyPress::escapeKey));
        open (window, [onResult] (juce::AlertWindow*, int result)
              {
                  if (onResult)
                      onResult (result); });
    }

    void askBankName (const juce::String& initialName,
                      std::function<void (int, const juce::String&)> onResult) override
    {
        auto* window = new BankNameWindow (initialName);

        // A box closed with its owner is gone by the time its answer arrives.
        open (window, [onResult] (juce::AlertWindow* box, int result)
              {
                  const auto text = box != nullptr ? box->getTextEditorContents ("name") : juce::String();
                  if (onResult)
                      onResult (result, text); });
    }

    void showMenu (const juce::PopupMenu& menu, std::function<void (int)> onResult) override
    {
        // With the deletion check, a menu closed after its owner is gone
        // answers 0.
        *menuOpen = true;
        juce::PopupMenu shown (menu);
        shown.showMenuAsync (juce::PopupMenu::Options().withMousePosition().withDeletionCheck (owner),
                             juce::ModalCallbackFunction::create ([menuOpen = menuOpen, onResult] (int result)
                                                                  {
            *menuOpen = false;
            if (onResult)
                onResult (result); }));
    }

    void chooseFiles (const ChooserRequest& request, std::unique_ptr<juce::FileChooser>& holder,
                      std::function<void (const juce::Array<juce::File>&)> onResult) override
    {
        holder = std::make_unique<juce::FileChooser> (request.title, request.start, request.pattern, true);
        holder->launchAsync (request.flags, [onResult] (const juce::FileChooser& chooser)
                             {
            // A cancelled chooser gives no files; a save chooser gives one.
            juce::Array<juce::File> results;
            for (const auto& f : chooser.getResults())
                if (f != juce::File())
                    results.add (f);
            if (onResult)
                onResult (results); });
    }

private:
    // Shows box modally, deleted by the framework once onClosed (which may be
    // empty) has had its result. onClosed gets the box while it still exists,
    // null when it was closed with its owner; it must not reach this object,
    // which may be gone by then.
    void open (juce::AlertWindow* box, std::function<void (juce::AlertWindow*, int)> onClosed)
    {
        openBoxes.erase (std::remove_if (openBoxes.begin(), openBoxes.end(), [] (const auto& b)
                                         { return b == nullptr; }),
                         openBoxes.end());

        const juce::Component::SafePointer<juce::AlertWindow> safeBox (box);
        openBoxes.push_back (safeBox);
        box->setAlwaysOnTop (juce::juce_areThereAnyAlwaysOnTopWindows());
        box->enterModalState (true, juce::ModalCallbackFunction::create ([safeBox, onClosed] (int result)
                                                                         {
            if (onClosed)
                onClosed (safeBox.getComponent(), result); }),
                              true);
    }

    juce::Component& owner;
    std::vector<juce::Component::SafePointer<juce::AlertWindow>> openBoxes;
    // Shared with the menu's callback, which may come after this object.
    std::shared_ptr<bool> menuOpen = std::make_shared<bool> (false);
};

PresetManagerDialogs* installedDialogs = nullptr;
} // namespace

std::unique_ptr<PresetManagerDialogs> makeFrameworkDialogs (juce::Component& owner)
{
    return std::make_unique<FrameworkDialogs> (owner);
}

PresetManagerDialogs* getInstalledPresetManagerDialogs() noexcept
{
    return installedDialogs;
}

void setPresetManagerDialogs (PresetManagerDialogs* dialogs)
{
    installedDialogs = dialogs;
}
