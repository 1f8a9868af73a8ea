/*
 * Brings up a skinned editor in two stages: the constructor only stores the processor, and
 * initialiseLayout loads or joins the shared skin, sizes the lists and the editor, then has the
 * controls built. The images, typeface and object cache are process-wide, and openEditorCount
 * tells how many editors rely on them. An editor that fails to load stays out of that count and
 * paints the error panel instead of the background.
 */
#include "editor/LayoutEditor.h"

#include "container/ResourceFile.h"

namespace qel
{
namespace
{
constexpr int errorWidth = 600;
constexpr int errorHeight = 120;

// Clearing first destroys the old elements, so that all entries end up default-made, which means
// null for the pointer lists. A negative count is taken as zero.
template <typename List>
void resizeEmpty (List& list, int count)
{
    list.clear();
    list.resize (static_cast<size_t> (juce::jmax (count, 0)));
}

void releaseSharedSkin()
{
    skinObjectCache().clear();
    for (auto& entry : skinImages)
        entry.image = {};
    skinImages.clear();
    skinImages.shrink_to_fit();
    skinTypeface = nullptr;
}
} // namespace

LayoutEditor::LayoutEditor (juce::AudioProcessor& p)
    : juce::AudioProcessorEditor (p)
    , processor (&p)
{
}

LayoutEditor::~LayoutEditor()
{
    // Only a counted editor may give its share back. Suppose editor A failed to load and editor B
    // then succeeded: the count is 1, and without this test closing A would release the skin B is
    // painting with.
    if (loaded)
    {
        --openEditorCount;
        if (openEditorCount <= 0)
        {
            openEditorCount = 0;
            releaseSharedSkin();
        }
    }

    // The members go in reverse order of declaration: every attachment before
    // its widget, every widget before the look-and-feels.
}

// Only a container that can't be opened counts as failure; the skin lists are then still untouched
// and loadError is there for the panel. An invalid image merely gets a zero size, and an empty
// font entry leaves skinTypeface as it was.
bool LayoutEditor::loadSharedSkin()
{
    ResourceFile container;
    if (! container.open (findGuiResourceFile(), loadError))
        return false;

    skinImages.assign (static_cast<size_t> (config.numImages), SkinImage {});

    if (config.loadImages)
        config.loadImages (container);

    for (auto& entry : skinImages)
    {
        // At least one frame keeps the division below defined. Frames are stacked vertically: a 64
        // x 6400 image with 100 frames gives frames of 64 x 64.
        entry.numFrames = juce::jmax (entry.numFrames, 1);
        if (entry.image.isValid())
        {
            entry.frameWidth = entry.image.getWidth();
            entry.frameHeight = entry.image.getHeight() / entry.numFrames;
        }
        else
        {
            entry.frameWidth = 0;
            entry.frameHeight = 0;
        }
    }

    const auto font = container.readEntry (config.fontEntry, juce::String());
    if (font.getSize() > 0)
        skinTypeface = juce::Typeface::createSystemTypefaceFor (font.getData(), font.getSize());

    return true;
}

// The configuration comes first because loadSharedSkin reads it. The list sizes must be set before
// createControls, as the factories ignore any place outside them.
bool LayoutEditor::initialiseLayout()
{
    config.loadImages = [] (const ResourceFile& container)
    { loadSkinImages (container); };
    config.numImages = numSkinImages;
    config.backgroundImage = skinBackground;
    config.fontEntry = "jupiterc_font";
    config.numToggles = 1;
    config.numKnobs = 8;
    config.numFurtherKindA = 0;
    config.numFurtherKindB = 0;
    config.numDropdowns = 2;
    config.numVisibilityPairs = 0;
    config.numSlots = 6;

    if (openEditorCount == 0 && ! loadSharedSkin())
    {
        setSize (errorWidth, errorHeight);
        return false;
    }

    // Counting only after a successful load means that, after a failure, the next editor tries to
    // load again.
    ++openEditorCount;
    loaded = true;

    resizeEmpty (knobAttachments, config.numKnobs);
    resizeEmpty (knobs, config.numKnobs);
    resizeEmpty (toggleAttachments, config.numToggles);
    resizeEmpty (toggles, config.numToggles);
    resizeEmpty (furtherAttachmentsA, config.numFurtherKindA);
    resizeEmpty (furtherWidgetsA, config.numFurtherKindA);
    resizeEmpty (furtherAttachmentsB, config.numFurtherKindB);
    resizeEmpty (furtherWidgetsB, config.numFurtherKindB);
    resizeEmpty (dropdownAttachments, config.numDropdowns);
    resizeEmpty (dropdowns, config.numDropdowns);
    visibilityPairs.clear();
    resizeEmpty (slots, config.numSlots);
    resizeEmpty (slotNames, config.numSlots);

    // A negative image number turns into a huge unsigned value here and so fails the range test.
    const auto background = static_cast<size_t> (config.backgroundImage);
    if (background < skinImages.size())
        setSize (skinImages[background].frameWidth, skinImages[background].frameHeight);
    else
        setSize (0, 0);

    createControls();
    // Gives the components of any pairs registered in createControls their first visibility.
    updateToggleVisibility();
    return true;
}

void LayoutEditor::paint (juce::Graphics& g)
{
    if (! loaded)
    {
        paintErrorScreen (g);
        return;
    }

    const auto background = static_cast<size_t> (config.backgroundImage);
    if (background < skinImages.size())
    {
        const auto& entry = skinImages[background];
        g.drawImage (entry.image, 0, 0, entry.frameWidth, entry.frameHeight, 0, 0, entry.frameWidth, entry.frameHeight, false);
    }

    paintOverlayLabels (g);
}

void LayoutEditor::resized()
{
}

void LayoutEditor::paintErrorScreen (juce::Graphics& g)
{
    const auto w = getWidth();
    const auto h = getHeight();

    g.fillAll (juce::Colour (0xff1a0000u));

    // At 600 x 120 the inner area is 568 x 88. The title takes y 16 to 52, and the message starts
    // at 60 with a height of 44, ending 16 pixels above the bottom edge.
    const auto innerWidth = juce::jmax (w - 32, 0);
    const auto innerHeight = juce::jmax (h - 32, 0);

    g.setColour (juce::Colour (0xffffffffu));
    g.setFont (juce::Font (16.0f, juce::Font::bold));
    g.drawText (processor->getName() + ": Failed to load GUI resources",
                juce::Rectangle<int> (16, 16, innerWidth, juce::jmin (innerHeight, 36)),
                juce::Justification::centredLeft,
                true);

    g.setColour (juce::Colour (0xffff8080u));
    g.setFont (juce::Font (13.0f));
    g.drawFittedText (loadError,
                      juce::Rectangle<int> (16, 60, innerWidth, juce::jmax (innerHeight - 44, 0)),
                      juce::Justification::topLeft,
                      4,
                      0.0f);
}

std::unique_ptr<juce::Component> LayoutEditor::createSlotComponent (const juce::String&, int)
{
    return nullptr;
}
} // namespace qel
