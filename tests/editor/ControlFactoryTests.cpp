// The control and slot factories: positions, parameter binding and tagging,
// slots, visibility pairs and overlay labels.
#include <gtest/gtest.h>

#include "SkinTestSupport.h"
#include "support/SkinResourcesTestAccess.h"
#include "support/Painting.h"
#include "support/ScratchFolder.h"
#include "support/MessageLoop.h"

using skintest::TestEditor;
using skintest::TestProcessor;

namespace
{
// Exercises the calls that fill an editor with knobs, switches, dropdowns, slots, visibility pairs
// and overlay labels, and the tagging of components with their parameters. The fixture writes a
// skin file and registers its path before the test body, then clears both the path and the shared
// skin afterwards. Its tests build a processor and then an editor, mostly with a lambda that adds
// the controls, and compare the editor's lists with the expected result. The processor is declared
// first so that it outlives the editor that refers to it. The ParameterTags tests need no skin or
// editor and work on bare components.
class Factories : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A failed write returns from SetUp before the path is set, and googletest then skips the
        // test body.
        const auto skin = folder.file ("GUI.qel");
        ASSERT_TRUE (skintest::writeSkinFile (skin));
        GuiResourceFileTestAccess::set (skin);
    }

    // Runs after the test body has returned, when its local editors are already destroyed, so the
    // open-editor count must be back at zero. The path and the shared skin outlive a single test
    // and are reset here so that the next one starts afresh.
    void TearDown() override
    {
        GuiResourceFileTestAccess::set ({});
        EXPECT_EQ (qel::openEditorCount, 0);
        skintest::clearSharedSkin();
    }

    // As a fixture member it is destroyed only after TearDown, so the folder object exists for as
    // long as any editor in the test.
    ScratchFolder folder;
};

// The order matters: entry n stands for parameter index n and gets item id n + 1, so index 2 is
// shown as id 3.
const char* const modeNames[4] = { "Precise", "Opto", "FET", "Vari-Mu" };
} // namespace

TEST_F (Factories, PlaceControlsWhereTheLayoutSays)
{
    TestProcessor processor;
    TestEditor editor (processor, [] (TestEditor& e)
                       {
                           e.addToggle ({ -1, "autoMakeup" });
                           e.addKnob (1, { -1, "threshold" }, 75, 110, 1);
                           e.addKnob (4, { -1, "attack" }, 75, 195, 2);
                           e.addKnob (7, { -1, "inputGain" }, 315, 300, 3);
                           e.addDropdown (0, { -1, "detectorMode" }, 35, modeNames);
                           e.addDropdown (1, { -1, "detectionType" }, 160, modeNames); });
    ASSERT_TRUE (editor.initialised);

    // The list has its full eight places from the start, so a knob sits at the index it was given
    // and unused places stay null.
    ASSERT_EQ (editor.knobs.size(), 8u);
    EXPECT_EQ (editor.knobs[0], nullptr);
    ASSERT_NE (editor.knobs[1], nullptr);
    // The coordinates passed are the knob's centre and the last argument picks its size. Size 1 is
    // 48 pixels, so 75 - 24 = 51 and 110 - 24 = 86; sizes 2 and 3 give 32 and 24 pixels.
    EXPECT_EQ (editor.knobs[1]->getBounds(), juce::Rectangle<int> (51, 86, 48, 48));
    EXPECT_EQ (editor.knobs[4]->getBounds(), juce::Rectangle<int> (59, 179, 32, 32));
    EXPECT_EQ (editor.knobs[7]->getBounds(), juce::Rectangle<int> (303, 288, 24, 24));
    EXPECT_EQ (editor.knobs[1]->imageIndex, 1);
    EXPECT_EQ (editor.knobs[7]->imageIndex, 3);
    EXPECT_EQ (editor.knobs[1]->getSliderStyle(), juce::Slider::RotaryVerticalDrag);
    EXPECT_TRUE (editor.knobs[1]->isVisible());
    EXPECT_EQ (editor.knobs[1]->getParentComponent(), &editor);
    EXPECT_EQ (editor.knobs[1]->getProperties()[qel::qelParam], juce::var ("threshold"));

    ASSERT_EQ (editor.toggles.size(), 1u);
    auto& toggle = *editor.toggles[0];
    EXPECT_EQ (toggle.getBounds(), juce::Rectangle<int> (9, 309, 72, 72));
    EXPECT_EQ (toggle.imageIndex, 4);
    // The clickable part is smaller than the 72-pixel picture: 14 wide (29 to 43) and 26 high (23
    // to 49), centred on 36, 36.
    EXPECT_EQ (toggle.hitLeft, 29);
    EXPECT_EQ (toggle.hitRight, 43);
    EXPECT_EQ (toggle.hitTop, 23);
    EXPECT_EQ (toggle.hitBottom, 49);
    EXPECT_NE (editor.toggleAttachments[0], nullptr);

    ASSERT_EQ (editor.dropdowns.size(), 2u);
    // Only the x position comes from the caller; the top edge and the size are the same for both
    // lists.
    EXPECT_EQ (editor.dropdowns[0]->getBounds(), juce::Rectangle<int> (35, 284, 110, 22));
    EXPECT_EQ (editor.dropdowns[1]->getBounds(), juce::Rectangle<int> (160, 284, 110, 22));
    EXPECT_NE (editor.dropdownAttachments[0], nullptr);
    EXPECT_EQ (editor.dropdownAttachments[1], nullptr); // "detectionType" is not a parameter here
    EXPECT_EQ (editor.dropdowns[0]->getProperties()[qel::qelParam], juce::var ("detectorMode"));
    // The lists keep the framework's look-and-feel; knobs and switch get the skin's.
    EXPECT_EQ (&editor.dropdowns[0]->getLookAndFeel(), &editor.getLookAndFeel());
    EXPECT_NE (dynamic_cast<WidgetLookAndFeel*> (&editor.knobs[1]->getLookAndFeel()), nullptr);
    EXPECT_NE (dynamic_cast<WidgetLookAndFeel*> (&toggle.getLookAndFeel()), nullptr);
}

