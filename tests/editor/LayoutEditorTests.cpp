// The editor base: finding and sharing the skin, the error panel, painting the background.
#include <gtest/gtest.h>

#include "SkinTestSupport.h"
#include "support/SkinResourcesTestAccess.h"
#include "support/Painting.h"
#include "support/ScratchFolder.h"

#include "container/ResourceFile.h"
#include "container/ResourceWriter.h"
#include "platform/Platform.h"

using skintest::TestEditor;
using skintest::TestProcessor;

namespace
{
// Each test points the resource lookup at a GUI.qel in its own scratch folder, builds editors on
// one processor, and reads the globals they share: qel::openEditorCount, qel::skinImages and
// qel::skinTypeface. These outlive a test, so the editor count has to be zero both before and
// after it.
class SharedSkin : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure here skips the test body: an editor still open would keep an earlier
        // skin loaded, and the test would not read its own file.
        ASSERT_EQ (qel::openEditorCount, 0);
        // Only the path is chosen here. A test that writes nothing to it runs the missing-file
        // case.
        skinFile = scoped.file ("GUI.qel");
        GuiResourceFileTestAccess::set (skinFile);
    }

    void TearDown() override
    {
        GuiResourceFileTestAccess::set ({});
        // The editors are locals of the test body, so they are gone by now. A non-fatal check
        // still lets the shared skin be cleared after a failure.
        EXPECT_EQ (qel::openEditorCount, 0);
        skintest::clearSharedSkin();
    }

    ScratchFolder scoped;
    juce::File skinFile;
    TestProcessor processor;
};

} // namespace

TEST_F (SharedSkin, LoadsOnceSharesAndReleasesWithTheLastEditor)
{
    ASSERT_TRUE (skintest::writeSkinFile (skinFile, 700, 370));

    auto first = std::make_unique<TestEditor> (processor);
    ASSERT_TRUE (first->initialised) << first->getLoadError();
    EXPECT_EQ (qel::openEditorCount, 1);
    EXPECT_EQ (first->getWidth(), 700);
    EXPECT_EQ (first->getHeight(), 370);
    EXPECT_EQ (first->createControlsCalls, 1);
    // Fatal, because the checks below index into the array up to entry 6.
    ASSERT_EQ (qel::skinImages.size(), 8u);
    EXPECT_NE (qel::skinTypeface, nullptr);

    // This reference points into the shared array, so it must not be read once the last editor has
    // emptied that array.
    const auto& knob = qel::skinImages[1];
    EXPECT_EQ (knob.numFrames, 48);
    EXPECT_EQ (knob.frameWidth, 48);
    EXPECT_EQ (knob.frameHeight, 48);
    EXPECT_EQ (qel::skinImages[4].numFrames, 2);
    EXPECT_EQ (qel::skinImages[4].frameHeight, 72);
    EXPECT_EQ (qel::skinImages[6].numFrames, 2);
    EXPECT_EQ (qel::skinImages[5].numFrames, 1);

    // The second editor must not touch the file: it is gone now.
    ASSERT_TRUE (skinFile.deleteFile());
    // A width of 700 with the file deleted can only come from the skin already in memory.
    auto second = std::make_unique<TestEditor> (processor);
    EXPECT_TRUE (second->initialised);
    EXPECT_EQ (second->getWidth(), 700);
    EXPECT_EQ (qel::openEditorCount, 2);

    // The editor that loaded the skin goes first, which shows that the skin belongs to the count
    // and not to its loader.
    first.reset();
    EXPECT_EQ (qel::openEditorCount, 1);
    EXPECT_EQ (qel::skinImages.size(), 8u);
    EXPECT_TRUE (qel::skinImages[0].image.isValid());

    second.reset();
    EXPECT_EQ (qel::openEditorCount, 0);
    EXPECT_TRUE (qel::skinImages.empty());
    EXPECT_EQ (qel::skinTypeface, nullptr);

    // With the skin released, the next editor goes to disk again.
    auto third = std::make_unique<TestEditor> (processor);
    // The file is still deleted, so success here would mean that released data had been reused.
    EXPECT_FALSE (third->initialised);
    third.reset();

    // A size other than 700 x 370 tells a fresh load from leftovers of the first skin.
    ASSERT_TRUE (skintest::writeSkinFile (skinFile, 696, 366));
    auto fourth = std::make_unique<TestEditor> (processor);
    EXPECT_TRUE (fourth->initialised);
    EXPECT_EQ (fourth->getWidth(), 696);
    EXPECT_EQ (fourth->getHeight(), 366);
}

