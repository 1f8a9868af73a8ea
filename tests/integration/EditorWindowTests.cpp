// The plug-in's editor opened by the host in a real desktop window, under a
// virtual X server, and grabbed from that server into a PNG, which is checked
// against the skin the bundle ships.
#include "HostProcess.h"
#include "HostUserFolder.h"

#include "container/ResourceFile.h"
#include "container/ResourceWriter.h"
#include "platform/Platform.h"
#include "support/Painting.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using hostfolder::HostUserFolder;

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

// The command that starts the host on a virtual X server of its own (xvfb-run
// on a free display); empty, with the reason in missing, when a program the
// test needs is not installed: xvfb-run always, xdotool when the test clicks.
juce::StringArray xServerWrapper (bool clicks, juce::String& missing)
{
    const auto xvfbRun = findOnPath ("xvfb-run");

    if (xvfbRun == juce::File())
        missing = "xvfb-run is not installed (Debian package xvfb), so no X server can be started for the editor";
    else if (clicks && findOnPath ("xdotool") == juce::File())
        missing = "xdotool is not installed (Debian package xdotool), so no click can be sent";
    else
        return { xvfbRun.getFullPathName(), "-a", "-s", "-screen 0 1280x1024x24" };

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
    juce::String missing;
    wrapper = xServerWrapper (false, missing);
    if (wrapper.isEmpty())
        GTEST_SKIP() << missing;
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

namespace
{
// The presets the window test steps between: programs 1 and 2 of the
// library (the second and third presets of its first bank), as bank display
// name and preset path. Not program 0: while no preset is current the
// plug-in reports program 0 as current, and the framework's wrapper passes
// on only a change of program.
struct FirstPresets
{
    juce::String bank;
    juce::String first, second;
};

// The factory bank the bundle ships, when it ships one with three presets or
// more: its display name and second and third preset paths, from its meta
// entry.
bool readFactoryBank (FirstPresets& presets)
{
    juce::Array<juce::File> banks;
    juce::File (HostProcess::getBundle()).getChildFile ("Contents/Resources/Presets").findChildFiles (banks, juce::File::findFiles, false, "*.qel");

    // The store scans a folder's banks in the order of their full paths, ignoring case.
    std::sort (banks.begin(), banks.end(), [] (const juce::File& a, const juce::File& b)
               { return a.getFullPathName().compareIgnoreCase (b.getFullPathName()) < 0; });

    if (banks.isEmpty())
        return false;

    ResourceFile container;
    juce::String error;
    if (! container.open (banks.getFirst(), error))
        return false;

    const auto meta = container.readEntry ("__PRESET_META__", {});
    const auto json = juce::JSON::parse (juce::String::fromUTF8 (static_cast<const char*> (meta.getData()), (int) meta.getSize()));
    const auto* names = json["preset_names"].getArray();

    if (names == nullptr || names->size() < 3)
        return false;

    presets.bank = json["display_name"].toString();
    if (presets.bank.isEmpty())
        presets.bank = banks.getFirst().getFileNameWithoutExtension();
    presets.first = (*names)[1].toString();
    presets.second = (*names)[2].toString();
    return true;
}

// The selector's label as the plug-in paints it (the label part of the
// selector, which the preset bar fills): the skin's background scaled into
// the label zone and the text in the skin's typeface, 12 pixels, from x 7.
juce::Image expectedLabel (const juce::String& text)
{
    const auto file = juce::File (HostProcess::getBundle()).getChildFile ("Contents/Resources/GUI.qel");
    ResourceFile container;
    juce::String error;
    if (! container.open (file, error))
        return {};

    const auto background = container.loadImage ("sample_browser_bg");
    const auto fontData = container.readEntry ("jupiterc_font", {});
    const auto typeface = juce::Typeface::createSystemTypefaceFor (fontData.getData(), fontData.getSize());
    if (! background.isValid() || typeface == nullptr)
        return {};

    juce::Image image (juce::Image::ARGB, 196, 24, true, juce::SoftwareImageType());
    juce::Graphics g (image);
    g.drawImage (background, 0, 0, 196, 24, 0, 0, background.getWidth(), background.getHeight());
    g.setFont (juce::Font (typeface).withHeight (12.0f));
    g.setColour (juce::Colour (0xffe05818u));
    g.drawFittedText (text, 7, 0, 196 - 14, 24, juce::Justification::centredLeft, 1, 0.0f);
    return image;
}
} // namespace

TEST (HostEditorWindow, NextButtonClickedOnScreenStepsToTheNextPreset)
{
    juce::StringArray wrapper;
    juce::StringArray arguments;
#if JUCE_WINDOWS
    arguments = { "--seconds", "2" };
#else
    juce::String missing;
    wrapper = xServerWrapper (true, missing);
    if (wrapper.isEmpty())
        GTEST_SKIP() << missing;
#endif

    // The library the plug-in scans: the bundle's factory bank, or, when the
    // bundle ships none, a bank of the test's own in the user folder.
    HostUserFolder user;
    FirstPresets presets;
    if (! readFactoryBank (presets))
    {
        presets = { "Window Test", "Tests/First Light", "Tests/Second Wind" };
        user.writeBank ("window-test.qel", presets.bank, { { "Tests/Zero", "-6" }, { presets.first, "-12" }, { presets.second, "-36" } });
    }

    const auto before = HostProcess::getOutputFolder().getChildFile ("editor-window-preset.png");
    const auto after = HostProcess::getOutputFolder().getChildFile ("editor-window-next-preset.png");
    before.deleteFile();
    after.deleteFile();

    // The preset selector lies at (416, 12) in the editor; its next button at
    // x 228 to 252 of it. The host picks program 1 before opening.
    const juce::Point<int> selector (416, 12);
    const auto nextButton = selector + juce::Point<int> (240, 12);
    arguments.addArray ({ "--program", "1", "--screenshot", before.getFullPathName(), "--click",
                          juce::String (nextButton.x) + "," + juce::String (nextButton.y), "--screenshot-after",
                          after.getFullPathName() });
    const auto run = HostProcess::run ("editor", arguments, wrapper);
    ASSERT_TRUE (HostProcess::succeeded (run));

    // The click reached the plug-in: the host sees other parameter values and
    // the next program.
    EXPECT_TRUE ((bool) run.json["click"]["parametersChanged"]) << run.describe();
    EXPECT_TRUE ((bool) run.json["click"]["windowChanged"]) << run.describe();
    EXPECT_EQ (run.json["before"]["programName"].toString(), presets.bank + " / " + presets.first);
    EXPECT_EQ (run.json["after"]["programName"].toString(), presets.bank + " / " + presets.second);

    const auto* valuesBefore = run.json["before"]["parameters"].getArray();
    const auto* valuesAfter = run.json["after"]["parameters"].getArray();
    ASSERT_TRUE (valuesBefore != nullptr && valuesAfter != nullptr && valuesBefore->size() == valuesAfter->size());
    juce::StringArray changed;
    for (int i = 0; i < valuesBefore->size(); ++i)
        if ((*valuesBefore)[i]["text"] != (*valuesAfter)[i]["text"])
            changed.add ((*valuesBefore)[i]["name"].toString() + ": " + (*valuesBefore)[i]["text"].toString() + " -> " + (*valuesAfter)[i]["text"].toString());
    EXPECT_FALSE (changed.isEmpty()) << "no parameter changed";

    // The selector shows the first preset's name before the click and the
    // next one's after it: each grab matches the label painted with that
    // name, and not the label with the other one.
    const auto shotBefore = juce::ImageFileFormat::loadFrom (before);
    const auto shotAfter = juce::ImageFileFormat::loadFrom (after);
    ASSERT_TRUE (shotBefore.isValid() && shotAfter.isValid()) << before.getFullPathName();
    const auto leaf = [] (const juce::String& path)
    { return path.fromLastOccurrenceOf ("/", false, false); };
    const auto firstLabel = expectedLabel (leaf (presets.first));
    const auto secondLabel = expectedLabel (leaf (presets.second));
    ASSERT_TRUE (firstLabel.isValid() && secondLabel.isValid());

    const juce::Rectangle<int> label (selector.x, selector.y, 196, 24);
    const auto area = label.getWidth() * label.getHeight();
    const auto firstOnBefore = countDifferences (shotBefore, label, firstLabel, 24);
    const auto secondOnBefore = countDifferences (shotBefore, label, secondLabel, 24);
    const auto firstOnAfter = countDifferences (shotAfter, label, firstLabel, 24);
    const auto secondOnAfter = countDifferences (shotAfter, label, secondLabel, 24);
    EXPECT_LE (firstOnBefore, area / 50) << "see " << before.getFullPathName();
    EXPECT_LE (secondOnAfter, area / 50) << "see " << after.getFullPathName();
    EXPECT_GT (secondOnBefore, firstOnBefore + 20) << "the two names paint too alike to tell apart";
    EXPECT_GT (firstOnAfter, secondOnAfter + 20) << "the label did not change; see " << after.getFullPathName();
}

namespace
{
// The factory banks the bundle ships, in the order the store scans them (full
// paths, ignoring case), and the presets a bank lists in its meta entry.
juce::Array<juce::File> bundledFactoryBanks()
{
    juce::Array<juce::File> banks;
    juce::File (HostProcess::getBundle()).getChildFile ("Contents/Resources/Presets").findChildFiles (banks, juce::File::findFiles, false, "*.qel");
    std::sort (banks.begin(), banks.end(), [] (const juce::File& a, const juce::File& b)
               { return a.getFullPathName().compareIgnoreCase (b.getFullPathName()) < 0; });
    return banks;
}

// The width of a line of text laid out in font, as the selector measures it.
float lineWidth (const juce::Font& font, const juce::String& text)
{
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (font, text, 0.0f, 0.0f);
    return glyphs.getBoundingBox (0, -1, true).getWidth();
}

juce::StringArray bankPresetNames (const juce::File& bankFile)
{
    ResourceFile container;
    juce::String error;
    juce::StringArray names;
    if (! container.open (bankFile, error))
        return names;

    const auto meta = container.readEntry ("__PRESET_META__", {});
    const auto json = juce::JSON::parse (juce::String::fromUTF8 (static_cast<const char*> (meta.getData()), (int) meta.getSize()));
    if (const auto* list = json["preset_names"].getArray())
        for (const auto& name : *list)
            names.add (name.toString());
    return names;
}

// The selector's label with a long name at the end of its scroll, as the
// plug-in is to paint it: the skin's background scaled into the 196 x 24
// label zone, and the name in the skin's typeface, 12 pixels, moved left by
// the whole pixels of its overflow (its width beyond the 172 pixels a still
// label has) from x 6, inside the clip x 2 .. 179 that keeps the label's last
// 17 pixels, where the background has its drop-down mark, free. Invalid when
// the skin cannot be read.
juce::Image expectedLabelAtScrollEnd (const juce::String& text)
{
    const auto file = juce::File (HostProcess::getBundle()).getChildFile ("Contents/Resources/GUI.qel");
    ResourceFile container;
    juce::String error;
    if (! container.open (file, error))
        return {};

    const auto background = container.loadImage ("sample_browser_bg");
    const auto fontData = container.readEntry ("jupiterc_font", {});
    const auto typeface = juce::Typeface::createSystemTypefaceFor (fontData.getData(), fontData.getSize());
    if (! background.isValid() || typeface == nullptr)
        return {};

    const auto font = juce::Font (typeface).withHeight (12.0f);
    const auto width = lineWidth (font, text);
    juce::Image image (juce::Image::ARGB, 196, 24, true, juce::SoftwareImageType());
    juce::Graphics g (image);
    g.drawImage (background, 0, 0, 196, 24, 0, 0, background.getWidth(), background.getHeight());
    g.reduceClipRegion (2, 0, 177, 24);
    g.setFont (font);
    g.setColour (juce::Colour (0xffe05818u));
    g.drawText (text, juce::Rectangle<float> (6.0f - std::floor (width - 172.0f), 0.0f, std::floor (width) + 10.0f, 24.0f), juce::Justification::centredLeft, false);
    return image;
}

// A long preset name whose overflow lies well inside a whole pixel, so that
// the end of the scroll shows one picture for a good part of a second (the
// scroll eases in and out there), in the skin's typeface; empty when the skin
// cannot be read.
juce::String longNameWithSteadyScrollEnd()
{
    const auto file = juce::File (HostProcess::getBundle()).getChildFile ("Contents/Resources/GUI.qel");
    ResourceFile container;
    juce::String error;
    if (! container.open (file, error))
        return {};

    const auto fontData = container.readEntry ("jupiterc_font", {});
    const auto typeface = juce::Typeface::createSystemTypefaceFor (fontData.getData(), fontData.getSize());
    if (typeface == nullptr)
        return {};

    const auto font = juce::Font (typeface).withHeight (12.0f);
    for (juce::juce_wchar letter = 'A'; letter <= 'Z'; ++letter)
    {
        const auto name = juce::String ("Parallel Snare Crush With Long Release ") + juce::String::charToString (letter);
        const auto overflow = lineWidth (font, name) - 172.0f;
        const auto fraction = overflow - std::floor (overflow);
        if (overflow > 20.0f && fraction > 0.35f && fraction < 0.9f)
            return name;
    }
    return {};
}
} // namespace

TEST (HostEditorWindow, LongPresetNameScrollsToItsEndShortOfTheSelectorsArrow)
{
    juce::StringArray wrapper;
    juce::StringArray arguments;
#if ! JUCE_WINDOWS
    juce::String missing;
    wrapper = xServerWrapper (false, missing);
    if (wrapper.isEmpty())
        GTEST_SKIP() << missing;
#endif

    const auto name = longNameWithSteadyScrollEnd();
    ASSERT_TRUE (name.isNotEmpty()) << "no candidate name ends its scroll well inside a pixel in the skin's typeface";

    // The long name is the only preset of the only user bank, which the
    // library lists after every factory preset. (Under Wine the folder is the
    // test prefix's, which this test, running alone, may empty.)
    HostUserFolder user;
    for (const auto& bankFile : user.get().findChildFiles (juce::File::findFiles, false, "*.qel"))
        bankFile.deleteFile();
    user.writeBank ("long-name-test.qel", "Long Names", { { "Drums/" + name, "-18" } });
    int program = 0;
    for (const auto& bank : bundledFactoryBanks())
        program += bankPresetNames (bank).size();

    const auto expected = expectedLabelAtScrollEnd (name);
    const auto blank = expectedLabel ({});
    ASSERT_TRUE (expected.isValid() && blank.isValid());
    const auto expectedPng = HostProcess::getOutputFolder().getChildFile ("selector-scroll-end-expected.png");
    const auto shotPng = HostProcess::getOutputFolder().getChildFile ("editor-window-scroll-end.png");
    shotPng.deleteFile();
    {
        expectedPng.deleteFile();
        juce::FileOutputStream stream (expectedPng);
        ASSERT_TRUE (stream.openedOk() && juce::PNGImageFormat().writeImageToStream (expected, stream));
    }

    // The label lies at (416, 12) in the editor. The host grabs the window
    // until the label shows the end of the name, which it does once every
    // scroll cycle of about nine seconds.
    arguments.addArray ({ "--program", juce::String (program), "--screenshot", shotPng.getFullPathName(), "--await-picture",
                          expectedPng.getFullPathName(), "--await-at", "416,12" });
    const auto run = HostProcess::run ("editor", arguments, wrapper);
    ASSERT_TRUE (HostProcess::succeeded (run));
    EXPECT_TRUE ((bool) run.json["awaited"]["matched"]) << "the label never showed the end of \"" << name << "\" as "
                                                        << expectedPng.getFullPathName() << "; last grab "
                                                        << shotPng.getFullPathName() << ", " << run.describe();

    // In that grab the label's last 17 pixels, the drop-down mark among them,
    // show the background alone.
    const auto shot = juce::ImageFileFormat::loadFrom (shotPng);
    ASSERT_TRUE (shot.isValid()) << shotPng.getFullPathName();
    const juce::Rectangle<int> markArea (416 + 179, 12, 17, 24);
    EXPECT_EQ (countDifferences (shot, markArea, blank.getClippedImage ({ 179, 0, 17, 24 }), 24), 0)
        << "the label draws over the drop-down mark; see " << shotPng.getFullPathName();
}

TEST (HostEditorWindow, ClosingTheEditorClosesTheManagersDeleteBoxAndDeletesNothing)
{
    juce::StringArray wrapper;
#if ! JUCE_WINDOWS
    juce::String missing;
    wrapper = xServerWrapper (true, missing);
    if (wrapper.isEmpty())
        GTEST_SKIP() << missing;
#endif

    // One user bank of two presets, listed after the factory banks. (Under
    // Wine the folder is the test prefix's, which this test, running alone,
    // may empty.)
    HostUserFolder user;
    for (const auto& bankFile : user.get().findChildFiles (juce::File::findFiles, false, "*.qel"))
        bankFile.deleteFile();
    user.writeBank ("close-test.qel", "Close Test", { { "Kept One", "-12" }, { "Kept Two", "-30" } });
    const auto bankFile = user.get().getChildFile ("close-test.qel");
    juce::MemoryBlock before;
    ASSERT_TRUE (bankFile.loadFileAsData (before)) << bankFile.getFullPathName();

    // Editor: the "P" button at (684, 24). Manager (560 x 600): the tree from
    // (6, 35) in rows of 20 pixels, every row open at first, the open/close
    // marks of the banks in its first 16 pixels; "Delete" at (463, 551, 89, 26).
    // Each factory bank is closed in turn (the next one then takes the first
    // free row), the user bank's first preset selected and "Delete" clicked.
    const auto factoryCount = bundledFactoryBanks().size();
    juce::StringArray arguments { "--click", "684,24" };
    for (int i = 0; i < factoryCount; ++i)
        arguments.addArray ({ "--manager-click", "14," + juce::String (35 + 20 * i + 10) });
    arguments.addArray ({ "--manager-click", "120," + juce::String (35 + 20 * (factoryCount + 1) + 10), "--manager-click",
                          "507,564", "--box-title", "Delete Preset" });

    const auto run = HostProcess::run ("manager-close", arguments, wrapper);
    ASSERT_TRUE (run.started && run.exitCode == 0 && (bool) run.json["ok"]) << run.describe();

    // The host's framework reports one fault of its own at exit, natively,
    // after an editor was closed while it ran: its run loop for the plug-in
    // drops a file descriptor when the editor goes, the descriptor's callback,
    // already collected in that pass of the event loop, makes its entry again,
    // and the instance's destructor then unregisters it a second time. Any
    // other report fails the test.
    auto assertions = run.assertions;
    assertions.removeString ("JUCE Assertion failure in juce_linux_Messaging.cpp:165");
    EXPECT_TRUE (assertions.isEmpty()) << assertions.joinIntoString ("\n");

    // The box was on screen, the host closed the editor and kept running, and
    // the box and the manager window left the screen with the editor.
    EXPECT_TRUE (run.json["box"].isObject()) << run.describe();
    EXPECT_TRUE ((bool) run.json["editorClosed"]) << run.describe();
    EXPECT_TRUE ((bool) run.json["instanceAlive"]) << run.describe();
    EXPECT_TRUE ((bool) run.json["boxGone"]) << "the delete box stayed on screen after the editor closed; " << run.describe();
    EXPECT_TRUE ((bool) run.json["managerGone"]) << run.describe();

    // Nothing was deleted: the bank file is byte for byte the one written.
    juce::MemoryBlock after;
    ASSERT_TRUE (bankFile.loadFileAsData (after)) << bankFile.getFullPathName();
    EXPECT_TRUE (after == before) << "the bank file changed";
    EXPECT_EQ (bankPresetNames (bankFile), juce::StringArray ({ "Kept One", "Kept Two" }));
}

namespace
{
// A factory preset the manager's tree shows near its top, where the test can
// double-click it: the first bank's first preset at its top level (row 1, just
// under the bank's row), or else the first preset directly inside its first
// folder (row 2). Its name and stored threshold; false when there is none.
struct VisibleFactoryPreset
{
    int row = -1;
    juce::String name;
    float threshold = 0.0f;
};

bool findVisibleFactoryPreset (VisibleFactoryPreset& found)
{
    juce::Array<juce::File> banks;
    juce::File (HostProcess::getBundle()).getChildFile ("Contents/Resources/Presets").findChildFiles (banks, juce::File::findFiles, false, "*.qel");
    std::sort (banks.begin(), banks.end(), [] (const juce::File& a, const juce::File& b)
               { return a.getFullPathName().compareIgnoreCase (b.getFullPathName()) < 0; });

    ResourceFile container;
    juce::String error;
    if (banks.isEmpty() || ! container.open (banks.getFirst(), error))
        return false;

    const auto text = [&container] (const juce::String& entry)
    {
        const auto data = container.readEntry (entry, {});
        return juce::JSON::parse (juce::String::fromUTF8 (static_cast<const char*> (data.getData()), (int) data.getSize()));
    };
    const auto meta = text ("__PRESET_META__");
    const auto* names = meta["preset_names"].getArray();
    if (names == nullptr || names->isEmpty())
        return false;

    int index = -1;
    for (int i = 0; i < names->size() && index < 0; ++i)
        if (! (*names)[i].toString().containsChar ('/'))
            index = i, found.row = 1;

    const auto folder = (*names)[0].toString().upToFirstOccurrenceOf ("/", false, false);
    for (int i = 0; i < names->size() && index < 0; ++i)
    {
        const auto name = (*names)[i].toString();
        if (name.startsWith (folder + "/") && ! name.substring (folder.length() + 1).containsChar ('/'))
            index = i, found.row = 2;
    }

    if (index < 0)
        return false;

    found.name = (*names)[index].toString();
    found.threshold = (float) text (juce::String::formatted ("preset_%03d", index))["params"]["threshold"];
    return true;
}

// A parameter's value as the host reads it: the number its text starts with.
float parameterNumber (const juce::var& parameters, const juce::String& name)
{
    return HostProcess::findByName (parameters, name)["text"].toString().getFloatValue();
}
} // namespace

TEST (HostEditorWindow, PresetButtonOpensTheManagerWhichLoadsAndSavesOnScreen)
{
    juce::StringArray wrapper;
#if ! JUCE_WINDOWS
    juce::String missing;
    wrapper = xServerWrapper (true, missing);
    if (wrapper.isEmpty())
        GTEST_SKIP() << missing;
#endif

    VisibleFactoryPreset preset;
    ASSERT_TRUE (findVisibleFactoryPreset (preset)) << "the bundle ships no factory bank with a preset near the top";

    // An empty user folder: the plug-in makes its bank "My Presets" there, the
    // first writable bank, where the manager saves. (Under Wine the folder is
    // the test prefix's, which this test, running alone, may empty.)
    HostUserFolder user;
    const auto userBank = user.get().getChildFile ("My_Presets.qel");
    user.removeAtEnd (userBank);
    for (const auto& bankFile : user.get().findChildFiles (juce::File::findFiles, false, "*.qel"))
        bankFile.deleteFile();

    const auto editorPng = HostProcess::getOutputFolder().getChildFile ("editor-window-for-manager.png");
    const auto managerPng = HostProcess::getOutputFolder().getChildFile ("manager-window.png");
    const auto savedPng = HostProcess::getOutputFolder().getChildFile ("manager-window-saved.png");
    for (const auto& f : { editorPng, managerPng, savedPng })
        f.deleteFile();

    // Editor: the selector at (416, 12), its "P" button at x 256 to 280 of it.
    // Manager (560 x 600): tree rows of 20 pixels from y 35, the path field at
    // (42, 522, 446, 24), "Save" at (490, 522, 62, 24).
    const auto rowY = 35 + 20 * preset.row + 10;
    const auto run = HostProcess::run ("manager", { "--screenshot", editorPng.getFullPathName(), "--click", "684,24", "--manager-screenshot", managerPng.getFullPathName(), "--manager-load", "120," + juce::String (rowY), "--manager-field", "250,534", "--manager-type", "Host Saved", "--manager-save", "521,534", "--manager-screenshot-after", savedPng.getFullPathName() },
                                       wrapper);
    ASSERT_TRUE (HostProcess::succeeded (run));

    // The window the button opened, at the manager's size.
    const auto window = run.json["managerWindow"];
    EXPECT_EQ ((int) window["width"], 560) << run.describe();
    EXPECT_EQ ((int) window["height"], 600) << run.describe();

    // The grab shows the panel: its background, the tree's background.
    const auto shot = juce::ImageFileFormat::loadFrom (managerPng);
    ASSERT_TRUE (shot.isValid()) << managerPng.getFullPathName();
    EXPECT_TRUE (sameRgb (shot.getPixelAt (2, 2), juce::Colour (0xff141e2c), 2)) << "see " << managerPng.getFullPathName();
    EXPECT_TRUE (sameRgb (shot.getPixelAt (540, 40), juce::Colour (0xff1a2534), 2)) << "see " << managerPng.getFullPathName();

    // The selection colour of a tree row: no row is selected at first; after
    // the save the new preset's row is.
    const auto hasSelectedRow = [] (const juce::Image& image)
    {
        for (int y = 35; y < 517 && y < image.getHeight(); ++y)
            if (sameRgb (image.getPixelAt (530, y), juce::Colour (0xff2a4a6a), 2))
                return true;
        return false;
    };
    EXPECT_FALSE (hasSelectedRow (shot)) << "see " << managerPng.getFullPathName();
    const auto savedShot = juce::ImageFileFormat::loadFrom (savedPng);
    ASSERT_TRUE (savedShot.isValid()) << savedPng.getFullPathName();
    EXPECT_TRUE (hasSelectedRow (savedShot)) << "see " << savedPng.getFullPathName();

    // The double-click loaded the factory preset into the plug-in.
    const auto load = run.json["load"];
    ASSERT_TRUE ((bool) load["parametersChanged"]) << run.describe();
    EXPECT_NEAR (parameterNumber (load["after"], "Threshold"), preset.threshold, 0.05f) << preset.name;

    // "Host Saved" typed and saved: a preset of the user bank on disk, with
    // the values just loaded.
    EXPECT_TRUE ((bool) run.json["saveWritten"]) << run.describe();
    ResourceFile bank;
    juce::String error;
    ASSERT_TRUE (bank.open (userBank, error)) << error;
    const auto metaData = bank.readEntry ("__PRESET_META__", {});
    const auto meta = juce::JSON::parse (juce::String::fromUTF8 (static_cast<const char*> (metaData.getData()), (int) metaData.getSize()));
    const auto* names = meta["preset_names"].getArray();
    ASSERT_NE (names, nullptr);
    const auto index = names->indexOf ("Host Saved");
    ASSERT_GE (index, 0) << juce::JSON::toString (meta);
    const auto presetData = bank.readEntry (juce::String::formatted ("preset_%03d", index), {});
    const auto saved = juce::JSON::parse (juce::String::fromUTF8 (static_cast<const char*> (presetData.getData()), (int) presetData.getSize()));
    EXPECT_NEAR ((float) saved["params"]["threshold"], preset.threshold, 0.05f);
    userBank.deleteFile();
}

namespace
{
// The preset names and display name of a bank file as the plug-in wrote it.
struct BankOnDisk
{
    bool read = false;
    juce::String displayName;
    juce::StringArray presets;
};

BankOnDisk readBankFile (const juce::File& file)
{
    BankOnDisk bank;
    ResourceFile container;
    juce::String error;
    if (! container.open (file, error))
        return bank;

    const auto data = container.readEntry ("__PRESET_META__", {});
    const auto meta = juce::JSON::parse (juce::String::fromUTF8 (static_cast<const char*> (data.getData()), (int) data.getSize()));
    if (const auto* names = meta["preset_names"].getArray())
        for (const auto& name : *names)
            bank.presets.add (name.toString());
    bank.displayName = meta["display_name"].toString();
    bank.read = true;
    return bank;
}

// A run of the manager window driven by a list of steps (see the host's
// ManagerRun.h), with the two user banks the steps work on: "My Presets" and
// "Leads", in this order after the factory banks.
class ManagerSteps
{
public:
    ManagerSteps (const std::vector<std::pair<juce::String, juce::String>>& mine,
                  const std::vector<std::pair<juce::String, juce::String>>& leads)
    {
#if ! JUCE_WINDOWS
        wrapper = xServerWrapper (true, why);
#endif
        for (const auto& bankFile : user.get().findChildFiles (juce::File::findFiles, false, "*.qel"))
            bankFile.deleteFile();
        user.writeBank ("1-mine.qel", "My Presets", mine);
        user.writeBank ("2-leads.qel", "Leads", leads);

        // The factory banks come first in the tree; each is closed by a double
        // click on its row, so that the user banks' rows follow at once.
        juce::Array<juce::File> factory;
        juce::File (HostProcess::getBundle()).getChildFile ("Contents/Resources/Presets").findChildFiles (factory, juce::File::findFiles, false, "*.qel");
        factoryRows = factory.size();
        for (int row = 0; row < factoryRows; ++row)
            add ({ { "name", "close factory bank " + juce::String (row) }, { "do", "doubleclick" }, { "at", point (120, row) }, { "until", "settled" } });
    }

    ~ManagerSteps()
    {
        for (const auto& f : user.get().findChildFiles (juce::File::findFiles, false, "*.qel"))
            f.deleteFile();
    }

    // Manager (560 x 600): tree rows of 20 pixels from y 35. A row of the
    // user banks is counted from the first user bank's row.
    [[nodiscard]] juce::var point (int x, int row) const { return juce::Array<juce::var> { x, 35 + 20 * row + 10 }; }
    [[nodiscard]] juce::var userRow (int x, int row) const { return point (x, factoryRows + row); }
    [[nodiscard]] int userRowTop (int row) const { return 35 + 20 * (factoryRows + row); }

    void add (std::initializer_list<std::pair<const char*, juce::var>> properties)
    {
        auto* step = new juce::DynamicObject();
        for (const auto& [key, value] : properties)
            step->setProperty (key, value);
        steps.add (juce::var (step));
    }

    // Copies the two banks as they are after the last step added.
    juce::var snapshot (const juce::String& name)
    {
        const auto out = HostProcess::getOutputFolder();
        return juce::Array<juce::var> { juce::Array<juce::var> { mineFile().getFullPathName(), out.getChildFile (name + "-mine.qel").getFullPathName() },
                                        juce::Array<juce::var> { leadsFile().getFullPathName(), out.getChildFile (name + "-leads.qel").getFullPathName() } };
    }

    [[nodiscard]] static BankOnDisk mineAt (const juce::String& name) { return readBankFile (HostProcess::getOutputFolder().getChildFile (name + "-mine.qel")); }
    [[nodiscard]] static BankOnDisk leadsAt (const juce::String& name) { return readBankFile (HostProcess::getOutputFolder().getChildFile (name + "-leads.qel")); }

    [[nodiscard]] juce::File mineFile() const { return user.get().getChildFile ("1-mine.qel"); }
    [[nodiscard]] juce::File leadsFile() const { return user.get().getChildFile ("2-leads.qel"); }
    [[nodiscard]] const juce::File& userFolder() const { return user.get(); }

    // Why no run can be made here (no virtual X server or no xdotool), or empty.
    [[nodiscard]] const juce::String& missing() const { return why; }

    HostRun run (const juce::String& name)
    {
        const auto out = HostProcess::getOutputFolder();
        const auto stepsFile = out.getChildFile (name + "-steps.json");
        stepsFile.replaceWithText (juce::JSON::toString (juce::var (steps)));
        return HostProcess::run ("manager", { "--click", "684,24", "--manager-screenshot", out.getChildFile (name + ".png").getFullPathName(), "--manager-screenshot-after", out.getChildFile (name + "-after.png").getFullPathName(), "--manager-steps", stepsFile.getFullPathName() },
                                 wrapper);
    }

private:
    HostUserFolder user;
    juce::StringArray wrapper;
    juce::String why;
    int factoryRows = 0;
    juce::Array<juce::var> steps;
};

// The pixels of the drop indicator's colour along the top edge of a row, left
// of where the drag image shows (the hand moves the image to the right).
int outlinePixelsOnRow (const juce::Image& shot, int rowTop)
{
    auto count = 0;
    for (int y = rowTop; y < rowTop + 4; ++y)
        for (int x = 30; x < 300; ++x)
            if (sameRgb (shot.getPixelAt (x, y), juce::Colour (0xffe8a040), 40))
                ++count;
    return count;
}

const juce::String longName = "A very long preset name that overflows the label";

// The conditions the steps wait for, by what they show.
// A drop, a rename or a choice from the item menu is over when the bank is
// written, the window of the drag image or the menu is gone (until then the
// tree starts no new drag) and the manager's window has the keyboard focus
// back from it.
const juce::var writtenAndFocused = juce::Array<juce::var> { "changed", "noExtraWindows", "focused" };
// A refused drop writes nothing, and its image slides back.
const juce::var refusedDone = "settled";
// A dialog is there for the keys once it has the focus; when it is gone the
// manager's window has the focus again.
const juce::var dialogShown = juce::Array<juce::var> { "window", "titleFocused" };
const juce::var dialogGone = juce::Array<juce::var> { "gone", "focused" };
// A new bank's file is in the user folder and the manager has the focus back
// from the dialog that named it.
const juce::var bankMadeAndFocused = juce::Array<juce::var> { "newFile", "focused" };
// The item menu is open (a window of its own) and the manager behind it has
// stopped changing.
const juce::var menuOpen = juce::Array<juce::var> { "extraWindow", "settled" };
// A drag is under way (its image is a window of its own) and the manager
// behind it has stopped changing: two equal grabs alone can both come before
// a busy host has handled the moves. Under Wine the grab is not checked for
// the outline (see the drops' test), so there the grabs alone decide.
#if JUCE_WINDOWS
const juce::var dragHeld = "settled";
#else
const juce::var dragHeld = juce::Array<juce::var> { "extraWindow", "settled" };
#endif
} // namespace

// Drags with a real pointer: pressed on a row, moved in steps, released over
// another row. Each drop lands on the bank or folder whose row is under the
// pointer (open or closed, with children or without), or on the folder or
// bank that holds the preset under it; a factory row takes nothing.
TEST (HostEditorWindow, ManagerDropsLandOnTheRowUnderThePointer)
{
    ManagerSteps s ({ { "Solo", "-10" }, { "Pads/Warm", "-20" }, { "Keys/Soft", "-30" } },
                    { { longName, "-11" }, { "Bright", "-12" }, { "Strings/Ensemble", "-13" }, { "Organ", "-14" } });
    const auto mine = s.mineFile().getFullPathName();
    const auto leads = s.leadsFile().getFullPathName();
    const auto hover = HostProcess::getOutputFolder().getChildFile ("manager-drop-hover.png");
    hover.deleteFile();

    // User rows: 0 My Presets, 1 Solo, 2 Pads, 3 Warm, 4 Keys, 5 Soft,
    // 6 Leads, 7 the long name, 8 Bright, 9 Organ, 10 Strings, 11 Ensemble.
    s.add ({ { "name", "close Keys" }, { "do", "doubleclick" }, { "at", s.userRow (120, 4) }, { "until", "settled" } });
    // 4 Keys (closed), 5 Leads, 6 the long name, 7 Bright, 8 Organ, 9 Strings, 10 Ensemble.
    s.add ({ { "name", "long name held over the open folder Pads" }, { "do", "press" }, { "from", s.userRow (120, 6) }, { "to", s.userRow (450, 2) }, { "until", dragHeld }, { "grab", hover.getFullPathName() } });
    s.add ({ { "name", "long name released on Pads" }, { "do", "release" }, { "until", writtenAndFocused }, { "file", mine }, { "copy", s.snapshot ("drop-open-folder") } });
    // 0 My Presets, 1 Solo, 2 Pads, 3 Warm, 4 the long name, 5 Keys (closed),
    // 6 Leads, 7 Bright, 8 Organ, 9 Strings, 10 Ensemble.
    s.add ({ { "name", "Bright onto the open bank My Presets" }, { "do", "drag" }, { "from", s.userRow (120, 7) }, { "to", s.userRow (450, 0) }, { "until", writtenAndFocused }, { "file", mine }, { "copy", s.snapshot ("drop-open-bank") } });
    // 0 My Presets, 1 Solo, 2 Bright, 3 Pads, 4 Warm, 5 the long name,
    // 6 Keys (closed), 7 Leads, 8 Organ, 9 Strings, 10 Ensemble.
    s.add ({ { "name", "Organ onto the closed folder Keys" }, { "do", "drag" }, { "from", s.userRow (120, 8) }, { "to", s.userRow (450, 6) }, { "until", writtenAndFocused }, { "file", mine }, { "copy", s.snapshot ("drop-closed-folder") } });
    // ... 6 Keys (closed), 7 Leads, 8 Strings, 9 Ensemble.
    s.add ({ { "name", "folder Strings onto the open folder Pads" }, { "do", "drag" }, { "from", s.userRow (120, 8) }, { "to", s.userRow (450, 3) }, { "until", writtenAndFocused }, { "file", mine }, { "copy", s.snapshot ("drop-folder") } });
    // 0 My Presets, 1 Solo, 2 Bright, 3 Pads, 4 Warm, 5 the long name,
    // 6 Strings, 7 Ensemble, 8 Keys (closed), 9 Leads.
    s.add ({ { "name", "Solo onto the preset row Warm" }, { "do", "drag" }, { "from", s.userRow (120, 1) }, { "to", s.userRow (450, 4) }, { "until", writtenAndFocused }, { "file", mine }, { "copy", s.snapshot ("drop-preset-row") } });
    // 0 My Presets, 1 Bright, 2 Pads, ...: Bright onto the closed factory
    // bank's row, which refuses it.
    s.add ({ { "name", "Bright onto a factory row" }, { "do", "drag" }, { "from", s.userRow (120, 1) }, { "to", s.point (450, 0) }, { "until", refusedDone }, { "copy", s.snapshot ("drop-refused") } });

    if (s.missing().isNotEmpty())
        GTEST_SKIP() << s.missing();
    const auto run = s.run ("manager-drops");
    ASSERT_TRUE (HostProcess::succeeded (run)) << run.json["error"].toString() << "; done: " << juce::JSON::toString (run.json["steps"], true);

    // While held over the open folder, the outline is around the folder's row,
    // not around the bank that holds it. (Under Wine the grab taken while the
    // button is held shows no outline at all yet; the drops are checked there
    // all the same.)
    const auto shot = juce::ImageFileFormat::loadFrom (hover);
    ASSERT_TRUE (shot.isValid()) << hover.getFullPathName();
#if ! JUCE_WINDOWS
    EXPECT_GT (outlinePixelsOnRow (shot, s.userRowTop (2)), 150) << "see " << hover.getFullPathName();
#endif
    EXPECT_LT (outlinePixelsOnRow (shot, s.userRowTop (0)), 20) << "see " << hover.getFullPathName();

    struct Case
    {
        const char* snapshot;
        juce::StringArray mineHas, mineLacks, leadsHas, leadsLacks;
    };
    const Case cases[] = {
        { "drop-open-folder", { "Pads/" + longName, "Pads/Warm" }, { longName }, { "Bright" }, { longName } },
        { "drop-open-bank", { "Bright" }, { "Pads/Bright" }, {}, { "Bright" } },
        { "drop-closed-folder", { "Keys/Organ", "Keys/Soft" }, { "Organ" }, {}, { "Organ" } },
        { "drop-folder", { "Pads/Strings/Ensemble" }, { "Strings/Ensemble" }, {}, { "Strings/Ensemble" } },
        { "drop-preset-row", { "Pads/Solo" }, { "Solo" }, {}, {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.snapshot);
        const auto mineBank = ManagerSteps::mineAt (c.snapshot);
        const auto leadsBank = ManagerSteps::leadsAt (c.snapshot);
        ASSERT_TRUE (mineBank.read && leadsBank.read);
        for (const auto& name : c.mineHas)
            EXPECT_TRUE (mineBank.presets.contains (name)) << name << " in " << mineBank.presets.joinIntoString (", ");
        for (const auto& name : c.mineLacks)
            EXPECT_FALSE (mineBank.presets.contains (name)) << name << " in " << mineBank.presets.joinIntoString (", ");
        for (const auto& name : c.leadsHas)
            EXPECT_TRUE (leadsBank.presets.contains (name)) << name << " in " << leadsBank.presets.joinIntoString (", ");
        for (const auto& name : c.leadsLacks)
            EXPECT_FALSE (leadsBank.presets.contains (name)) << name << " in " << leadsBank.presets.joinIntoString (", ");
    }

    // The refused drop changed neither bank.
    const auto before = ManagerSteps::mineAt ("drop-preset-row");
    const auto after = ManagerSteps::mineAt ("drop-refused");
    EXPECT_EQ (after.presets.joinIntoString (" | "), before.presets.joinIntoString (" | "));
    EXPECT_TRUE (ManagerSteps::leadsAt ("drop-refused").presets.isEmpty());
}

// Keys typed after a drop and in and after the New Bank dialog reach the
// manager: the drag image and the dialog are windows of their own, and the
// keyboard focus comes back to the tree (or goes to the dialog's field).
TEST (HostEditorWindow, ManagerKeysWorkAfterADropAndInTheNewBankDialog)
{
    ManagerSteps s ({ { "Solo", "-10" }, { "Pads/Warm", "-20" } }, { { "Bright", "-12" } });
    const auto mine = s.mineFile().getFullPathName();
    const auto folder = s.userFolder().getFullPathName();
    // New Bank: the third of the six buttons in the bottom row.
    const juce::var newBank = juce::Array<juce::var> { 233, 564 };

    // User rows: 0 My Presets, 1 Solo, 2 Pads, 3 Warm, 4 Leads, 5 Bright.
    s.add ({ { "name", "Bright onto Pads" }, { "do", "drag" }, { "from", s.userRow (120, 5) }, { "to", s.userRow (450, 2) }, { "until", writtenAndFocused }, { "file", mine } });
    // 0 My Presets, 1 Solo, 2 Pads, 3 Warm, 4 Bright, 5 Leads.
    s.add ({ { "name", "click Warm after the drop" }, { "do", "click" }, { "at", s.userRow (120, 3) }, { "until", "settled" } });
    s.add ({ { "name", "F2 opens the rename" }, { "do", "key" }, { "keys", "F2" }, { "until", "settled" } });
    s.add ({ { "name", "type the new name" }, { "do", "type" }, { "text", "Cold" }, { "until", "settled" } });
    s.add ({ { "name", "Return renames" }, { "do", "key" }, { "keys", "Return" }, { "until", writtenAndFocused }, { "file", mine }, { "copy", s.snapshot ("keys-renamed") } });
    s.add ({ { "name", "New Bank opens its dialog" }, { "do", "click" }, { "at", newBank }, { "until", dialogShown }, { "title", "New Bank" } });
    s.add ({ { "name", "type a bank name" }, { "do", "type" }, { "text", "Typed Bank" }, { "until", "settled" } });
    s.add ({ { "name", "Return creates the bank" }, { "do", "key" }, { "keys", "Return" }, { "until", bankMadeAndFocused }, { "folder", folder } });
    s.add ({ { "name", "New Bank again" }, { "do", "click" }, { "at", newBank }, { "until", dialogShown }, { "title", "New Bank" } });
    s.add ({ { "name", "type, then Escape cancels" }, { "do", "type" }, { "text", "Not Made" }, { "until", "settled" } });
    s.add ({ { "name", "Escape closes the dialog" }, { "do", "key" }, { "keys", "Escape" }, { "until", dialogGone }, { "title", "New Bank" } });

    if (s.missing().isNotEmpty())
        GTEST_SKIP() << s.missing();
    const auto run = s.run ("manager-keys");
    ASSERT_TRUE (HostProcess::succeeded (run)) << run.json["error"].toString() << "; done: " << juce::JSON::toString (run.json["steps"], true);

    const auto renamed = ManagerSteps::mineAt ("keys-renamed");
    EXPECT_TRUE (renamed.presets.contains ("Pads/Cold")) << renamed.presets.joinIntoString (", ");
    EXPECT_FALSE (renamed.presets.contains ("Pads/Warm")) << renamed.presets.joinIntoString (", ");

    // The typed name made a bank; the cancelled dialog made none.
    juce::StringArray names;
    for (const auto& f : s.userFolder().findChildFiles (juce::File::findFiles, false, "*.qel"))
        if (const auto bank = readBankFile (f); bank.read)
            names.add (bank.displayName);
    names.sort (false);
    EXPECT_EQ (names.joinIntoString (" | "), "Leads | My Presets | Typed Bank");
}

// The item menu is a window of its own: after Duplicate from it, the Delete
// key reaches the tree (it asks about the duplicate), and so it does again
// after that question was cancelled with Escape.
TEST (HostEditorWindow, ManagerDeleteKeyWorksAfterDuplicateFromTheMenu)
{
    ManagerSteps s ({ { "Solo", "-10" }, { "Pads/Warm", "-20" } }, { { "Bright", "-12" } });
    const auto mine = s.mineFile().getFullPathName();

    // User rows: 0 My Presets, 1 Solo, 2 Pads, 3 Warm, 4 Leads, 5 Bright.
    // Held as a slow hand (or a busy machine) holds it: the release opens
    // the menu, which stays open and has chosen nothing. The manager behind
    // it has stopped changing.
    s.add ({ { "name", "right click Solo" }, { "do", "rightclick" }, { "at", s.userRow (120, 1) }, { "hold", 400 }, { "until", menuOpen } });
    // The menu of a preset opens at the pointer: Load, Rename, Duplicate, ...
    // in rows of 22 pixels.
    const juce::var duplicate = juce::Array<juce::var> { 170, s.userRowTop (1) + 10 + 55 };
    s.add ({ { "name", "Duplicate from the menu" }, { "do", "click" }, { "at", duplicate }, { "until", writtenAndFocused }, { "file", mine }, { "copy", s.snapshot ("keys-duplicated") } });
    s.add ({ { "name", "Delete asks" }, { "do", "key" }, { "keys", "Delete" }, { "until", dialogShown }, { "title", "Delete Preset" } });
    s.add ({ { "name", "Escape cancels the question" }, { "do", "key" }, { "keys", "Escape" }, { "until", dialogGone }, { "title", "Delete Preset" } });
    s.add ({ { "name", "Delete asks again after the question" }, { "do", "key" }, { "keys", "Delete" }, { "until", dialogShown }, { "title", "Delete Preset" } });
    s.add ({ { "name", "Escape cancels again" }, { "do", "key" }, { "keys", "Escape" }, { "until", dialogGone }, { "title", "Delete Preset" } });
    if (s.missing().isNotEmpty())
        GTEST_SKIP() << s.missing();
    const auto run = s.run ("manager-menu");
    ASSERT_TRUE (HostProcess::succeeded (run)) << run.json["error"].toString() << "; done: " << juce::JSON::toString (run.json["steps"], true);

    const auto duplicated = ManagerSteps::mineAt ("keys-duplicated");
    EXPECT_TRUE (duplicated.presets.contains ("Solo 2")) << duplicated.presets.joinIntoString (", ");
    // Both questions were cancelled: nothing was deleted.
    EXPECT_TRUE (readBankFile (s.mineFile()).presets.contains ("Solo 2"));
}
