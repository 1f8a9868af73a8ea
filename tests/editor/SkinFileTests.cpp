// The GUI.qel that the build places in the bundle: every entry the editor
// reads, in the sizes and frame counts it expects, and loadable by the editor.
#include <gtest/gtest.h>

#include "SkinTestSupport.h"
#include "support/SkinResourcesTestAccess.h"
#include "support/Painting.h"

#include "container/ResourceFile.h"

namespace
{
const juce::File bundledSkin (QUILLMAR_BUNDLED_SKIN);

struct Expected
{
    const char* name;
    int numFrames;
    int minWidth, minHeight; // of one frame
    int maxWidth, maxHeight;
};

const Expected expectedImages[] = {
    { "panel_composite", 1, 696, 366, 1024, 600 },
    { "film_dkblue2_48px_48f", 48, 48, 48, 48, 48 },
    { "film_dkblue2_32px_48f", 48, 32, 32, 32, 32 },
    { "film_dkblue2_24px_48f", 48, 24, 24, 24, 24 },
    { "switch_01a_shadow_dn_72px", 2, 72, 72, 72, 72 },
    { "sample_browser_bg", 1, 196, 24, 196, 24 },
    { "sample_browser_prev", 2, 24, 24, 24, 24 },
    { "sample_browser_next", 2, 24, 24, 24, 24 },
};

bool rowIsClear (const juce::Image& image, int y)
{
    for (int x = 0; x < image.getWidth(); ++x)
        if (image.getPixelAt (x, y).getAlpha() != 0)
            return false;
    return true;
}
} // namespace

TEST (BundledSkin, HoldsEveryImageInItsFrameLayout)
{
    ResourceFile container;
    juce::String error;
    ASSERT_TRUE (container.open (bundledSkin, error)) << error;

    for (const auto& expected : expectedImages)
    {
        const auto image = container.loadImage (expected.name);
        ASSERT_TRUE (image.isValid()) << expected.name;
        EXPECT_EQ (image.getHeight() % expected.numFrames, 0) << expected.name;
        const auto frameHeight = image.getHeight() / expected.numFrames;
        EXPECT_GE (image.getWidth(), expected.minWidth) << expected.name;
        EXPECT_LE (image.getWidth(), expected.maxWidth) << expected.name;
        EXPECT_GE (frameHeight, expected.minHeight) << expected.name;
        EXPECT_LE (frameHeight, expected.maxHeight) << expected.name;
    }
}

TEST (BundledSkin, KnobFramesStayInsideTheirFrameAndTurn)
{
    ResourceFile container;
    juce::String error;
    ASSERT_TRUE (container.open (bundledSkin, error)) << error;

    for (const auto* name : { "film_dkblue2_48px_48f", "film_dkblue2_32px_48f", "film_dkblue2_24px_48f" })
    {
        const auto strip = container.loadImage (name);
        ASSERT_TRUE (strip.isValid()) << name;
        const auto size = strip.getWidth();

        // Nothing of one frame reaches into the next: the first and last row of each frame are empty.
        for (int frame = 0; frame < 48; ++frame)
        {
            EXPECT_TRUE (rowIsClear (strip, frame * size)) << name << " frame " << frame;
            EXPECT_TRUE (rowIsClear (strip, frame * size + size - 1)) << name << " frame " << frame;
        }

        // Every frame differs from the one before it: the value moves in 48 visible steps.
        for (int frame = 1; frame < 48; ++frame)
        {
            const auto a = strip.getClippedImage ({ 0, (frame - 1) * size, size, size });
            const auto b = strip.getClippedImage ({ 0, frame * size, size, size });
            int differing = 0;
            for (int y = 0; y < size; ++y)
                for (int x = 0; x < size; ++x)
                    if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                        ++differing;
            EXPECT_GT (differing, 0) << name << " frame " << frame;
        }
    }
}

