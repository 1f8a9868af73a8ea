/*
 * Turns the host's banks into a nested popup menu and acts on the item chosen from it. The build
 * pass numbers the presets and fills a table of (bank, preset) pairs, and that table then moves
 * into the result callback, so the IDs on screen and the pairs they load come from one snapshot.
 * For each bank the preset names are split at "/" into a temporary tree, which a recursive fill
 * turns into submenus.
 */
#include "presetui/PresetMenu.h"

#include "presets/SharedBanks.h"

#include <map>

namespace qel
{
namespace
{
struct NodeItem
{
    juce::String label;
    int itemId = 0;
};

// One folder level of a bank: its sub-folders by name (in the string class's
// order: code point by code point, so capitals before small letters) and the
// presets that lie directly in it, in bank order.
struct Node
{
    std::map<juce::String, Node> children;
    std::vector<NodeItem> items;
};

// Recurses one call per folder level. IDs start at 1, so a currentItemId of -1 ticks nothing.
void fillMenu (juce::PopupMenu& menu, const Node& node, int currentItemId)
{
    for (const auto& [name, child] : node.children)
    {
        juce::PopupMenu sub;
        fillMenu (sub, child, currentItemId);
        menu.addSubMenu (name, std::move (sub), true);
    }

    for (const auto& item : node.items)
        menu.addItem (item.itemId, item.label, true, item.itemId == currentItemId);
}
} // namespace

juce::PopupMenu buildPresetMenu (PresetHost& host, std::vector<PresetMenuTarget>& itemTargets)
{
    const auto* store = host.getBanks();
    const auto currentBank = host.getCurrentBankIndex();
    const auto currentPreset = host.getCurrentPresetIndex();
    auto currentItemId = -1;
    itemTargets.clear();

    juce::PopupMenu menu;

    // With no store the loop is skipped and the menu holds just the browser entry.
    for (int b = 0; store != nullptr && b < store->banks.size(); ++b)
    {
        const auto& bank = *store->banks.getUnchecked (b);
        Node root;

        for (int p = 0; p < bank.presets.size(); ++p)
        {
            itemTargets.push_back ({ b, p });
            // The size after the push is the ID, so numbering starts at 1 and leaves 0 for a
            // dismissed menu. With banks of 3 and 2 presets, the second bank's first preset gets
            // ID 4 and sits at itemTargets[3] as { 1, 0 }.
            const auto id = static_cast<int> (itemTargets.size());

            if (b == currentBank && p == currentPreset)
                currentItemId = id;

            // Empty parts are kept: "A//B" has a folder with an empty name.
            const auto parts = juce::StringArray::fromTokens (bank.presets.getReference (p).name, "/", "");
            auto* node = &root;

            // Stops before the last part, which is the label. "Bass/Sub/Deep" creates or finds
            // Bass, then Sub, and puts "Deep" there; a name without "/" stays in the root.
            for (int i = 0; i + 1 < parts.size(); ++i)
                node = &node->children[parts[i]];

            node->items.push_back ({ parts.isEmpty() ? juce::String() : parts[parts.size() - 1], id });
        }

        juce::PopupMenu bankMenu;
        fillMenu (bankMenu, root, currentItemId);
        // The null drawable only fills the icon parameter, to reach the tick parameter behind it.
        menu.addSubMenu (bank.displayName, std::move (bankMenu), ! bank.presets.isEmpty(),
                         std::unique_ptr<juce::Drawable>(), b == currentBank);
    }

    menu.addSeparator();
    menu.addItem (presetBrowserItemId, "Preset browser...", true, false);
    return menu;
}

std::function<void (int)> makePresetMenuResultHandler (PresetHost& host, juce::Component& target,
                                                       std::vector<PresetMenuTarget> itemTargets,
                                                       std::function<void()> onBrowser, std::function<void()> afterChoice)
{
    return [&host, safeTarget = juce::Component::SafePointer<juce::Component> (&target),
            targets = std::move (itemTargets), onBrowser = std::move (onBrowser),
            afterChoice = std::move (afterChoice)] (int result)
    {
        // This comes before any use of host, which is held by plain reference and guaranteed only
        // while target lives.
        if (safeTarget == nullptr || result < 1)
            return;

        if (result == presetBrowserItemId)
        {
            if (onBrowser)
                onBrowser();
        }
        else if (static_cast<size_t> (result - 1) < targets.size())
        {
            const auto& chosen = targets[static_cast<size_t> (result - 1)];
            host.loadPreset (chosen.bank, chosen.preset);
        }

        if (afterChoice)
            afterChoice();
    };
}

void showPresetMenu (PresetHost& host, juce::Component& target, std::function<void()> onBrowser,
                     std::function<void()> afterChoice)
{
    std::vector<PresetMenuTarget> itemTargets;
    auto menu = buildPresetMenu (host, itemTargets);
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&target),
                        makePresetMenuResultHandler (host, target, std::move (itemTargets), std::move (onBrowser),
                                                     std::move (afterChoice)));
}
} // namespace qel
