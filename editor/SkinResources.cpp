/*
 * Holds the skin state that editors share and fills it from a resource container. The container
 * file is looked up near the module unless an override is set, and images are matched to table
 * positions through a fixed list of names. Fonts come from the loaded typeface, or from the
 * default one while there is none.
 */
#include "editor/SkinResources.h"

#include "container/ResourceFile.h"
#include "platform/Platform.h"

namespace qel
{
// Defined in this order in one file, so they are built in this order when the
// module loads and destroyed in reverse when it unloads.
std::vector<SkinImage> skinImages;
juce::Typeface::Ptr skinTypeface;
int openEditorCount = 0;
const juce::Identifier qelParam { "qelParam" };
const juce::Identifier qelDim { "qelDim" };

namespace
{
// A static inside a function is built at the first call, so it can be used whatever order the
// globals of other files are built in.
juce::File& guiResourceFileOverride()
{
    static juce::File file;
    return file;
}

struct SkinEntry
{
    const char* name;
    int numFrames;
};

// Indexed by image number.
constexpr SkinEntry skinEntries[numSkinImages] = {
    { "panel_composite", 1 },
    { "film_dkblue2_48px_48f", 48 },
    { "film_dkblue2_32px_48f", 48 },
    { "film_dkblue2_24px_48f", 48 },
    { "switch_01a_shadow_dn_72px", 2 },
    { "sample_browser_bg", 1 },
    { "sample_browser_prev", 2 },
    { "sample_browser_next", 2 },
};
} // namespace

std::map<SkinObjectKey, juce::ReferenceCountedObjectPtr<juce::ReferenceCountedObject>>& skinObjectCache()
{
    static std::map<SkinObjectKey, juce::ReferenceCountedObjectPtr<juce::ReferenceCountedObject>> cache;
    return cache;
}

juce::File findGuiResourceFileNear (const juce::File& moduleFile)
{
    const auto folder = moduleFile.getParentDirectory();
    // For a module in a/b these are a/Resources/GUI.qel, a/b/Resources/GUI.qel and a/b/GUI.qel;
    // the first that exists wins.
    const juce::File candidates[] = {
        folder.getParentDirectory().getChildFile ("Resources").getChildFile ("GUI.qel"),
        folder.getChildFile ("Resources").getChildFile ("GUI.qel"),
        folder.getChildFile ("GUI.qel"),
    };

    for (const auto& candidate : candidates)
        if (candidate.existsAsFile())
            return candidate;

    // With no match the result names a file that was not found, so a returned path does not prove
    // that the file exists.
    return candidates[0];
}

juce::File findGuiResourceFile()
{
    // A default-constructed File means no override, so setting one restores the search.
    if (guiResourceFileOverride() != juce::File())
        return guiResourceFileOverride();

    return findGuiResourceFileNear (platform::getModuleFile());
}

void GuiResourceFileOverride::set (const juce::File& file)
{
    guiResourceFileOverride() = file;
}

void loadSkinImages (const ResourceFile& container)
{
    // Fills existing entries and adds none: the table must be sized beforehand, and an empty one
    // stays empty.
    const auto count = juce::jmin (skinImages.size(), static_cast<size_t> (numSkinImages));
    for (size_t i = 0; i < count; ++i)
    {
        skinImages[i].image = container.loadImage (skinEntries[i].name);
        skinImages[i].numFrames = skinEntries[i].numFrames;
    }
}

juce::Font makeUiFont (float height)
{
    if (skinTypeface != nullptr)
        return juce::Font (skinTypeface).withHeight (height);

    return juce::Font (height);
}
} // namespace qel