TEST_F (Factories, BoundControlsFollowAndMoveTheirParameters)
{
    TestProcessor processor;
    // Parameters take normalised values from 0 to 1, hence the conversion. Both are set before the
    // editor exists, to show that new controls pick up the current values.
    processor.threshold->setValueNotifyingHost (processor.threshold->convertTo0to1 (-24.0f));
    processor.detectorMode->setValueNotifyingHost (processor.detectorMode->convertTo0to1 (2.0f));

    TestEditor editor (processor, [] (TestEditor& e)
                       {
                           e.addToggle ({ -1, "autoMakeup" });
                           e.addKnob (1, { -1, "threshold" }, 75, 110, 1);
                           e.addDropdown (0, { -1, "detectorMode" }, 35, modeNames); });
    ASSERT_TRUE (editor.initialised);

    auto& knob = *editor.knobs[1];
    EXPECT_DOUBLE_EQ (knob.getValue(), -24.0);
    // A synchronous notification runs the listeners before returning, so the parameter can be read
    // on the next line. The tolerance there allows for the trip through the normalised range.
    knob.setValue (-6.0, juce::sendNotificationSync);
    EXPECT_NEAR (processor.threshold->get(), -6.0f, 1.0e-4f);

    auto& list = *editor.dropdowns[0];
    // Ids start at 1 because a ComboBox uses 0 for no selection: index 2 is id 3, and choosing id
    // 4 below gives index 3.
    EXPECT_EQ (list.getSelectedId(), 3);
    list.setSelectedId (4, juce::sendNotificationSync);
    EXPECT_EQ (processor.detectorMode->getIndex(), 3);

    auto& toggle = *editor.toggles[0];
    EXPECT_FALSE (toggle.getToggleState());
    // triggerClick only posts a message, so the state changes once the message loop has been
    // pumped.
    toggle.triggerClick();
    testsupport::pumpMessages();
    EXPECT_TRUE (toggle.getToggleState());
    EXPECT_TRUE (processor.autoMakeup->get());

    processor.autoMakeup->setValueNotifyingHost (0.0f);
    testsupport::pumpMessages(); // the attachment forwards changes on the message thread
    EXPECT_FALSE (toggle.getToggleState());
}

TEST_F (Factories, AnUnboundSwitchTogglesItself)
{
    TestProcessor processor;
    TestEditor editor (processor, [] (TestEditor& e)
                       { e.addToggle ({ -1, "noSuchParameter" }); });
    ASSERT_TRUE (editor.initialised);

    auto& toggle = *editor.toggles[0];
    // Without an attachment nothing else would flip the switch, so it must toggle on its own click
    // and leave the processor's parameters alone.
    EXPECT_EQ (editor.toggleAttachments[0], nullptr);
    EXPECT_TRUE (toggle.getClickingTogglesState());
    EXPECT_TRUE (static_cast<bool> (toggle.onClick));

    toggle.triggerClick();
    testsupport::pumpMessages();
    EXPECT_TRUE (toggle.getToggleState());
    EXPECT_FALSE (processor.autoMakeup->get());
    toggle.triggerClick();
    testsupport::pumpMessages();
    EXPECT_FALSE (toggle.getToggleState());
}

