// quillmar_skin_tool: draws the editor's skin and writes it as the resource
// container GUI.qel.
//
//   quillmar_skin_tool <output GUI.qel> [--font <ttf>] [--bold-font <ttf>]
//                      [--png-dir <folder>] [--preview <png>]
//
// --font names the face shipped as the skin's font ("jupiterc_font"); by
// default DejaVu Sans Condensed from fonts-dejavu-core. --png-dir also writes
// every image as a PNG file, --preview a picture of the background with the
// controls drawn where the product editor places them (for looking at the
// artwork without a host).
#include "SkinArtwork.h"

#include "container/ResourceWriter.h"

#include <iostream>

namespace
{
// An absolute path, as juce::File expects; the paths given on the command line are resolved in
// main instead.
const char* const defaultFont = "/usr/share/fonts/truetype/dejavu/DejaVuSansCondensed.ttf";
const char* const defaultBoldFont = "/usr/share/fonts/truetype/dejavu/DejaVuSansCondensed-Bold.ttf";

// name is the key in the resource file and also the base name of the PNG written for --png-dir.
struct SkinImageEntry
{
    const char* name;
    juce::Image image;
};

// Encodes in memory. On failure it returns false and leaves out as it was.
bool pngOf (const juce::Image& image, juce::MemoryBlock& out)
{
    juce::MemoryOutputStream stream;
    juce::PNGImageFormat png;
    if (! png.writeImageToStream (image, stream))
        return false;
    out = stream.getMemoryBlock();
    return true;
}

// data receives the file's raw bytes besides the typeface made from them, because main ships those
// same bytes as the skin's font. An unreadable or empty file gives null.
juce::Typeface::Ptr loadTypeface (const juce::File& file, juce::MemoryBlock& data)
{
    if (! file.loadFileAsData (data) || data.isEmpty())
        return nullptr;
    return juce::Typeface::createSystemTypefaceFor (data.getData(), data.getSize());
}

// Copies one frame, unscaled, with its middle at the given point. numFrames must be the count the
// strip was drawn with, as the frame height is derived from it: frame 20 of a 48 pixel strip
// starts at row 960, and centred on (75, 110) it lands at (51, 86).
void drawFrame (juce::Graphics& g, const juce::Image& strip, int numFrames, int frame, int centreX, int centreY)
{
    const auto fw = strip.getWidth();
    const auto fh = strip.getHeight() / numFrames;
    g.drawImage (strip, centreX - fw / 2, centreY - fh / 2, fw, fh, 0, frame * fh, fw, fh, false);
}

// Finds its images by index, so it relies on the order of the entries in main and on their frame
// counts. The positions repeat those of the background's scales and wells by hand, and have to
// move along with them.
juce::Image drawPreview (const std::vector<SkinImageEntry>& entries, const skinart::Fonts& fonts)
{
    // Assigning a juce::Image shares its pixels. The real copy keeps the controls out of the
    // background entry itself.
    auto preview = entries[0].image.createCopy();
    juce::Graphics g (preview);
    // Frames are picked to show varied positions; 47 is the last one, fully turned up.
    drawFrame (g, entries[1].image, 48, 20, 75, 110);
    drawFrame (g, entries[1].image, 48, 12, 185, 110);
    drawFrame (g, entries[1].image, 48, 36, 295, 110);
    drawFrame (g, entries[2].image, 48, 8, 75, 195);
    drawFrame (g, entries[2].image, 48, 30, 185, 195);
    drawFrame (g, entries[2].image, 48, 47, 295, 195);
    drawFrame (g, entries[3].image, 48, 24, 315, 300);
    drawFrame (g, entries[4].image, 2, 1, 45, 345);

    g.drawImage (entries[5].image, 416, 12, 196, 24, 0, 0, entries[5].image.getWidth(), entries[5].image.getHeight());
    g.setColour (juce::Colour (0xffe05818));
    g.setFont (juce::Font (fonts.regular).withHeight (12.0f));
    g.drawText ("Factory / Gentle Glue", 423, 12, 182, 24, juce::Justification::centredLeft, false);
    drawFrame (g, entries[6].image, 2, 0, 628, 24);
    // Drawn pressed, next to its released neighbour, so that both looks can be compared.
    drawFrame (g, entries[7].image, 2, 1, 652, 24);

    // The two fields below the DETECTOR and DETECTION captions, at the same x positions.
    for (const auto x : { 35, 160 })
    {
        g.setColour (juce::Colour (0xff1a1a1e));
        g.fillRoundedRectangle (static_cast<float> (x), 284.0f, 110.0f, 22.0f, 3.0f);
        g.setColour (juce::Colour (0xff4a4a58));
        g.drawRoundedRectangle (static_cast<float> (x) + 0.5f, 284.5f, 109.0f, 21.0f, 3.0f, 1.0f);
    }

    // JUCE's default typeface, not one of the loaded fonts, so these labels can look different
    // from one machine to another.
    g.setFont (juce::Font (10.0f));
    // Rows start at 266, 292, 318 and 344, and the last ends at 366, inside the plate that ends at
    // 370.
    int y = 266;
    for (const auto* label : { "IN", "GR", "OUT", "LAG" })
    {
        g.setColour (juce::Colour (0xff1f1f1f));
        g.drawText (label, 372, y, 34, 22, juce::Justification::centredRight, false);
        g.setColour (juce::Colour (0xff0c0f18));
        g.fillRoundedRectangle (411.0f, static_cast<float> (y) + 4.0f, 278.0f, 14.0f, 3.0f);
        y += 26;
    }
    return preview;
}
} // namespace

