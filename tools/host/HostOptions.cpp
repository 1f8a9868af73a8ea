/*
 * Turns the words of the command line into the fields of a HostOptions, and holds the usage text.
 * The arguments are walked once from left to right: an optional leading command, then pairs of an
 * option and its value, each pair checked and stored before the next is read. Rules that span
 * several options are tested after the walk, so they hold in whatever order the options came. The
 * first problem ends the parse with false and a message in error, and fields stored before it keep
 * their new values.
 */
#include "tools/host/HostOptions.h"

namespace
{
// Looks at characters only: at least one digit, and nothing outside digits, point, signs and the
// exponent letters. "-30" and "1e3" pass, while "-", "abc" and "12 Hz" do not. The test has to
// come before getDoubleValue, which reads text without a number as 0 and so cannot report it.
bool isNumber (const juce::String& text)
{
    return text.isNotEmpty() && text.containsOnly ("0123456789.eE+-") && text.containsAnyOf ("0123456789");
}

// A path from the command line, relative to the working folder. Forward slashes
// are accepted everywhere; on Windows a path rooted with a slash ("/work/x",
// as a POSIX caller driving this host through Wine writes it) is taken on the
// working folder's drive.
juce::File resolvePath (const juce::String& text)
{
    const auto separator = juce::File::getSeparatorChar();
    auto path = text.replaceCharacter ('/', separator);
    const auto workingFolder = juce::File::getCurrentWorkingDirectory();

    // Two leading backslashes mean a network path with its own root, so only a single one gets a
    // drive. With D:\tmp as the working folder, "/work/x" is "\work\x" by now and becomes
    // "D:\work\x".
    if (separator == '\\' && path.startsWithChar ('\\') && ! path.startsWith ("\\\\"))
        path = workingFolder.getFullPathName().substring (0, 2) + path;

    // getChildFile returns an absolute path as it stands and resolves a relative one, so both
    // kinds can take this way.
    return workingFolder.getChildFile (path);
}

// "help" is not in this list, because parse sets that command itself when it meets --help. The
// list is built on the first call and shared from then on.
const juce::StringArray& getCommands()
{
    static const juce::StringArray commands { "play", "identity", "parameters", "layouts", "render", "state", "programs", "cycle-programs", "editor", "manager", "manager-close" };
    return commands;
}
} // namespace

