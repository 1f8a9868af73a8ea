#include "SkinTestSupport.h"

#include "container/ResourceFile.h"
#include "container/ResourceWriter.h"

namespace skintest
{
juce::Colour frameColour (int frame)
{
    // Red carries the frame number in steps of 5: frame 0 gives 5 and frame 47 gives 240. Frame 50
    // reaches 255; from 51 on the cast wraps, so longer strips no longer decode.
    return juce::Colour (static_cast<juce::uint8> (5 + frame * 5), static_cast<juce::uint8> (0x40), static_cast<juce::uint8> (0x80));
}

int frameOfColour (juce::Colour colour)
{
    // Blended or foreign colours yield -1 instead of a nearby frame. Red 240 decodes to (240 - 5)
    // / 5 = 47, while 242 is rejected.
    if (colour.getGreen() != 0x40 || colour.getBlue() != 0x80 || colour.getRed() < 5 || (colour.getRed() - 5) % 5 != 0)
        return -1;
    return (colour.getRed() - 5) / 5;
}

juce::Image makeFilmstrip (int w, int h, int numFrames)
{
    // Frames are stacked top to bottom, so frame i starts at row i * h.
    juce::Image image (juce::Image::ARGB, w, h * numFrames, true);
    juce::Graphics g (image);
    for (int i = 0; i < numFrames; ++i)
    {
        g.setColour (frameColour (i));
        g.fillRect (0, i * h, w, h);
    }
    return image;
}

namespace
{
juce::MemoryBlock pngOf (const juce::Image& image)
{
    juce::MemoryOutputStream out;
    juce::PNGImageFormat png;
    png.writeImageToStream (image, out);
    return out.getMemoryBlock();
}
} // namespace

juce::File dejaVuFont()
{
    return juce::File (QUILLMAR_TEST_FONT);
}

bool writeSkinFile (const juce::File& file, int backgroundWidth, int backgroundHeight)
{
    juce::Image background (juce::Image::ARGB, backgroundWidth, backgroundHeight, true);
    // Opaque fill, since the image starts out transparent.
    background.clear (background.getBounds(), juce::Colour (0xff202428u));

    juce::Array<ResourceItem> items;
    auto add = [&items] (const char* name, const juce::MemoryBlock& data)
    {
        ResourceItem item;
        item.name = name;
        item.type = 0;
        item.data = data;
        items.add (item);
    };

    add ("panel_composite", pngOf (background));
    add ("film_dkblue2_48px_48f", pngOf (makeFilmstrip (48, 48, 48)));
    add ("film_dkblue2_32px_48f", pngOf (makeFilmstrip (32, 32, 48)));
    add ("film_dkblue2_24px_48f", pngOf (makeFilmstrip (24, 24, 48)));
    add ("switch_01a_shadow_dn_72px", pngOf (makeFilmstrip (72, 72, 2)));
    add ("sample_browser_bg", pngOf (makeFilmstrip (280, 24, 1)));
    add ("sample_browser_prev", pngOf (makeFilmstrip (24, 24, 2)));
    add ("sample_browser_next", pngOf (makeFilmstrip (24, 24, 2)));

    const auto font = dejaVuFont();
    juce::MemoryBlock fontData;
    // Without the font file the entry is still written, but with no bytes.
    if (font.existsAsFile())
        font.loadFileAsData (fontData);
    add ("jupiterc_font", fontData);

    juce::String error;
    return writeResourceFile (file, items, error);
}

void installSkinImage (int index, const juce::Image& image, int numFrames)
{
    // A table of the wrong size is rebuilt whole, dropping images installed earlier; otherwise
    // only the one slot changes. The index must lie below qel::numSkinImages.
    if (qel::skinImages.size() != static_cast<size_t> (qel::numSkinImages))
        qel::skinImages.assign (static_cast<size_t> (qel::numSkinImages), qel::SkinImage {});

    auto& entry = qel::skinImages[static_cast<size_t> (index)];
    entry.image = image;
    entry.numFrames = numFrames;
    entry.frameWidth = image.isValid() ? image.getWidth() : 0;
    // numFrames must not be zero for a valid image. A 72 x 144 strip with 2 frames gives a frame
    // height of 72.
    entry.frameHeight = image.isValid() ? image.getHeight() / numFrames : 0;
}

void clearSharedSkin()
{
    qel::skinImages.clear();
    qel::skinTypeface = nullptr;
}

TestProcessor::TestProcessor (bool duplicateThreshold)
{
    // addParameter hands ownership to the processor; the member pointers only refer to the
    // parameters.
    threshold = new juce::AudioParameterFloat (juce::ParameterID { "threshold", 1 }, "Threshold", juce::NormalisableRange<float> (-60.0f, 0.0f), -18.0f);
    addParameter (threshold);
    autoMakeup = new juce::AudioParameterBool (juce::ParameterID { "autoMakeup", 1 }, "Auto Makeup", false);
    addParameter (autoMakeup);
    detectorMode = new juce::AudioParameterChoice (juce::ParameterID { "detectorMode", 1 }, "Detector Mode", juce::StringArray { "Precise", "Opto", "FET", "Vari-Mu" }, 0);
    addParameter (detectorMode);
    if (duplicateThreshold)
    {
        // The framework asserts on a duplicate ID in debug builds; that
        // warning is expected here, so it is kept from the failing logger.
        struct QuietLogger final : juce::Logger
        {
            void logMessage (const juce::String&) override {}
        } quiet;
        // The quiet logger lives on the stack, so the previous one must be restored before this
        // block ends.
        auto* previous = juce::Logger::getCurrentLogger();
        juce::Logger::setCurrentLogger (&quiet);
        secondThreshold = new juce::AudioParameterFloat (juce::ParameterID { "threshold", 1 }, "Threshold 2", juce::NormalisableRange<float> (-60.0f, 0.0f), -30.0f);
        addParameter (secondThreshold);
        juce::Logger::setCurrentLogger (previous);
    }
}

TestEditor::TestEditor (juce::AudioProcessor& p, Build build)
    : qel::LayoutEditor (p)
    , buildControls (std::move (build))
{
    // Called from this constructor's body, so virtual calls reach the overrides below and
    // buildControls is already set.
    initialised = initialiseLayout();
}

void TestEditor::createControls()
{
    // Counted even when no build callback was given.
    ++createControlsCalls;
    if (buildControls)
        buildControls (*this);
}

std::unique_ptr<juce::Component> TestEditor::createSlotComponent (const juce::String& name, int)
{
    // Just one name is recognised, so tests can exercise both a filled slot and a null result.
    if (name == "known")
        return std::make_unique<juce::Component> ("known");
    return nullptr;
}
} // namespace skintest
