#include "ProductSkin.h"

#include "SkinTestSupport.h"

namespace producttest
{
namespace
{
// A stand-in skin in a folder of its own, removed when the test process ends.
// One per process: CTest runs the cases of a suite in parallel processes.
struct StandInSkin
{
    StandInSkin()
    {
        folder.createDirectory();
        skintest::writeSkinFile (file, 700, 370);
    }

    ~StandInSkin() { folder.deleteRecursively(); }

    juce::File folder = juce::File::createTempFile ("quillmar-editor-views");
    juce::File file = folder.getChildFile ("GUI.qel");
};
} // namespace

juce::File productSkinFile()
{
#ifdef QUILLMAR_BUILT_SKIN
    const juce::File built (QUILLMAR_BUILT_SKIN);

    if (built.existsAsFile())
        return built;
#endif

    static const StandInSkin standIn;
    return standIn.file;
}
} // namespace producttest
