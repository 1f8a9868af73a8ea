#pragma once

#include "presetui/PresetManagerComponent.h"

#include <functional>

// The "Preset Manager" desktop window that holds the manager's panel. Its
// owner (the preset bar) creates it hidden, sets onPresetsChanged and shows
// it; the close button only hides it, keeping the search text, selection and
// tree state, and every showing rebuilds the tree from the library as it is
// then. Message thread only.
class PresetManagerWindow final : public juce::DocumentWindow
{
public:
    explicit PresetManagerWindow (qel::PresetHost& host);
    ~PresetManagerWindow() override;

    void visibilityChanged() override;
    void closeButtonPressed() override;

    [[nodiscard]] PresetManagerComponent* getPanel() const noexcept { return content; }

    // Called whenever the panel reports a change of the presets.
    std::function<void()> onPresetsChanged;

private:
    PresetManagerComponent* content = nullptr; // owned through the content slot

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetManagerWindow)
};
