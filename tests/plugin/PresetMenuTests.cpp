// The preset menu built from a real library with nested folders, checked item
// by item, and what a choice does.
#include "PresetUiFixtures.h"

#include "presetui/PresetMenu.h"

#include <gtest/gtest.h>

using presetuitest::Library;

namespace
{
// The menu as an outline, one line per item, two spaces per submenu level:
// "[x] " for a ticked item, "(-) " for a disabled one, "<id> " for an item
// with an ID, "> " for a submenu, "----" for a separator.
void outline (const juce::PopupMenu& menu, int depth, juce::StringArray& lines)
{
    juce::PopupMenu::MenuItemIterator it (menu);

    while (it.next())
    {
        const auto& item = it.getItem();
        juce::String line = juce::String::repeatedString ("  ", depth);

        if (item.isSeparator)
        {
            lines.add (line + "----");
            continue;
        }

        if (item.isTicked)
            line << "[x] ";
        if (! item.isEnabled)
            line << "(-) ";
        if (item.subMenu != nullptr)
            line << "> ";
        if (item.itemID != 0)
            line << item.itemID << " ";

        lines.add (line + "\"" + item.text + "\"");

        if (item.subMenu != nullptr)
            outline (*item.subMenu, depth + 1, lines);
    }
}

juce::StringArray outline (const juce::PopupMenu& menu)
{
    juce::StringArray lines;
    outline (menu, 0, lines);
    return lines;
}

// A bank with every shape of path: folders out of order and by case, a
// folder shared by two presets, two presets of the same path, an empty
// folder name, a path ending in "/"; and a bank without presets.
Library makeLibrary()
{
    return Library ({
        { "a.qel", "Factory", { "Init", "Bass/Sub", "Bass/Reese", "Pads/Warm/Glass", "bass/Low", "Dup/Same", "Dup/Same", "A//B", "End/" } },
        { "b.qel", "Nothing", {} },
        { "c.qel", "Other", { "Solo" } },
    });
}

void expectLines (const juce::StringArray& actual, const juce::StringArray& expected)
{
    EXPECT_EQ (actual.joinIntoString ("\n"), expected.joinIntoString ("\n"));
}
} // namespace

TEST (PresetMenu, BanksHoldTheirPresetsInFolderSubmenus)
{
    auto library = makeLibrary();
    std::vector<qel::PresetMenuTarget> targets;
    const auto menu = qel::buildPresetMenu (library.get(), targets);

    // Folders first at each level, capitals before small letters; IDs in bank
    // order across banks. The empty bank is listed, disabled.
    expectLines (outline (menu), {
                                     "> \"Factory\"",
                                     "  > \"A\"",
                                     "    > \"\"",
                                     "      8 \"B\"",
                                     "  > \"Bass\"",
                                     "    2 \"Sub\"",
                                     "    3 \"Reese\"",
                                     "  > \"Dup\"",
                                     "    6 \"Same\"",
                                     "    7 \"Same\"",
                                     "  > \"End\"",
                                     "    9 \"\"",
                                     "  > \"Pads\"",
                                     "    > \"Warm\"",
                                     "      4 \"Glass\"",
                                     "  > \"bass\"",
                                     "    5 \"Low\"",
                                     "  1 \"Init\"",
                                     "(-) > \"Nothing\"",
                                     "> \"Other\"",
                                     "  10 \"Solo\"",
                                     "----",
                                     "100001 \"Preset browser...\"",
                                 });

    // Item i + 1 names the pair at index i.
    ASSERT_EQ (targets.size(), 10u);
    const auto factory = library.bankIndex ("Factory");
    const auto other = library.bankIndex ("Other");
    for (int i = 0; i < 9; ++i)
    {
        EXPECT_EQ (targets[static_cast<size_t> (i)].bank, factory);
        EXPECT_EQ (targets[static_cast<size_t> (i)].preset, i);
    }
    EXPECT_EQ (targets[9].bank, other);
    EXPECT_EQ (targets[9].preset, 0);
}

