// The preset bar on the product's processor: what its label shows, stepping
// through all presets of all banks, and the label following loads, parameter
// changes, host program changes and state restores.
#include "PresetUiFixtures.h"

#include "presetui/PresetBar.h"
#include "support/MessageLoop.h"
#include "support/MouseEvents.h"
#include "support/SampleBrowserTestAccess.h"

#include <gtest/gtest.h>

using presetuitest::Library;

namespace
{
// The user banks sort by file name: "a-drums.qel", "b-empty.qel", "c-keys.qel".
// "My Presets" is not made: a writable bank exists.
Library makeLibrary()
{
    return Library ({
        { "a-drums.qel", "Drums", { "Init", "Drums/Kick A", "Odd/" } },
        { "b-empty.qel", "Empty", {} },
        { "c-keys.qel", "Keys", { "Keys/Soft", "Piano" } },
    });
}

// The product's selector: previous 200-224, next 228-252, "P" 256-280.
void clickNext (SampleBrowserWidget& s) { mousetest::click (s, 240, 12); }
void clickPrevious (SampleBrowserWidget& s) { mousetest::click (s, 212, 12); }
} // namespace

TEST (PresetBar, SelectorIsTheProductsSelectorAndPollsOnlyOnceMade)
{
    auto library = makeLibrary();
    qel::PresetBar bar (library.get());
    EXPECT_FALSE (bar.isPolling());
    EXPECT_EQ (bar.getSelector(), nullptr);

    // A refresh without a selector does nothing.
    bar.refreshPresetBar();
    EXPECT_TRUE (bar.getShownText().isEmpty());

    auto component = bar.createSelector();
    auto* selector = dynamic_cast<SampleBrowserWidget*> (component.get());
    ASSERT_NE (selector, nullptr);
    EXPECT_EQ (bar.getSelector(), selector);
    EXPECT_EQ (selector->getWidth(), 280);
    EXPECT_EQ (selector->getHeight(), 24);
    EXPECT_EQ (selector->zoneAt (260, 12), SampleBrowserWidget::zoneExtra);
    EXPECT_EQ (selector->getFont().getHeight(), 12.0f);
    EXPECT_TRUE (bar.isPolling());

    // A new instance has no current preset.
    EXPECT_EQ (selector->getText(), "(no preset)");
    EXPECT_EQ (bar.getShownText(), "(no preset)");
}

TEST (PresetBar, LabelIsTheLastPartOfThePathWithTheModifiedMark)
{
    auto library = makeLibrary();
    auto& host = library.get();
    qel::PresetBar bar (host);
    auto component = bar.createSelector();
    auto& selector = *bar.getSelector();
    const auto drums = library.bankIndex ("Drums");

    struct Case
    {
        int preset;
        const char* clean;
        const char* modified;
    };
    const Case cases[] {
        { 0, "Init", "Init *" },
        { 1, "Kick A", "Kick A *" },
        // A path ending in "/" shows its empty last part.
        { 2, "", " *" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.clean);
        ASSERT_TRUE (host.loadPreset (drums, c.preset));
        bar.refreshPresetBar();
        EXPECT_EQ (selector.getText(), c.clean);

        // A parameter change marks the preset modified...
        library.setParameter ("ratio", 6.0f);
        bar.refreshPresetBar();
        EXPECT_EQ (selector.getText(), c.modified);

        // ...and loading it again clears the mark.
        ASSERT_TRUE (host.loadPreset (drums, c.preset));
        bar.refreshPresetBar();
        EXPECT_EQ (selector.getText(), c.clean);
    }

    // No current preset, modified or not: never marked.
    ASSERT_TRUE (host.loadPreset (-1, -1));
    bar.refreshPresetBar();
    EXPECT_EQ (selector.getText(), "(no preset)");
    library.setParameter ("ratio", 3.0f);
    ASSERT_TRUE (host.isPresetDirty());
    bar.refreshPresetBar();
    EXPECT_EQ (selector.getText(), "(no preset)");
}