// Expects a freshly constructed object: nothing is reset first, so a second call would keep old
// fields and append to the settings and the manager clicks.
bool HostOptions::parse (const juce::StringArray& arguments, juce::String& error)
{
    int i = 0;

    // The command can only be the first word. When the line starts with an option, i stays at 0
    // and the default "play" remains in force.
    if (i < arguments.size() && ! arguments[i].startsWith ("--"))
    {
        command = arguments[i++];

        if (! getCommands().contains (command))
        {
            error = "Unknown command \"" + command + "\"";
            return false;
        }
    }

    for (; i < arguments.size(); ++i)
    {
        const auto option = arguments[i];

        // Tested before the lookup and the value check, since it takes no value. Returning here
        // also passes over the rules at the end, so "--help" alone succeeds without --plugin. A
        // mistake in an earlier argument is still reported first.
        if (option == "--help")
        {
            command = "help";
            return true;
        }

        // A new option needs an entry here as well as a branch below. Checking the name first
        // means that an unknown option in last place is reported as unknown, not as lacking a
        // value.
        static const juce::StringArray known { "--plugin", "--input", "--output", "--screenshot",
                                               "--signal", "--layout", "--level", "--quiet-level",
                                               "--frequency", "--seconds", "--sample-rate", "--block-size",
                                               "--settle-ms", "--set", "--set-normalised", "--values",
                                               "--program", "--program-from", "--click", "--screenshot-after",
                                               "--manager-screenshot", "--manager-screenshot-after", "--manager-load",
                                               "--manager-field", "--manager-save", "--manager-type", "--manager-wait-file",
                                               "--manager-click", "--box-title", "--await-picture", "--await-at",
                                               "--manager-steps", "--report" };

        if (! known.contains (option))
        {
            error = "Unknown option \"" + option + "\"";
            return false;
        }

        // The following word is taken as the value whatever it looks like, which lets "--level
        // -30" work. This test also keeps the ++i below inside the array.
        if (i + 1 >= arguments.size())
        {
            error = "The option \"" + option + "\" needs a value";
            return false;
        }

        const auto value = arguments[++i];
        // Checks the value against inclusive bounds and stores it in the target's own type, be it
        // double, float or int. The bounds are tested before the cast, so the int options cannot
        // overflow. An int target drops the fraction: "--block-size 512.7" stores 512. On failure
        // the target is untouched and error is filled, so callers just return false.
        auto number = [&] (auto& target, double minimum, double maximum)
        {
            if (! isNumber (value) || value.getDoubleValue() < minimum || value.getDoubleValue() > maximum)
            {
                error = "The option \"" + option + "\" needs a number from " + juce::String (minimum) + " to " + juce::String (maximum) + ", not \"" + value + "\"";
                return false;
            }

            target = static_cast<std::remove_reference_t<decltype (target)>> (value.getDoubleValue());
            return true;
        };

        auto file = [&]
        { return resolvePath (value); };

        if (option == "--plugin")
            plugin = file();
        else if (option == "--input")
            input = file();
        else if (option == "--output")
            output = file();
        else if (option == "--screenshot")
            screenshot = file();
        else if (option == "--screenshot-after")
            screenshotAfter = file();
        else if (option == "--report")
            report = file();
        else if (option == "--manager-screenshot")
            managerScreenshot = file();
        else if (option == "--manager-screenshot-after")
            managerScreenshotAfter = file();
        else if (option == "--manager-type")
            managerText = value;
        else if (option == "--manager-wait-file")
            managerWaitFile = file();
        else if (option == "--await-picture")
            awaitPicture = file();
        else if (option == "--await-at")
        {
            const auto parts = juce::StringArray::fromTokens (value, ",", "");

            // containsOnly also holds for an empty string, so the isEmpty tests are what refuse
            // "12,". Allowing digits alone rules out signs and fractions: "120, 45" gives 120 and
            // 45, while "-1,45" and "1.5,2" are refused.
            if (parts.size() != 2 || ! parts[0].trim().containsOnly ("0123456789") || ! parts[1].trim().containsOnly ("0123456789") || parts[0].trim().isEmpty() || parts[1].trim().isEmpty())
            {
                error = "The option \"--await-at\" needs a point x,y in editor pixels, not \"" + value + "\"";
                return false;
            }

            awaitX = parts[0].trim().getIntValue();
            awaitY = parts[1].trim().getIntValue();
        }
        else if (option == "--manager-steps")
            managerSteps = file();
        else if (option == "--box-title")
            boxTitle = value;
        else if (option == "--manager-load" || option == "--manager-field" || option == "--manager-save" || option == "--manager-click")
        {
            const auto parts = juce::StringArray::fromTokens (value, ",", "");

            if (parts.size() != 2 || ! parts[0].trim().containsOnly ("0123456789") || ! parts[1].trim().containsOnly ("0123456789") || parts[0].trim().isEmpty() || parts[1].trim().isEmpty())
            {
                error = "The option \"" + option + "\" needs a point x,y in window pixels, not \"" + value + "\"";
                return false;
            }

            const WindowPoint point { parts[0].trim().getIntValue(), parts[1].trim().getIntValue() };
            // Each --manager-click is appended, so repeats build a sequence in command-line order.
            // The other three hold one point each, and a repeat replaces it. The nested
            // conditional picks the member itself, not a copy, so "--manager-field 10,20" writes
            // 10 and 20 into managerField.
            if (option == "--manager-click")
                managerClicks.push_back (point);
            else
                (option == "--manager-load" ? managerLoad : option == "--manager-field" ? managerField
                                                                                        : managerSave) = point;
        }
        else if (option == "--click")
        {
            const auto parts = juce::StringArray::fromTokens (value, ",", "");

            if (parts.size() != 2 || ! parts[0].trim().containsOnly ("0123456789") || ! parts[1].trim().containsOnly ("0123456789") || parts[0].trim().isEmpty() || parts[1].trim().isEmpty())
            {
                error = "The option \"--click\" needs a point x,y in editor pixels, not \"" + value + "\"";
                return false;
            }

            clickX = parts[0].trim().getIntValue();
            clickY = parts[1].trim().getIntValue();
            // The point 0,0 is valid and also the default, so only this flag can tell whether a
            // click was asked for.
            clickGiven = true;
        }
        else if (option == "--signal")
        {
            // The comparison is case-sensitive: "Sine" is refused.
            if (! juce::StringArray { "burst", "sine", "silence" }.contains (value))
            {
                error = "Unknown signal \"" + value + "\" (burst, sine or silence)";
                return false;
            }
            signal = value;
        }
        else if (option == "--layout")
        {
            if (! juce::StringArray { "stereo", "mono", "mono-stereo" }.contains (value))
            {
                error = "Unknown layout \"" + value + "\" (stereo, mono or mono-stereo)";
                return false;
            }
            layout = value;
        }
        else if (option == "--level")
        {
            if (! number (levelDb, -200.0, 24.0))
                return false;
        }
        else if (option == "--quiet-level")
        {
            if (! number (quietLevelDb, -200.0, 24.0))
                return false;
        }
        else if (option == "--frequency")
        {
            if (! number (frequency, 1.0, 100000.0))
                return false;
        }
        else if (option == "--seconds")
        {
            if (! number (seconds, 0.0, 600.0))
                return false;
            // Lets a command tell a typed "--seconds 4" from the default of 4.
            secondsGiven = true;
        }
        else if (option == "--sample-rate")
        {
            if (! number (sampleRate, 8000.0, 768000.0))
                return false;
        }
        else if (option == "--block-size")
        {
            if (! number (blockSize, 1.0, 65536.0))
                return false;
        }
        else if (option == "--settle-ms")
        {
            if (! number (settleMs, 1.0, 600000.0))
                return false;
        }
        else if (option == "--program")
        {
            // Starts at 0, so the -1 that stands for "no program" cannot be typed.
            if (! number (program, 0.0, 1.0e6))
                return false;
        }
        else if (option == "--program-from")
        {
            if (value != "message" && value != "thread")
            {
                error = "The option \"--program-from\" needs message or thread, not \"" + value + "\"";
                return false;
            }
            programFromThread = value == "thread";
        }
        else if (option == "--set")
            settings.add (value);
        else if (option == "--set-normalised")
            normalisedSettings.add (value);
        else if (option == "--values")
        {
            // The list given replaces the default probe values, and a repeated --values replaces
            // the one before it.
            probeValues.clear();

            for (const auto& item : juce::StringArray::fromTokens (value, ",", ""))
            {
                const auto v = item.trim();

                // A trailing comma, as in "0,0.5,", yields an empty last item, which isNumber
                // refuses. An empty value has no items at all and leaves the list empty.
                if (! isNumber (v) || v.getDoubleValue() < 0.0 || v.getDoubleValue() > 1.0)
                {
                    error = "The option \"--values\" needs normalised values from 0 to 1, not \"" + v + "\"";
                    return false;
                }

                probeValues.add ((float) v.getDoubleValue());
            }
        }
        else
        {
            // Reached only by an option that is listed in known but has no branch above, so that
            // it is refused and not silently ignored.
            error = "Unknown option \"" + option + "\"";
            return false;
        }
    }

    // A default-constructed File stands for "not given" in this check and the ones below.
    if (command == "manager" && (! clickGiven || managerScreenshot == juce::File() || managerScreenshotAfter == juce::File()))
    {
        error = "The manager command needs --click, --manager-screenshot and --manager-screenshot-after";
        return false;
    }

    // --await-at is not demanded here: without it the point stays at 0,0, the editor's top-left
    // corner.
    if (awaitPicture != juce::File() && (command != "editor" || screenshot == juce::File() || clickGiven))
    {
        error = "The option \"--await-picture\" belongs to the editor command, with --screenshot and without --click";
        return false;
    }

    // The manager-close run reads the first manager click without testing the size of the list, so
    // an empty list has to be stopped here.
    if (command == "manager-close" && (! clickGiven || managerClicks.empty() || boxTitle.isEmpty()))
    {
        error = "The manager-close command needs --click, --manager-click and --box-title";
        return false;
    }

    // The two manager commands are exempt because their --click opens the manager window. For the
    // others a click makes sense only with a grab from before and one from after it.
    if (command != "manager" && command != "manager-close" && clickGiven && (screenshot == juce::File() || screenshotAfter == juce::File()))
    {
        error = "The option \"--click\" needs --screenshot and --screenshot-after";
        return false;
    }

    // Applies to every command but help, which has already returned. It comes last, so a more
    // specific complaint about the options is reported first.
    if (plugin == juce::File())
    {
        error = "No plug-in given: pass --plugin <path to the .vst3 bundle>";
        return false;
    }

    return true;
}

