#pragma once

#include <juce_core/juce_core.h>

#include <vector>

// The test host's command line, parsed once at start-up:
//
//   quillmar_host [play] --plugin <bundle> [--input in.wav] [--output out.wav] [render options]
//   quillmar_host identity   --plugin <bundle>
//   quillmar_host parameters --plugin <bundle> [--values 0,0.5,1]
//   quillmar_host layouts    --plugin <bundle>
//   quillmar_host render     --plugin <bundle> [render options] [--input in.wav] [--output out.wav]
//   quillmar_host state      --plugin <bundle> [--program n] [--set Name=text]... [--set-normalised Name=v]...
//   quillmar_host programs   --plugin <bundle> [--program n [--program-from message|thread]]
//   quillmar_host cycle-programs --plugin <bundle>
//   quillmar_host editor     --plugin <bundle> [--seconds s] [--screenshot out.png]
//                            [--program n] [--click x,y --screenshot-after after.png]
//                            [--await-picture p.png --await-at x,y]
//
// Render options: --signal burst|sine|silence, --level <dBFS>, --quiet-level <dBFS>,
// --frequency <Hz>, --seconds <s>, --sample-rate <Hz>, --block-size <n>,
// --layout stereo|mono|mono-stereo, --set Name=text, --set-normalised Name=v,
// --settle-ms <ms> (the final stretch over which the settled gain is measured).
//
// The editor command's --program selects a program before the editor opens;
// --click sends a real mouse click (through the X server) to the editor
// point x,y after the first screenshot, then waits for the plug-in's
// parameters to change and grabs the window again once it has settled.
//
// --await-picture p.png --await-at x,y (with --screenshot, instead of --click)
// grabs the window into the screenshot until the editor shows p.png with its
// top-left corner at x,y, or a minute has passed; "awaited" tells which.
//
// The manager command clicks the editor point --click (the button that opens
// the preset manager), then drives the manager window: --manager-load x,y is
// double-clicked, --manager-field x,y clicked and --manager-type typed into
// it, --manager-save x,y clicked; --manager-screenshot and
// --manager-screenshot-after grab the window before and after;
// --manager-wait-file names a file the save rewrites, which the host waits for.
//
// The manager-close command opens the manager the same way, sends the
// --manager-click points in order, waits for a window titled --box-title,
// then closes the editor while the host keeps running and reports which of
// the box and the manager window are still on screen.
//
// "play" (the default) prints a report for people; every other command prints
// one JSON object on stdout, with "ok" false and an "error" text on failure.
struct HostOptions final
{
    juce::String command = "play";
    juce::File plugin;
    juce::File input;
    juce::File output;
    juce::File screenshot;
    juce::File screenshotAfter;
    // Where the JSON object goes as well as stdout: a caller under Wine may
    // lose the end of a pipe (see HostProcess).
    juce::File report;
    int clickX = 0, clickY = 0; // editor pixels
    bool clickGiven = false;
    // The manager command (see ManagerRun.h); points in the manager window's pixels.
    juce::File managerScreenshot;
    juce::File managerScreenshotAfter;
    struct WindowPoint
    {
        int x = 0, y = 0;
    };
    WindowPoint managerLoad, managerField, managerSave;
    juce::String managerText;
    juce::File managerWaitFile; // after the save click, wait for this file to be rewritten
    // The editor command's wait for a picture: the image, and where its
    // top-left corner lies in the editor.
    juce::File awaitPicture;
    int awaitX = 0, awaitY = 0;
    // The manager-close command (see ManagerCloseRun.h): clicks in the manager
    // window, in order, and the title of the box the last one opens.
    std::vector<WindowPoint> managerClicks;
    juce::String boxTitle;

    // In place of the load, type and save: the steps of this JSON file (see
    // ManagerRun.h), one after the other, each waiting for its condition.
    juce::File managerSteps;
    juce::String signal = "burst";
    juce::String layout = "stereo";
    float levelDb = -6.0f;
    float quietLevelDb = -36.0f;
    double frequency = 1000.0;
    double seconds = 4.0;
    bool secondsGiven = false;
    double sampleRate = 48000.0;
    int blockSize = 512;
    double settleMs = 250.0;
    int program = -1; // the host program to select, -1 for none
    bool programFromThread = false;
    juce::StringArray settings;
    juce::StringArray normalisedSettings;
    juce::Array<float> probeValues { 0.0f, 0.25f, 0.5f, 0.75f, 1.0f };

    // Parses the arguments (without the program name). Returns false with a
    // message for an unknown command or option, a missing or malformed value.
    [[nodiscard]] bool parse (const juce::StringArray& arguments, juce::String& error);

    [[nodiscard]] static juce::String getUsage();
};
