// The plug-in's editor opened by the host in a real desktop window, under a
// virtual X server, and grabbed from that server into a PNG, which is checked
// against the skin the bundle ships.
#include "HostProcess.h"

#include "container/ResourceFile.h"
#include "support/Painting.h"

#include <gtest/gtest.h>

namespace
{
#if ! JUCE_WINDOWS
juce::File findOnPath (const juce::String& program)
{
    for (const auto& folder : juce::StringArray::fromTokens (juce::SystemStats::getEnvironmentVariable ("PATH", {}),
                                                             ":", ""))
    {
        const auto candidate = juce::File::getCurrentWorkingDirectory().getChildFile (folder).getChildFile (program);

        if (candidate.existsAsFile())
            return candidate;
    }

    return {};
}
#endif

// An image of the GUI.qel inside the bundle under test, the file the editor loads.
juce::Image bundledSkinImage (const char* name)
{
    const auto file = juce::File (HostProcess::getBundle()).getChildFile ("Contents/Resources/GUI.qel");
    ResourceFile container;
    juce::String error;
    return container.open (file, error) ? container.loadImage (name) : juce::Image();
}

using painttest::sameColour;
using painttest::sameRgb;

// The pixels of area in shot whose colour is not the one of expected (of the
// area's size) at the same place.
int countDifferences (const juce::Image& shot, juce::Rectangle<int> area, const juce::Image& expected, int tolerance)
{
    auto count = 0;

    for (int y = 0; y < area.getHeight(); ++y)
        for (int x = 0; x < area.getWidth(); ++x)
            if (! sameRgb (shot.getPixelAt (area.getX() + x, area.getY() + y), expected.getPixelAt (x, y), tolerance))
                ++count;

    return count;
}

// The background under area with frame number `frame` of a vertical
// filmstrip drawn over it, as the knob's look-and-feel paints it.
juce::Image knobOverBackground (const juce::Image& background, juce::Rectangle<int> area, const juce::Image& strip,
                                int frame)
{
    auto image = background.getClippedImage (area).createCopy().convertedToFormat (juce::Image::ARGB);
    juce::Graphics g (image);
    g.drawImage (strip, 0, 0, area.getWidth(), area.getHeight(), 0, frame * area.getHeight(), area.getWidth(),
                 area.getHeight());
    return image;
}
} // namespace