TEST (BundledSkin, SwitchFramesDiffer)
{
    ResourceFile container;
    juce::String error;
    ASSERT_TRUE (container.open (bundledSkin, error)) << error;
    const auto strip = container.loadImage ("switch_01a_shadow_dn_72px");
    ASSERT_TRUE (strip.isValid());

    // The lever (light metal) sits in the lower half of the hit box while off
    // and in the upper half while on; the other half shows the dark slot.
    const auto upper = 36 - 8, lower = 36 + 8, x = 31;
    auto brightness = [&strip, x] (int y)
    { return strip.getPixelAt (x, y).getBrightness(); };
    EXPECT_GT (brightness (lower), 0.5f);
    EXPECT_GT (brightness (lower), brightness (upper) + 0.2f);
    EXPECT_GT (brightness (72 + upper), 0.5f);
    EXPECT_GT (brightness (72 + upper), brightness (72 + lower) + 0.2f);
}

TEST (BundledSkin, AutoMakeupCaptionDrawsOffAndOnAlike)
{
    ResourceFile container;
    juce::String error;
    ASSERT_TRUE (container.open (bundledSkin, error)) << error;
    const auto panel = container.loadImage ("panel_composite");
    ASSERT_TRUE (panel.isValid());

    // The strongest ink of each word, against the plain panel just left of
    // the caption: the panel is the same whether the switch is on or off, so
    // neither word may stand out as the one in force.
    const auto plain = panel.getPixelAt (64, 353);
    auto strongestInk = [&panel, plain] (juce::Rectangle<int> area)
    {
        auto strongest = plain;
        auto most = 0;

        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
            {
                const auto c = panel.getPixelAt (x, y);
                const auto distance = std::abs (c.getRed() - plain.getRed()) + std::abs (c.getGreen() - plain.getGreen()) + std::abs (c.getBlue() - plain.getBlue());

                if (distance > most)
                {
                    most = distance;
                    strongest = c;
                }
            }

        return strongest;
    };

    const auto off = strongestInk ({ 66, 346, 24, 14 });
    const auto on = strongestInk ({ 90, 346, 20, 14 });
    EXPECT_NE (off, plain) << "no OFF drawn";
    EXPECT_NE (on, plain) << "no ON drawn";

    for (const auto& [a, b] : { std::pair { off.getRed(), on.getRed() }, std::pair { off.getGreen(), on.getGreen() }, std::pair { off.getBlue(), on.getBlue() } })
        EXPECT_NEAR (a, b, 24) << "OFF 0x" << off.toDisplayString (false) << ", ON 0x" << on.toDisplayString (false);
}

TEST (BundledSkin, ShipsAFontTheEditorUses)
{
    ResourceFile container;
    juce::String error;
    ASSERT_TRUE (container.open (bundledSkin, error)) << error;
    const auto font = container.readEntry ("jupiterc_font", {});
    ASSERT_GT (font.getSize(), 1000u);
    auto typeface = juce::Typeface::createSystemTypefaceFor (font.getData(), font.getSize());
    ASSERT_NE (typeface, nullptr);
    EXPECT_TRUE (typeface->getName().startsWith ("DejaVu"));
}

TEST (BundledSkin, TheEditorLoadsIt)
{
    GuiResourceFileTestAccess::set (bundledSkin);
    {
        skintest::TestProcessor processor;
        skintest::TestEditor editor (processor);
        ASSERT_TRUE (editor.initialised) << editor.getLoadError();
        EXPECT_GE (editor.getWidth(), 696);
        EXPECT_GE (editor.getHeight(), 366);
        EXPECT_NE (qel::skinTypeface, nullptr);

        // The background is opaque everywhere: no control stands on a hole.
        const auto image = painttest::render (editor);
        for (const auto& p : { juce::Point<int> (0, 0), juce::Point<int> (editor.getWidth() - 1, editor.getHeight() - 1), juce::Point<int> (400, 300) })
            EXPECT_EQ (image.getPixelAt (p.x, p.y).getAlpha(), 255) << p.toString();
    }
    GuiResourceFileTestAccess::set ({});
    EXPECT_EQ (qel::openEditorCount, 0);
}
