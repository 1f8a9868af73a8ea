#include "presetui/PresetBar.h"

#include "presetui/PresetManagerWindow.h"
#include "presetui/PresetMenu.h"

#include <vector>

namespace qel
{
bool stepPreset (PresetHost& host, int direction)
{
    std::vector<PresetMenuTarget> all;

    if (const auto* store = host.getBanks())
        for (int b = 0; b < store->banks.size(); ++b)
            for (int p = 0; p < store->banks.getUnchecked (b)->presets.size(); ++p)
                all.push_back ({ b, p });

    if (all.empty())
        return false;

    const auto n = static_cast<int> (all.size());
    const auto currentBank = host.getCurrentBankIndex();
    const auto currentPreset = host.getCurrentPresetIndex();
    auto next = direction >= 1 ? 0 : n - 1;

    for (int i = 0; i < n; ++i)
    {
        if (all[static_cast<size_t> (i)].bank == currentBank && all[static_cast<size_t> (i)].preset == currentPreset)
        {
            // Directions other than +1 and -1 are not used; the modulo keeps
            // any of them inside the list.
            next = ((i + direction) % n + n) % n;
            break;
        }
    }

    const auto& target = all[static_cast<size_t> (next)];
    return host.loadPreset (target.bank, target.preset);
}

juce::String presetBarLabel (const juce::String& presetPath, bool modified)
{
    if (presetPath.isEmpty())
        return "(no preset)";

    return presetPath.fromLastOccurrenceOf ("/", false, false) + (modified ? " *" : "");
}

PresetBar::PresetBar (ApvtsPresetHost& hostToUse)
    : host (hostToUse)
{
}

PresetBar::~PresetBar()
{
    stopTimer();

    // A selector that outlives the bar must not call into it.
    if (auto* widget = selector.getComponent())
    {
        widget->onLabelClick = nullptr;
        widget->onPrevious = nullptr;
        widget->onNext = nullptr;
        widget->onExtraButton = nullptr;
    }

    // Closes the manager window, if it was ever opened.
    managerWindow.reset();
}

std::unique_ptr<juce::Component> PresetBar::createSelector()
{
    auto widget = std::make_unique<SampleBrowserWidget> (5, 6, 7, 196, 24, 24, 12, true);

    widget->onLabelClick = [this]
    {
        if (auto* target = selector.getComponent())
        {
            // The menu answers asynchronously, possibly after the bar is gone.
            const juce::WeakReference<PresetBar> bar (this);
            showPresetMenu (
                host, *target, [bar]
                { if (auto* b = bar.get()) b->openPresetManager(); },
                [bar]
                { if (auto* b = bar.get()) b->refreshPresetBar(); });
        }
    };
    widget->onPrevious = [this]
    {
        stepPreset (host, -1);
        refreshPresetBar();
    };
    widget->onNext = [this]
    {
        stepPreset (host, 1);
        refreshPresetBar();
    };
    widget->onExtraButton = [this]
    { openPresetManager(); };

    selector = widget.get();
    shownText = {};
    refreshPresetBar();
    startTimer (pollIntervalMs);
    return widget;
}

void PresetBar::refreshPresetBar()
{
    // The flag first: a change that lands between the two reads shows at the
    // next poll rather than being lost.
    const auto dirty = host.isPresetDirty();
    const auto label = presetBarLabel (host.getCurrentPresetName(), dirty);
    auto* widget = selector.getComponent();

    if (widget == nullptr || label == shownText)
        return;

    shownText = label;
    widget->setText (label);
}

void PresetBar::openPresetManager()
{
    if (managerWindow == nullptr)
    {
        managerWindow = std::make_unique<PresetManagerWindow> (host);
        // The bar owns the window, so the window never calls a bar that is gone.
        managerWindow->onPresetsChanged = [this]
        { refreshPresetBar(); };
    }

    // A window the user closed was only hidden, and comes back as it was.
    managerWindow->setVisible (true);
    managerWindow->toFront (true);
}

void PresetBar::timerCallback()
{
    refreshPresetBar();
}
} // namespace qel