// Returns 2 for a wrong command line, 1 when loading, encoding or writing fails, and 0 on success.
int main (int argc, char** argv)
{
    // Declared first so that JUCE is set up before any font or image is made and shut down after
    // they are gone.
    juce::ScopedJuceInitialiser_GUI juceInitialiser;

    juce::StringArray args;
    // Decoded as UTF-8, because juce::String's plain char constructor is meant for ASCII and would
    // garble other characters in paths.
    for (int i = 1; i < argc; ++i)
        args.add (juce::String (juce::CharPointer_UTF8 (argv[i])));

    juce::File output, pngFolder, previewFile;
    juce::File fontFile (defaultFont), boldFontFile (defaultBoldFont);
    for (int i = 0; i < args.size(); ++i)
    {
        const auto& arg = args[i];
        // An option that comes last without its value matches none of the branches for options and
        // ends in the usage message, as does a second output name. The ++i in each branch skips
        // the value just taken. getChildFile resolves relative paths and takes absolute ones as
        // they are.
        const auto hasValue = i + 1 < args.size();
        if (arg == "--font" && hasValue)
            fontFile = juce::File::getCurrentWorkingDirectory().getChildFile (args[++i]);
        else if (arg == "--bold-font" && hasValue)
            boldFontFile = juce::File::getCurrentWorkingDirectory().getChildFile (args[++i]);
        else if (arg == "--png-dir" && hasValue)
            pngFolder = juce::File::getCurrentWorkingDirectory().getChildFile (args[++i]);
        else if (arg == "--preview" && hasValue)
            previewFile = juce::File::getCurrentWorkingDirectory().getChildFile (args[++i]);
        else if (! arg.startsWith ("--") && output == juce::File())
            output = juce::File::getCurrentWorkingDirectory().getChildFile (arg);
        else
        {
            std::cerr << "usage: quillmar_skin_tool <output GUI.qel> [--font <ttf>] [--bold-font <ttf>] [--png-dir <folder>] [--preview <png>]\n";
            return 2;
        }
    }

    // A default juce::File means that no path was given; the optional outputs below are tested the
    // same way.
    if (output == juce::File())
    {
        std::cerr << "quillmar_skin_tool: no output file given\n";
        return 2;
    }

    juce::MemoryBlock fontData, boldFontData;
    skinart::Fonts fonts;
    fonts.regular = loadTypeface (fontFile, fontData);
    // The regular face is required because it becomes part of the resource file. The bold one
    // serves just for drawing, so the regular face may replace it.
    if (fonts.regular == nullptr)
    {
        std::cerr << "quillmar_skin_tool: cannot load the skin font " << fontFile.getFullPathName() << " (fonts-dejavu-core)\n";
        return 1;
    }
    fonts.bold = loadTypeface (boldFontFile, boldFontData);
    if (fonts.bold == nullptr)
        fonts.bold = fonts.regular;

    // Keep this order, since drawPreview picks images by index. The sizes and frame counts passed
    // here must also match the ones it uses: the first knob strip, for one, is 48 pixels wide and
    // 48 x 48 = 2304 high.
    const std::vector<SkinImageEntry> entries = {
        { "panel_composite", skinart::drawBackground (fonts) },
        { "film_dkblue2_48px_48f", skinart::drawKnobStrip (48, 48) },
        { "film_dkblue2_32px_48f", skinart::drawKnobStrip (32, 48) },
        { "film_dkblue2_24px_48f", skinart::drawKnobStrip (24, 48) },
        { "switch_01a_shadow_dn_72px", skinart::drawSwitchStrip (72) },
        { "sample_browser_bg", skinart::drawBrowserBackground (196, 24) },
        { "sample_browser_prev", skinart::drawBrowserButtonStrip (24, false) },
        { "sample_browser_next", skinart::drawBrowserButtonStrip (24, true) },
    };

    // Everything is collected in memory first, so an image that cannot be encoded ends the run
    // before the output file is touched. PNG files already written stay in place.
    juce::Array<ResourceItem> items;
    for (const auto& entry : entries)
    {
        ResourceItem item;
        item.name = entry.name;
        item.type = 0;
        if (! pngOf (entry.image, item.data))
        {
            std::cerr << "quillmar_skin_tool: cannot encode " << entry.name << "\n";
            return 1;
        }
        // add stores a copy, so item.data can still be used for the PNG file below.
        items.add (item);

        if (pngFolder != juce::File())
        {
            // Runs for each image; createDirectory also succeeds if the folder already exists.
            if (! pngFolder.createDirectory() || ! pngFolder.getChildFile (juce::String (entry.name) + ".png").replaceWithData (item.data.getData(), item.data.getSize()))
            {
                std::cerr << "quillmar_skin_tool: cannot write into " << pngFolder.getFullPathName() << "\n";
                return 1;
            }
        }
    }

    ResourceItem font;
    font.name = "jupiterc_font";
    font.type = 0;
    // The font file's bytes, unchanged, as loadTypeface read them.
    font.data = fontData;
    items.add (font);

    if (! output.getParentDirectory().createDirectory())
    {
        std::cerr << "quillmar_skin_tool: cannot create " << output.getParentDirectory().getFullPathName() << "\n";
        return 1;
    }

    juce::String error;
    if (! writeResourceFile (output, items, error))
    {
        std::cerr << "quillmar_skin_tool: " << error << "\n";
        return 1;
    }

    // Comes last, so if the preview fails the run returns 1 although the resource file is already
    // complete.
    if (previewFile != juce::File())
    {
        juce::MemoryBlock png;
        if (! pngOf (drawPreview (entries, fonts), png) || ! previewFile.replaceWithData (png.getData(), png.getSize()))
        {
            std::cerr << "quillmar_skin_tool: cannot write " << previewFile.getFullPathName() << "\n";
            return 1;
        }
    }

    return 0;
}