TEST_F (SharedSkin, MissingFileShowsTheErrorPanelAndALaterEditorRetries)
{
    auto failed = std::make_unique<TestEditor> (processor);
    EXPECT_FALSE (failed->initialised);
    EXPECT_FALSE (failed->isLoaded());
    EXPECT_EQ (failed->createControlsCalls, 0);
    EXPECT_EQ (failed->getWidth(), 600);
    EXPECT_EQ (failed->getHeight(), 120);
    // The message carries the full path, so the user can see where the file was expected.
    EXPECT_EQ (failed->getLoadError(), "Resource file not found:\n" + skinFile.getFullPathName());
    EXPECT_EQ (qel::openEditorCount, 0);
    EXPECT_TRUE (qel::skinImages.empty());

    const auto image = painttest::render (*failed);
    const juce::Colour panel (0xff1a0000u);
    EXPECT_EQ (image.getPixelAt (2, 2), panel);
    // As far from the bottom right corner as (2, 2) is from the top left: 599 - 2 = 597 and 119 -
    // 2 = 117.
    EXPECT_EQ (image.getPixelAt (597, 117), panel);
    // The title box ends at 16 + 36 = 52 and the message box starts at 60, so row 56 lies in the
    // gap.
    EXPECT_EQ (image.getPixelAt (300, 56), panel); // between the title and the message

    // The title (white) lies in 16, 16, 568 x 36; the message (0xffff8080) in 16, 60, 568 x 44.
    int titlePixels = 0, messagePixels = 0, strayPixels = 0;
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 600; ++x)
        {
            const auto c = image.getPixelAt (x, y);
            if (c == panel)
                continue;
            const auto inTitle = juce::Rectangle<int> (16, 16, 568, 36).contains (x, y);
            const auto inMessage = juce::Rectangle<int> (16, 60, 568, 44).contains (x, y);
            // Anti-aliased edges blend text with panel, so the thresholds count only clearly
            // coloured pixels. The bare panel already has 0x1a more red than blue, which the
            // margin of 0x30 exceeds; full message colour has 0x7f more. Fainter pixels inside the
            // boxes count as neither text nor stray.
            if (inTitle && c.getBlue() > 0xc0)
                ++titlePixels;
            else if (inMessage && c.getRed() > c.getBlue() + 0x30)
                ++messagePixels;
            else if (! inTitle && ! inMessage)
                ++strayPixels;
        }
    // Glyph shapes depend on the installed font, so only a lower bound is checked.
    EXPECT_GT (titlePixels, 100);
    EXPECT_GT (messagePixels, 100);
    EXPECT_EQ (strayPixels, 0);

    // Failing changed nothing shared: destroying it must not count down.
    failed.reset();
    EXPECT_EQ (qel::openEditorCount, 0);

    ASSERT_TRUE (skintest::writeSkinFile (skinFile));
    // An earlier failure is not remembered: the count is still zero, so this editor reads the file
    // again.
    TestEditor later (processor);
    EXPECT_TRUE (later.initialised);
    EXPECT_EQ (qel::openEditorCount, 1);
    EXPECT_EQ (later.createControlsCalls, 1);
}

TEST_F (SharedSkin, DamagedFilesGiveTheReadersMessage)
{

    struct Case
    {
        const char* what;
        juce::MemoryBlock bytes;
        // The expected message up to the path, which is appended in the loop because it differs
        // from run to run.
        juce::String messageStart;
    };
    const unsigned char version2[] = { 'Q', 'E', 'L', 'R', 'E', 'S', 0, 0, 2, 0, 0, 0, 0, 0, 0, 0 };
    const Case cases[] = {
        { "not a container", juce::MemoryBlock ("PNG garbage bytes", 17), "Not a valid .qel resource file:\n" },
        { "too short", juce::MemoryBlock ("QEL", 3), "Not a valid .qel resource file:\n" },
        { "another major version", juce::MemoryBlock (version2, sizeof (version2)), "Unsupported resource file version 2.0 (expected 1.x):\n" },
    };

    for (const auto& c : cases)
    {
        // The same path is overwritten each round. That works because a failed editor leaves
        // nothing shared that would stop the next one from reading.
        ASSERT_TRUE (skinFile.replaceWithData (c.bytes.getData(), c.bytes.getSize())) << c.what;
        TestEditor editor (processor);
        EXPECT_FALSE (editor.initialised) << c.what;
        EXPECT_EQ (editor.getLoadError(), c.messageStart + skinFile.getFullPathName()) << c.what;
        EXPECT_EQ (editor.getWidth(), 600) << c.what;
        EXPECT_EQ (qel::openEditorCount, 0) << c.what;
    }
}

TEST_F (SharedSkin, EditorPaintsTheBackgroundUnscaled)
{
    ASSERT_TRUE (skintest::writeSkinFile (skinFile, 700, 370));
    TestEditor editor (processor);
    ASSERT_TRUE (editor.initialised);

    const auto image = painttest::render (editor);
    // Opposite corners of the 700 x 370 image: a background drawn smaller or shifted would leave
    // one of them uncovered.
    EXPECT_EQ (image.getPixelAt (0, 0), juce::Colour (0xff202428u));
    EXPECT_EQ (image.getPixelAt (699, 369), juce::Colour (0xff202428u));
}