TEST (PresetMenu, OnlyTheCurrentBankAndPresetAreTicked)
{
    auto library = makeLibrary();
    auto& host = library.get();
    std::vector<qel::PresetMenuTarget> targets;

    // No current preset: nothing ticked anywhere.
    EXPECT_FALSE (outline (qel::buildPresetMenu (host, targets)).joinIntoString ("\n").contains ("[x]"));

    // Pads/Warm/Glass: its bank and its item, not the folders between.
    ASSERT_TRUE (host.loadPreset (library.bankIndex ("Factory"), 3));
    const auto lines = outline (qel::buildPresetMenu (host, targets));
    juce::StringArray ticked;
    for (const auto& line : lines)
        if (line.contains ("[x]"))
            ticked.add (line.trim());
    expectLines (ticked, { "[x] > \"Factory\"", "[x] 4 \"Glass\"" });
    EXPECT_TRUE (lines.contains ("  > \"Pads\""));
    EXPECT_TRUE (lines.contains ("    > \"Warm\""));

    // Of two presets with the same path, only the current one.
    ASSERT_TRUE (host.loadPreset (library.bankIndex ("Factory"), 6));
    const auto dup = outline (qel::buildPresetMenu (host, targets));
    EXPECT_TRUE (dup.contains ("    6 \"Same\""));
    EXPECT_TRUE (dup.contains ("    [x] 7 \"Same\""));
}

TEST (PresetMenu, ALibraryWithoutBanksShowsOnlyThePresetBrowser)
{
    auto library = makeLibrary();
    library.get().getBanks()->banks.clear();
    std::vector<qel::PresetMenuTarget> targets { { 0, 0 } };
    expectLines (outline (qel::buildPresetMenu (library.get(), targets)), { "100001 \"Preset browser...\"" });
    EXPECT_TRUE (targets.empty());
}

TEST (PresetMenu, ChoosingAnItemLoadsItThenCallsTheFollowUp)
{
    auto library = makeLibrary();
    auto& host = library.get();
    juce::StringArray calls;
    const auto run = [&] (juce::Component& target, int result)
    {
        std::vector<qel::PresetMenuTarget> targets;
        (void) qel::buildPresetMenu (host, targets);
        const auto handler = qel::makePresetMenuResultHandler (
            host, target, std::move (targets), [&]
            { calls.add ("browser"); },
            [&]
            { calls.add ("after:" + library.current()); });
        handler (result);
    };
    juce::Component target;

    // Pads/Warm/Glass is item 4 (the fourth preset of the bank), whatever its
    // place in the menu.
    run (target, 4);
    EXPECT_EQ (library.current(), "Factory:Pads/Warm/Glass");
    EXPECT_FLOAT_EQ (library.threshold(), -4.0f);
    run (target, 10);
    EXPECT_EQ (library.current(), "Other:Solo");
    EXPECT_FLOAT_EQ (library.threshold(), -1.0f);
    EXPECT_EQ (calls.joinIntoString (","), "after:Factory:Pads/Warm/Glass,after:Other:Solo");

    // The browser item opens the browser and then follows up.
    calls.clear();
    run (target, qel::presetBrowserItemId);
    EXPECT_EQ (calls.joinIntoString (","), "browser,after:Other:Solo");

    // An ID past the presets loads nothing but still follows up.
    calls.clear();
    run (target, 11);
    EXPECT_EQ (library.current(), "Other:Solo");
    EXPECT_EQ (calls.joinIntoString (","), "after:Other:Solo");

    // A dismissed menu does nothing at all.
    calls.clear();
    run (target, 0);
    EXPECT_TRUE (calls.isEmpty());

    // Nor does a choice that arrives after the target component went.
    std::vector<qel::PresetMenuTarget> targets;
    (void) qel::buildPresetMenu (host, targets);
    auto gone = std::make_unique<juce::Component>();
    const auto handler = qel::makePresetMenuResultHandler (
        host, *gone, std::move (targets), [&]
        { calls.add ("browser"); },
        [&]
        { calls.add ("after"); });
    gone.reset();
    handler (1);
    handler (qel::presetBrowserItemId);
    EXPECT_TRUE (calls.isEmpty());
    EXPECT_EQ (library.current(), "Other:Solo");

    // Unset callbacks are skipped.
    std::vector<qel::PresetMenuTarget> again;
    (void) qel::buildPresetMenu (host, again);
    qel::makePresetMenuResultHandler (host, target, std::move (again), nullptr, nullptr) (1);
    EXPECT_EQ (library.current(), "Factory:Init");
}
