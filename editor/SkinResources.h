#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <cstdint>
#include <map>
#include <vector>

class ResourceFile;
struct GuiResourceFileTestAccess;

// The skin that every open editor of this module shares: the filmstrip table,
// the typeface and the count of editors holding them. All of it belongs to the
// message thread; nothing here takes a lock.
namespace qel
{
// One image of the skin: a filmstrip of numFrames frames stacked from top to
// bottom, each the full width of the image. Frame n is the source rectangle
// (0, n * frameHeight, frameWidth, frameHeight).
struct SkinImage
{
    juce::Image image;   // null when the entry was missing or not a PNG
    int frameWidth = 0;  // the image width, 0 for a null image
    int frameHeight = 0; // image height / numFrames (truncating), 0 for a null image
    int numFrames = 1;   // at least 1
};

// The image numbers of the skin table, in the order loadSkinImages fills it.
enum SkinImageIndex
{
    skinBackground = 0,
    skinKnobLarge = 1,
    skinKnobMedium = 2,
    skinKnobSmall = 3,
    skinSwitch = 4,
    skinBrowserBackground = 5,
    skinBrowserPrevious = 6,
    skinBrowserNext = 7,
    numSkinImages = 8
};

// Empty while no editor holds the skin; exactly numSkinImages entries while one does.
extern std::vector<SkinImage> skinImages;

// The typeface made from the skin's font entry; null while no editor holds the
// skin, or when the entry is absent or empty.
extern juce::Typeface::Ptr skinTypeface;

// The number of live editors whose layout loaded. The skin is loaded when an
// editor initialises while this is 0 and released when it returns to 0.
extern int openEditorCount;

// Component property names: the parameter a control is bound to, and a flag
// that draws the control at opacity 0.32.
extern const juce::Identifier qelParam;
extern const juce::Identifier qelDim;

// A process-wide cache of skin-derived objects, created on first use and
// emptied together with the skin by the last closing editor. Nothing in the
// product fills it.
using SkinObjectKey = std::array<std::uint8_t, 16>;
std::map<SkinObjectKey, juce::ReferenceCountedObjectPtr<juce::ReferenceCountedObject>>& skinObjectCache();

// Where "GUI.qel" lies: the first of <module folder>/../Resources/GUI.qel,
// <module folder>/Resources/GUI.qel and <module folder>/GUI.qel that exists and
// is not a folder; the first candidate when none does. The module folder is the
// folder of qel::platform::getModuleFile(), unless the override below is set.
[[nodiscard]] juce::File findGuiResourceFile();

// The same search for an explicit module file (the candidates lie around its folder).
[[nodiscard]] juce::File findGuiResourceFileNear (const juce::File& moduleFile);

// While set to a non-default file, findGuiResourceFile returns it unchanged
// instead of searching beside the module. Only tests set it, through their
// accessor: they run in parallel processes from one folder, so each points its
// editors at a file of its own.
class GuiResourceFileOverride
{
    friend struct ::GuiResourceFileTestAccess;
    static void set (const juce::File& file);
};

// The product's image loader: fills skinImages (already sized to
// numSkinImages) from the open container, one entry per image number.
void loadSkinImages (const ResourceFile& container);

// A font of height h in the skin typeface when one is loaded, else in the
// framework's default typeface. The height is used unchanged.
[[nodiscard]] juce::Font makeUiFont (float height);
} // namespace qel