TEST_F (Factories, UnknownParametersLeaveControlsUnbound)
{
    TestProcessor processor;
    TestEditor editor (processor, [] (TestEditor& e)
                       {
                           // The knob is still made when its id matches no parameter; only the
                           // attachment is missing. With neither an id nor an index there is no
                           // tag either.
                           e.addKnob (2, { -1, "ratio" }, 185, 110, 1);
                           e.addKnob (3, { -1, nullptr }, 295, 110, 1); });
    ASSERT_TRUE (editor.initialised);
    ASSERT_NE (editor.knobs[2], nullptr);
    EXPECT_EQ (editor.knobAttachments[2], nullptr);
    EXPECT_EQ (editor.knobAttachments[3], nullptr);
    EXPECT_FALSE (editor.knobs[3]->getProperties().contains (qel::qelParam));
}

TEST_F (Factories, PlacesOutsideTheListsAreIgnored)
{
    TestProcessor processor;
    TestEditor editor (processor, [] (TestEditor& e)
                       {
                           // One past the end for each list, plus a negative index. Valid places
                           // are 0 to 7 for knobs, 0 to 1 for dropdowns and 0 to 5 for slots. The
                           // child count of zero shows that no stray component was added.
                           e.addKnob (8, { -1, "threshold" }, 10, 10, 1);
                           e.addKnob (-1, { -1, "threshold" }, 10, 10, 1);
                           e.addDropdown (2, { -1, "detectorMode" }, 35, modeNames);
                           e.addSlot (6, "known", 0, 0, 10, 10); });
    ASSERT_TRUE (editor.initialised);
    EXPECT_EQ (editor.knobs.size(), 8u);
    EXPECT_EQ (editor.dropdowns.size(), 2u);
    EXPECT_EQ (editor.slots.size(), 6u);
    EXPECT_EQ (editor.getNumChildComponents(), 0);
}

TEST_F (Factories, SlotsHoldWhatTheSubclassMakes)
{
    TestProcessor processor;
    TestEditor editor (processor, [] (TestEditor& e)
                       {
                           e.addSlot (1, "known", 375, 80, 315, 148);
                           e.addSlot (2, "unknown", 372, 266, 320, 22); });
    ASSERT_TRUE (editor.initialised);

    ASSERT_NE (editor.slots[1], nullptr);
    EXPECT_EQ (editor.slots[1]->getBounds(), juce::Rectangle<int> (375, 80, 315, 148));
    EXPECT_TRUE (editor.slots[1]->isVisible());
    EXPECT_EQ (editor.slots[1]->getParentComponent(), &editor);
    EXPECT_EQ (editor.slotNames[1], "known");

    // The name is recorded even when no component is made for it, so a null slot can still have a
    // name, while an untouched slot has an empty one.
    EXPECT_EQ (editor.slots[2], nullptr);
    EXPECT_EQ (editor.slotNames[2], "unknown");
    EXPECT_EQ (editor.slotNames[0], juce::String());
}

TEST_F (Factories, FindParameterTakesTheFirstExactMatch)
{
    TestProcessor processor (true);
    TestEditor editor (processor);
    ASSERT_TRUE (editor.initialised);

    EXPECT_EQ (editor.findParameter ({ -1, "threshold" }), processor.threshold);
    // The whole id must match, including case: neither a different capital nor a prefix is enough.
    EXPECT_EQ (editor.findParameter ({ -1, "Threshold" }), nullptr);
    EXPECT_EQ (editor.findParameter ({ -1, "thresh" }), nullptr);
    EXPECT_EQ (editor.findParameter ({ 0, nullptr }), nullptr); // the index is never used for lookup
    EXPECT_EQ (editor.findParameter ({ -1, "detectorMode" }), processor.detectorMode);
}

TEST (ParameterTags, TagByIdThenByIndex)
{
    struct Case
    {
        qel::ParamRef ref;
        juce::var expected; // void: no property
    };
    // The id wins whenever there is one, even beside a valid index (5 with "ratio" gives "ratio").
    // The index is used only without an id, and -1 without an id leaves no property.
    const Case cases[] = {
        { { -1, "threshold" }, juce::var ("threshold") },
        { { 5, "ratio" }, juce::var ("ratio") },
        { { 3, nullptr }, juce::var (3) },
        { { -1, nullptr }, juce::var() },
    };

    for (const auto& c : cases)
    {
        juce::Component component;
        qel::tagWithParameter (component, c.ref);
        // The pointer is null when the property is absent, which tells a missing property from one
        // that holds a void value.
        const auto* value = component.getProperties().getVarPointer (qel::qelParam);
        if (c.expected.isVoid())
        {
            EXPECT_EQ (value, nullptr);
            continue;
        }
        ASSERT_NE (value, nullptr);
        EXPECT_EQ (*value, c.expected);
        // The types are checked separately because juce::var compares a number and its text as
        // equal, so 3 and "3" would both pass the line above.
        EXPECT_EQ (value->isString(), c.expected.isString());
        EXPECT_EQ (value->isInt(), c.expected.isInt());
    }
}