// Plain text that nothing ties to getCommands or to the known list in parse: a new command or
// option has to be added here by hand.
juce::String HostOptions::getUsage()
{
    return "Usage:\n"
           "  quillmar_host [play] --plugin <bundle.vst3> [--input in.wav] [--output out.wav] [render options]\n"
           "  quillmar_host identity   --plugin <bundle.vst3>\n"
           "  quillmar_host parameters --plugin <bundle.vst3> [--values 0,0.5,1]\n"
           "  quillmar_host layouts    --plugin <bundle.vst3>\n"
           "  quillmar_host render     --plugin <bundle.vst3> [render options] [--input in.wav] [--output out.wav]\n"
           "  quillmar_host state      --plugin <bundle.vst3> [--program n] [--set Name=text]... [--set-normalised Name=v]...\n"
           "  quillmar_host programs   --plugin <bundle.vst3> [--program n [--program-from message|thread]]\n"
           "  quillmar_host cycle-programs --plugin <bundle.vst3>\n"
           "  quillmar_host editor     --plugin <bundle.vst3> [--seconds s] [--screenshot out.png]\n"
           "                           [--program n] [--click x,y --screenshot-after after.png]\n"
           "                           [--await-picture p.png --await-at x,y]\n"
           "  quillmar_host manager    --plugin <bundle.vst3> --click x,y [--screenshot editor.png]\n"
           "                           --manager-screenshot m.png --manager-screenshot-after m2.png\n"
           "                           [--manager-load x,y] [--manager-field x,y --manager-type text] [--manager-save x,y]\n"
           "                           [--manager-wait-file bank.qel] [--manager-steps steps.json]\n"
           "  quillmar_host manager-close --plugin <bundle.vst3> --click x,y --manager-click x,y [--manager-click x,y]...\n"
           "                           --box-title title\n"
           "Render options:\n"
           "  --signal burst|sine|silence   built-in signal (default burst: quiet and loud 1 kHz sine)\n"
           "  --level dBFS  --quiet-level dBFS  --frequency Hz  --seconds s\n"
           "  --sample-rate Hz  --block-size n  --layout stereo|mono|mono-stereo\n"
           "  --set Name=text               set a parameter from text the plug-in parses (e.g. \"Threshold=-30\")\n"
           "  --set-normalised Name=v       set a parameter to a normalised value (0 to 1); #<index> names by index\n"
           "  --program n                   select host program n (state: in the first instance, before the settings)\n"
           "  --program-from message|thread the thread the program change is asked for on (default message)\n"
           "  --settle-ms ms                stretch at the end over which the settled gain is measured\n"
           "All commands but play print one JSON object on stdout (and, with --report file, into that file too).\n";
}