TEST_F (SharedSkin, MissingEntriesLeaveNullImagesAndTheDefaultFont)
{
    juce::Array<ResourceItem> items;
    ResourceItem unrelated;
    unrelated.name = "some_other_entry";
    unrelated.data = juce::MemoryBlock ("unrelated", 9);
    items.add (unrelated);

    // Present but not PNG, and a PNG cut off half-way.
    ResourceItem garbage;
    garbage.name = "film_dkblue2_48px_48f";
    garbage.data = juce::MemoryBlock ("not a png at all", 16);
    items.add (garbage);

    juce::MemoryOutputStream png;
    juce::PNGImageFormat().writeImageToStream (skintest::makeFilmstrip (72, 72, 2), png);
    ResourceItem truncated;
    truncated.name = "switch_01a_shadow_dn_72px";
    // Half the stream keeps the PNG signature but loses the end of the data, so decoding starts
    // and then fails.
    truncated.data = juce::MemoryBlock (png.getData(), png.getDataSize() / 2);
    items.add (truncated);
    juce::String error;
    ASSERT_TRUE (writeResourceFile (skinFile, items, error)) << error;

    TestEditor editor (processor);
    // The container itself is valid, so unusable entries do not count as a load failure.
    ASSERT_TRUE (editor.initialised);
    // The editor takes its size from the background image, and there is none.
    EXPECT_EQ (editor.getWidth(), 0);
    EXPECT_EQ (editor.getHeight(), 0);
    // All eight slots exist even without images, so fixed indices stay valid.
    ASSERT_EQ (qel::skinImages.size(), 8u);
    for (const auto& entry : qel::skinImages)
    {
        EXPECT_FALSE (entry.image.isValid());
        EXPECT_EQ (entry.frameWidth, 0);
        EXPECT_EQ (entry.frameHeight, 0);
        // At least one frame even for a null image, so dividing by the count stays defined.
        EXPECT_GE (entry.numFrames, 1);
    }
    EXPECT_EQ (qel::skinTypeface, nullptr);
    EXPECT_EQ (qel::makeUiFont (17.0f).getTypefaceName(), juce::Font (17.0f).getTypefaceName());
}

TEST_F (SharedSkin, UiFontUsesTheSkinTypefaceWhileHeld)
{
    ASSERT_TRUE (skintest::writeSkinFile (skinFile));
    if (! skintest::dejaVuFont().existsAsFile())
        GTEST_SKIP() << "fonts-dejavu-core is not installed";

    {
        // The inner scope destroys the only editor, and with it the shared typeface, before the
        // last check.
        TestEditor editor (processor);
        ASSERT_TRUE (editor.initialised);
        const auto font = qel::makeUiFont (21.0f);
        EXPECT_EQ (font.getTypefaceName(), "DejaVu Sans");
        EXPECT_FLOAT_EQ (font.getHeight(), 21.0f);
    }
    EXPECT_EQ (qel::makeUiFont (21.0f).getTypefaceName(), juce::Font (21.0f).getTypefaceName());
}

TEST (GuiResourceFile, CandidatesAreSearchedInOrder)
{
    ScratchFolder scoped;
    const auto root = scoped.get();
    const auto module = root.getChildFile ("Contents").getChildFile ("x86_64-linux").getChildFile ("Quillmar.so");
    // Only the module's folder is created. The search works from the module's path, and no file
    // exists there.
    ASSERT_TRUE (module.getParentDirectory().createDirectory());

    const auto first = root.getChildFile ("Contents").getChildFile ("Resources").getChildFile ("GUI.qel");
    const auto second = module.getParentDirectory().getChildFile ("Resources").getChildFile ("GUI.qel");
    const auto third = module.getParentDirectory().getChildFile ("GUI.qel");

    // None exists: the first candidate.
    EXPECT_EQ (qel::findGuiResourceFileNear (module), first);

    // Only the module folder's file exists, and a folder named GUI.qel stands
    // at the first candidate: the folder is passed over.
    ASSERT_TRUE (first.createDirectory());
    ASSERT_TRUE (third.replaceWithText ("x"));
    EXPECT_EQ (qel::findGuiResourceFileNear (module), third);

    ASSERT_TRUE (second.getParentDirectory().createDirectory());
    // The third candidate still exists, so finding this one proves the order and not just
    // presence.
    ASSERT_TRUE (second.replaceWithText ("x"));
    EXPECT_EQ (qel::findGuiResourceFileNear (module), second);

    // The folder has to go before a file can take the same path.
    ASSERT_TRUE (first.deleteRecursively());
    ASSERT_TRUE (first.replaceWithText ("x"));
    EXPECT_EQ (qel::findGuiResourceFileNear (module), first);
}

TEST (GuiResourceFile, WithoutOverrideSearchesBesideTheModule)
{
    GuiResourceFileTestAccess::set ({});
    // Both sides run the same search, so this holds whether or not a skin file lies beside the
    // test program.
    EXPECT_EQ (qel::findGuiResourceFile(), qel::findGuiResourceFileNear (qel::platform::getModuleFile()));
}
