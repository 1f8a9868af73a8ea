#include "presetui/PresetManagerDialogs.h"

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

// The framework's own windows, with no associated component and the
// framework's default button texts.
class FrameworkDialogs final : public PresetManagerDialogs
{
public:
    void showMessage (Icon icon, const juce::String& title, const juce::String& message) override
    {
        juce::AlertWindow::showMessageBoxAsync (iconType (icon), title, message);
    }

    void askOkCancel (const juce::String& title, const juce::String& message, const juce::String& button1,
                      const juce::String& button2, std::function<void (int)> onResult) override
    {
        // As the framework's OK/Cancel box, and with the keyboard focus.
        auto* window = new FocusedAlertWindow (title, message, juce::MessageBoxIconType::WarningIcon);
        window->addButton (button1, 1, juce::KeyPress (juce::KeyPress::returnKey));
        window->addButton (button2, 0, juce::KeyPress (juce::KeyPress::escapeKey));
        window->enterModalState (true, juce::ModalCallbackFunction::create (std::move (onResult)), true);
    }

    void askBankName (const juce::String& initialName,
                      std::function<void (int, const juce::String&)> onResult) override
    {
        auto* window = new BankNameWindow (initialName);

        // The window deletes itself once its result has been handled.
        window->enterModalState (true, juce::ModalCallbackFunction::create ([window, onResult] (int result)
                                                                            {
            std::unique_ptr<juce::AlertWindow> owned (window);
            const auto text = owned->getTextEditorContents ("name");
            if (onResult)
                onResult (result, text); }),
                                 false);
    }

    void showMenu (const juce::PopupMenu& menu, std::function<void (int)> onResult) override
    {
        juce::PopupMenu shown (menu);
        shown.showMenuAsync (juce::PopupMenu::Options().withMousePosition(),
                             juce::ModalCallbackFunction::create (std::move (onResult)));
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
};

PresetManagerDialogs* installedDialogs = nullptr;
} // namespace

PresetManagerDialogs& getPresetManagerDialogs()
{
    static FrameworkDialogs framework;
    return installedDialogs != nullptr ? *installedDialogs : framework;
}

void setPresetManagerDialogs (PresetManagerDialogs* dialogs)
{
    installedDialogs = dialogs;
}