TEST (PresetBar, StepPresetRunsThroughAllBanksAndWraps)
{
    auto library = makeLibrary();
    auto& host = library.get();
    const auto drums = library.bankIndex ("Drums");
    const auto keys = library.bankIndex ("Keys");
    ASSERT_LT (drums, keys);
    ASSERT_GE (library.bankIndex ("Empty"), 0);

    // With no current preset, next loads the first preset of the library.
    ASSERT_TRUE (qel::stepPreset (host, 1));
    EXPECT_EQ (library.current(), "Drums:Init");
    EXPECT_FLOAT_EQ (library.threshold(), -1.0f);

    // The empty bank between the two adds nothing; the last preset wraps to the first.
    const char* forward[] { "Drums:Drums/Kick A", "Drums:Odd/", "Keys:Keys/Soft", "Keys:Piano", "Drums:Init" };
    const float thresholds[] { -2.0f, -3.0f, -1.0f, -2.0f, -1.0f };
    for (int i = 0; i < 5; ++i)
    {
        ASSERT_TRUE (qel::stepPreset (host, 1));
        EXPECT_EQ (library.current(), forward[i]);
        EXPECT_FLOAT_EQ (library.threshold(), thresholds[i]);
    }

    // Previous on the first preset of the first bank loads the last of the last.
    ASSERT_TRUE (qel::stepPreset (host, -1));
    EXPECT_EQ (library.current(), "Keys:Piano");
    ASSERT_TRUE (qel::stepPreset (host, -1));
    EXPECT_EQ (library.current(), "Keys:Keys/Soft");
    ASSERT_TRUE (qel::stepPreset (host, -1));
    EXPECT_EQ (library.current(), "Drums:Odd/");

    // A step from a modified preset loads its neighbour and clears the mark.
    library.setParameter ("ratio", 6.0f);
    ASSERT_TRUE (qel::stepPreset (host, 1));
    EXPECT_EQ (library.current(), "Keys:Keys/Soft");
    EXPECT_FALSE (host.isPresetDirty());
}

