// The built bundle's folders, where VST3 hosts look for the module and where
// the editor looks for its skin.
#include "HostProcess.h"

#include "container/ResourceFile.h"

#include <gtest/gtest.h>

TEST (HostBundle, ModuleAndSkinAreWhereHostsAndTheEditorLookForThem)
{
    const juce::File bundle (HostProcess::getBundle());
    ASSERT_TRUE (bundle.isDirectory()) << "QUILLMAR_BUNDLE: \"" << bundle.getFullPathName() << "\"";

#if JUCE_WINDOWS
    const auto module = bundle.getChildFile ("Contents/x86_64-win/Quillmar.vst3");
#else
    const auto module = bundle.getChildFile ("Contents/x86_64-linux/Quillmar.so");
#endif
    EXPECT_TRUE (module.existsAsFile()) << module.getFullPathName();

    // The editor looks in ../Resources from the module's folder first.
    const auto skin = module.getParentDirectory().getSiblingFile ("Resources").getChildFile ("GUI.qel");
    ResourceFile container;
    juce::String error;
    ASSERT_TRUE (container.open (skin, error)) << error;

    for (const auto* name : { "panel_composite", "film_dkblue2_48px_48f", "film_dkblue2_32px_48f",
                              "film_dkblue2_24px_48f", "switch_01a_shadow_dn_72px", "sample_browser_bg",
                              "sample_browser_prev", "sample_browser_next" })
        EXPECT_TRUE (container.loadImage (name).isValid()) << name;

    EXPECT_FALSE (container.readEntry ("jupiterc_font", {}).isEmpty());
}
