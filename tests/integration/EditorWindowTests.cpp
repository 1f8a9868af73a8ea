// The plug-in's editor opened by the host in a real desktop window, under a
// virtual X server, and grabbed from that server into a PNG.
#include "HostProcess.h"

#include <gtest/gtest.h>

namespace
{
juce::File findOnPath (const juce::String& program)
{
    const auto* separator = juce::File::getSeparatorChar() == '\\' ? ";" : ":";

    for (const auto& folder : juce::StringArray::fromTokens (juce::SystemStats::getEnvironmentVariable ("PATH", {}),
                                                             separator, ""))
    {
        const auto candidate = juce::File::getCurrentWorkingDirectory().getChildFile (folder).getChildFile (program);

        if (candidate.existsAsFile())
            return candidate;
    }

    return {};
}
} // namespace

TEST (HostEditorWindow, OpensWithSizeAndScreenshotIsSaved)
{
    // The window needs an X server; xvfb-run starts a virtual one on a free
    // display for the host alone. (A Windows host is driven from the Linux test
    // binary: QUILLMAR_HOST_COMMAND="wine64 quillmar_host.exe" runs under it.)
    const auto xvfbRun = findOnPath ("xvfb-run");

    if (xvfbRun == juce::File())
        GTEST_SKIP() << "xvfb-run is not installed (Debian package xvfb), so no X server can be started for the editor";

    const auto png = HostProcess::getOutputFolder().getChildFile ("editor-window.png");
    png.deleteFile();

    const auto run = HostProcess::run ("editor", { "--screenshot", png.getFullPathName() },
                                       { xvfbRun.getFullPathName(), "-a", "-s", "-screen 0 1280x1024x24" });
    ASSERT_TRUE (HostProcess::succeeded (run));

    EXPECT_GT ((int) run.json["editor"]["width"], 0);
    EXPECT_GT ((int) run.json["editor"]["height"], 0);
    EXPECT_TRUE ((bool) run.json["window"]["onDesktop"]);
    EXPECT_GE ((int) run.json["window"]["width"], (int) run.json["editor"]["width"]);

    const auto shot = run.json["screenshot"];
    EXPECT_TRUE ((bool) shot["saved"]) << run.describe();
    EXPECT_TRUE (png.existsAsFile());
    EXPECT_GT ((int) shot["width"], 0);
    EXPECT_GT ((int) shot["height"], 0);
}
