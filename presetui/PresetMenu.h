#pragma once

#include "presets/PresetHost.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace qel
{
// The item ID of "Preset browser...", the menu's last item. Presets have the
// IDs 1 to N, numbered across all banks in store order.
constexpr int presetBrowserItemId = 100001;

// A preset the menu can load: item ID i + 1 loads the pair at index i.
struct PresetMenuTarget
{
    int bank = -1;
    int preset = -1;
};

// The preset menu as built from the host's store at this moment: one submenu
// per bank (disabled when it holds no preset, ticked when it is the current
// bank), the bank's presets in nested folder submenus taken from their "/"
// paths (folders first, in the string order of their names, then the
// presets of that level in bank order; only the current preset's item is
// ticked), then a separator and "Preset browser...". itemTargets receives the
// (bank, preset) pair of every preset item. Message thread.
[[nodiscard]] juce::PopupMenu buildPresetMenu (PresetHost& host, std::vector<PresetMenuTarget>& itemTargets);

// What the menu does with a chosen item ID: nothing for 0 (dismissed) or when
// target is gone; "Preset browser..." calls onBrowser; a preset ID loads that
// preset through host (a refused load is not reported); after either,
// afterChoice is called. Unset callbacks are skipped. The indices are those
// of the moment the menu was built.
[[nodiscard]] std::function<void (int)> makePresetMenuResultHandler (PresetHost& host, juce::Component& target,
                                                                     std::vector<PresetMenuTarget> itemTargets,
                                                                     std::function<void()> onBrowser,
                                                                     std::function<void()> afterChoice);

// Builds the preset menu and shows it asynchronously at target; returns at
// once, the choice arrives later on the message thread (see
// makePresetMenuResultHandler). host must outlive target.
void showPresetMenu (PresetHost& host, juce::Component& target, std::function<void()> onBrowser,
                     std::function<void()> afterChoice);
} // namespace qel