TEST (ParameterTags, DimmedFollowsTheProperty)
{
    juce::Component component;
    // A component without the property counts as not dimmed, the same as one where it is false.
    EXPECT_FALSE (qel::isDimmed (component));
    component.getProperties().set (qel::qelDim, true);
    EXPECT_TRUE (qel::isDimmed (component));
    component.getProperties().set (qel::qelDim, false);
    EXPECT_FALSE (qel::isDimmed (component));
    EXPECT_EQ (qel::qelParam.toString(), "qelParam");
    EXPECT_EQ (qel::qelDim.toString(), "qelDim");
}

TEST_F (Factories, VisibilityPairsFollowTheirToggle)
{
    TestProcessor processor;
    // The editor holds plain pointers to these two, so they are declared before it and destroyed
    // after it.
    juce::Component whenOn, whenOff;
    TestEditor editor (processor, [&] (TestEditor& e)
                       {
                           e.addToggle ({ -1, nullptr });
                           e.visibilityPairs.push_back ({ e.toggles[0].get(), &whenOn, &whenOff });
                           // The components are swapped here, so treating a null toggle as off
                           // would show whenOn and hide whenOff, the reverse of what is expected
                           // below.
                           e.visibilityPairs.push_back ({ nullptr, &whenOff, &whenOn }); // skipped
                           // Both start visible, so finding whenOn hidden afterwards proves that
                           // the pairs are applied during construction, after this lambda.
                           whenOn.setVisible (true);
                           whenOff.setVisible (true); });
    ASSERT_TRUE (editor.initialised);
    EXPECT_FALSE (whenOn.isVisible());
    EXPECT_TRUE (whenOff.isVisible());

    // No notification is sent, so the visibility changes only through the explicit update that
    // follows.
    editor.toggles[0]->setToggleState (true, juce::dontSendNotification);
    editor.updateToggleVisibility();
    EXPECT_TRUE (whenOn.isVisible());
    EXPECT_FALSE (whenOff.isVisible());
}

TEST_F (Factories, OverlayLabelsDrawInTheirBoxes)
{
    TestProcessor processor;
    TestEditor editor (processor, [] (TestEditor& e)
                       { e.addToggle ({ -1, nullptr }); });
    ASSERT_TRUE (editor.initialised);
    // This only detaches the switch; editor.toggles still owns it, and its state goes on deciding
    // which labels are drawn.
    editor.removeAllChildren(); // only the labels are wanted in the picture

    // A centred label has its position in the middle of an 80 x 14 box: 100 - 40 = 60 and 50 - 7 =
    // 43. Otherwise the position is the box's top left corner.
    const juce::Rectangle<int> centredBox (60, 43, 80, 14), leftBox (100, 150, 80, 14), hiddenBox (300, 200, 80, 14);
    editor.overlayLabels.push_back ({ "CENTRE", 100, 50, 12.0f, 0xffffffff, -1, 1, true });
    editor.overlayLabels.push_back ({ "LEFT", 100, 150, 12.0f, 0xffffffff, -1, 1, false });
    // The number after the colour is a toggle index, -1 for none, and the next is the state that
    // toggle must have. This label needs toggle 0 to be on, while the one below names toggle 3,
    // which does not exist.
    editor.overlayLabels.push_back ({ "WHEN ON", 300, 200, 12.0f, 0xffffffff, 0, 1, false });
    editor.overlayLabels.push_back ({ "NO SUCH TOGGLE", 300, 250, 12.0f, 0xffffffff, 3, 0, false });

    auto countLight = [] (const juce::Image& image, juce::Rectangle<int> box, bool inside)
    {
        int n = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (box.contains (x, y) == inside && image.getPixelAt (x, y).getBrightness() > 0.5f)
                    ++n;
        return n;
    };

    auto image = painttest::render (editor);
    EXPECT_GT (countLight (image, centredBox, true), 10);
    EXPECT_GT (countLight (image, leftBox, true), 10);
    EXPECT_EQ (countLight (image, hiddenBox, true), 0);
    // Counts light pixels outside both visible boxes, which also covers the place at 300, 250
    // where the label with the missing toggle would appear.
    int outside = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (! centredBox.contains (x, y) && ! leftBox.contains (x, y) && image.getPixelAt (x, y).getBrightness() > 0.5f)
                ++outside;
    EXPECT_EQ (outside, 0);

    // Rendering again is enough, since the toggle's state is read when the labels are painted.
    editor.toggles[0]->setToggleState (true, juce::dontSendNotification);
    image = painttest::render (editor);
    EXPECT_GT (countLight (image, hiddenBox, true), 10);
}