TEST (HostEditorWindow, OpensAtTheBackgroundSizeAndTheScreenShowsThePanel)
{
    juce::StringArray wrapper;
    juce::StringArray arguments;
#if JUCE_WINDOWS
    // A Windows program cannot start the Linux xvfb-run, so CTest starts this
    // test binary inside it under Wine; the host, which Wine runs as well,
    // inherits the display and opens its window on that virtual X server.
    // Wine maps the window and lets the plug-in paint later than X11 does
    // natively, so the host waits longer before it grabs the window.
    arguments = { "--seconds", "2" };
#else
    // The window needs an X server; xvfb-run starts a virtual one on a free
    // display for the host alone.
    const auto xvfbRun = findOnPath ("xvfb-run");

    if (xvfbRun == juce::File())
        GTEST_SKIP() << "xvfb-run is not installed (Debian package xvfb), so no X server can be started for the editor";

    wrapper = { xvfbRun.getFullPathName(), "-a", "-s", "-screen 0 1280x1024x24" };
#endif

    const auto background = bundledSkinImage ("panel_composite");
    const auto knobStrip = bundledSkinImage ("film_dkblue2_48px_48f");
    ASSERT_TRUE (background.isValid() && knobStrip.isValid()) << "The bundle's GUI.qel lacks the panel or the knob";

    const auto png = HostProcess::getOutputFolder().getChildFile ("editor-window.png");
    png.deleteFile();

    arguments.addArray ({ "--screenshot", png.getFullPathName() });
    const auto run = HostProcess::run ("editor", arguments, wrapper);
    ASSERT_TRUE (HostProcess::succeeded (run));

    // The editor takes the size of its background image.
    const auto editor = run.json["editor"];
    EXPECT_EQ ((int) editor["width"], background.getWidth());
    EXPECT_EQ ((int) editor["height"], background.getHeight());
    EXPECT_TRUE ((bool) run.json["window"]["onDesktop"]);
    EXPECT_GE ((int) run.json["window"]["width"], (int) editor["width"]);

    const auto shotInfo = run.json["screenshot"];
    ASSERT_TRUE ((bool) shotInfo["saved"]) << run.describe();
    const auto shot = juce::ImageFileFormat::loadFrom (png);
    ASSERT_TRUE (shot.isValid()) << png.getFullPathName();

    // The editor fills the grabbed image from its top-left corner: the host's
    // window has no frame of its own on a server without a window manager, and
    // under Wine the host grabs the editor's rectangle alone.
    ASSERT_GE (shot.getWidth(), background.getWidth()) << shotInfo["method"].toString();
    ASSERT_GE (shot.getHeight(), background.getHeight()) << shotInfo["method"].toString();

    // Where no control lies, the screen shows the background image.
    for (const auto& p : { juce::Point<int> (5, 5), juce::Point<int> (200, 240), juce::Point<int> (360, 60),
                           juce::Point<int> (background.getWidth() - 3, background.getHeight() - 3) })
        EXPECT_TRUE (sameRgb (shot.getPixelAt (p.x, p.y), background.getPixelAt (p.x, p.y), 3))
            << "at " << p.toString() << ": " << shot.getPixelAt (p.x, p.y).toDisplayString (false) << " on screen, "
            << background.getPixelAt (p.x, p.y).toDisplayString (false) << " in the background; see "
            << png.getFullPathName();

    // The threshold knob, centred at (75, 110) where the editor lays it out,
    // shows one frame of its filmstrip over the background, and plainly not
    // the bare background.
    const auto frameSize = knobStrip.getWidth();
    const auto knob = juce::Rectangle<int> (frameSize, frameSize).withCentre ({ 75, 110 });
    const auto numFrames = knobStrip.getHeight() / frameSize;
    auto fewest = knob.getWidth() * knob.getHeight();
    auto bestFrame = -1;

    for (int frame = 0; frame < numFrames; ++frame)
    {
        const auto differences = countDifferences (shot, knob, knobOverBackground (background, knob, knobStrip, frame), 8);

        if (differences < fewest)
        {
            fewest = differences;
            bestFrame = frame;
        }
    }

    const auto area = knob.getWidth() * knob.getHeight();
    EXPECT_LE (fewest, area / 50) << "best knob frame " << bestFrame << "; see " << png.getFullPathName();
    EXPECT_GE (countDifferences (shot, knob, background.getClippedImage (knob), 8), area / 5)
        << "no knob over the background at " << knob.toString() << "; see " << png.getFullPathName();

    // The screen shows the meters as the timer's ticks left them, not their
    // first paint. No audio runs, so the gain reduction is 0 and its bar empty
    // (the first paint fills it and reads "-inf"), and the lag is 0, so the lag
    // meter has no bar (the first paint, -100 dB, fills its left half). The
    // meters lie where the editor lays out its rows, (372, 292) for GR and
    // (372, 344) for LAG, each 38 pixels right of its row's left edge and 3
    // below its top; the points sample the bars' rows clear of the texts.
    const juce::Colour meterBackground (0xff0c0f18);

    for (const auto& [what, p] : { std::pair { "GR", juce::Point<int> (430, 302) }, std::pair { "GR", juce::Point<int> (660, 302) }, std::pair { "LAG", juce::Point<int> (430, 354) }, std::pair { "LAG", juce::Point<int> (500, 354) } })
        EXPECT_TRUE (sameColour (shot.getPixelAt (p.x, p.y), meterBackground, 8))
            << what << " meter at " << p.toString() << ": " << shot.getPixelAt (p.x, p.y).toDisplayString (false)
            << " on screen, where a ticked meter shows its background " << meterBackground.toDisplayString (false)
            << "; see " << png.getFullPathName();
}
