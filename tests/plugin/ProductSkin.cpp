#include "ProductSkin.h"

#include "SkinTestSupport.h"
#include "support/ScratchFolder.h"

namespace producttest
{
namespace
{
// A stand-in skin in a folder of its own, removed when the test process ends.
// One per process: CTest runs the cases of a suite in parallel processes.
struct StandInSkin
{
    StandInSkin() { skintest::writeSkinFile (file, 700, 370); }

    ScratchFolder folder;
    juce::File file = folder.file ("GUI.qel");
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