TEST (PresetBar, StepPresetWithoutACurrentPresetTheLibraryHolds)
{
    struct Case
    {
        const char* name;
        int direction;
        const char* expected;
    };
    const Case cases[] {
        { "next from none", 1, "Drums:Init" },
        { "previous from none", -1, "Keys:Piano" },
        { "next from a name no bank holds", 1, "Drums:Init" },
        { "previous from a name no bank holds", -1, "Keys:Piano" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto library = makeLibrary();
        auto& host = library.get();

        if (juce::String (c.name).contains ("no bank"))
        {
            host.setCurrentPresetByName ("Drums", "Gone");
            ASSERT_EQ (host.getCurrentPresetIndex(), -1);
        }

        ASSERT_TRUE (qel::stepPreset (host, c.direction));
        EXPECT_EQ (library.current(), c.expected);
    }
}

TEST (PresetBar, StepPresetInALibraryWithoutPresetsLoadsNothing)
{
    // Only empty banks: the user folder's default bank.
    Library library ({});
    auto& host = library.get();
    ASSERT_GE (library.bankIndex ("My Presets"), 0);
    library.setParameter ("threshold", -30.0f);

    for (const auto direction : { 1, -1 })
    {
        EXPECT_FALSE (qel::stepPreset (host, direction));
        EXPECT_EQ (library.current(), "");
        EXPECT_FLOAT_EQ (library.threshold(), -30.0f);
        EXPECT_TRUE (host.isPresetDirty());
    }

    // The buttons then leave the label as it was.
    qel::PresetBar bar (host);
    auto component = bar.createSelector();
    clickNext (*bar.getSelector());
    EXPECT_EQ (bar.getSelector()->getText(), "(no preset)");
}

TEST (PresetBar, ArrowButtonsStepAndShowTheNewPresetAtOnce)
{
    auto library = makeLibrary();
    qel::PresetBar bar (library.get());
    auto component = bar.createSelector();
    auto& selector = *bar.getSelector();

    clickNext (selector);
    EXPECT_EQ (selector.getText(), "Init");
    clickNext (selector);
    EXPECT_EQ (selector.getText(), "Kick A");
    EXPECT_FLOAT_EQ (library.threshold(), -2.0f);
    clickPrevious (selector);
    clickPrevious (selector);
    EXPECT_EQ (selector.getText(), "Piano");
    EXPECT_EQ (library.current(), "Keys:Piano");

    // "P" opens the manager window, which needs a display: the manager's
    // window tests show that it does not step.
}

TEST (PresetBar, LongNameKeepsScrollingThroughPollsAndRestartsWhenTheLabelChanges)
{
    const std::string longName = "Long/A preset name far too wide for the room the label has";
    Library library ({ { "a.qel", "Lib", { longName, "Short" } } });
    auto& host = library.get();
    qel::PresetBar bar (host);
    auto component = bar.createSelector();
    auto& selector = *bar.getSelector();

    ASSERT_TRUE (host.loadPreset (0, 0));
    bar.refreshPresetBar();
    ASSERT_TRUE (selector.isScrolling()) << selector.getTextWidth();
    SampleBrowserWidgetTestAccess::tick (selector, 60);
    const auto phase = selector.getScrollPhase();
    const auto offset = selector.getScrollOffset();
    ASSERT_GT (offset, 0.0f);

    // Polls that find the same label leave the scroll where it is.
    for (int i = 0; i < 3; ++i)
        bar.refreshPresetBar();
    EXPECT_EQ (selector.getScrollPhase(), phase);
    EXPECT_EQ (selector.getScrollOffset(), offset);
    EXPECT_TRUE (selector.isScrolling());

    // A changed label (the modified mark) starts from rest.
    library.setParameter ("ratio", 6.0f);
    bar.refreshPresetBar();
    EXPECT_EQ (selector.getText(), "A preset name far too wide for the room the label has *");
    EXPECT_EQ (selector.getScrollPhase(), 0.0f);
    EXPECT_EQ (selector.getScrollOffset(), 0.0f);
    EXPECT_TRUE (selector.isScrolling());

    // A short one stops the scroll.
    ASSERT_TRUE (host.loadPreset (0, 1));
    bar.refreshPresetBar();
    EXPECT_EQ (selector.getText(), "Short");
    EXPECT_FALSE (selector.isScrolling());
}

TEST (PresetBar, PollShowsAutomationProgramChangesAndStateRestores)
{
    auto library = makeLibrary();
    auto& processor = library.get();
    qel::PresetBar bar (processor);
    auto component = bar.createSelector();
    auto& selector = *bar.getSelector();
    const auto shows = [&] (const juce::String& text)
    { return testsupport::waitFor ([&]
                                   { return selector.getText() == text; }); };

    // A host program change: the programs list every preset of every bank.
    const auto piano = library.programNamed ("Keys / Piano");
    ASSERT_GE (piano, 0);
    library.selectProgram (piano);
    EXPECT_TRUE (shows ("Piano"));

    // Automation of any parameter marks it.
    library.setParameter ("attack", 30.0f);
    EXPECT_TRUE (shows ("Piano *"));

    // A state that names another preset, saved unmodified.
    ASSERT_TRUE (processor.loadPreset (library.bankIndex ("Drums"), 1));
    const auto kickState = library.saveState();
    EXPECT_TRUE (shows ("Kick A"));
    ASSERT_TRUE (processor.loadPreset (library.bankIndex ("Keys"), 1));
    library.setParameter ("attack", 40.0f);
    EXPECT_TRUE (shows ("Piano *"));

    library.restoreState (kickState);
    EXPECT_TRUE (shows ("Kick A"));
    EXPECT_FLOAT_EQ (library.threshold(), -2.0f);
}

TEST (PresetBar, DestroyedBarLeavesTheSelectorInert)
{
    auto library = makeLibrary();
    std::unique_ptr<juce::Component> component;
    {
        qel::PresetBar bar (library.get());
        component = bar.createSelector();
    }

    auto& selector = dynamic_cast<SampleBrowserWidget&> (*component);
    clickNext (selector);
    mousetest::click (selector, 100, 12);
    EXPECT_EQ (library.current(), "");
    EXPECT_EQ (selector.getText(), "(no preset)");
}
