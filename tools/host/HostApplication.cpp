// The console VST3 test host: a JUCE application (JUCE's windows need its
// message loop) that loads a .vst3 bundle by path and runs one command.
#include "tools/host/HostCommands.h"
#include "tools/host/ManagerCloseRun.h"
#include "tools/host/ManagerRun.h"
#include "tools/host/HostOptions.h"
#include "tools/host/ProgramCycle.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
juce::File reportFile;

void printJson (const juce::var& result)
{
    const auto text = juce::JSON::toString (result, false);
    std::cout << text << std::endl;
    if (reportFile != juce::File() && ! reportFile.replaceWithText (text + "\n"))
        std::cerr << "quillmar_host: cannot write " << reportFile.getFullPathName() << "\n";
}
} // namespace

class HostApplication final : public juce::JUCEApplication
{
public:
    const juce::String getApplicationName() override { return "quillmar_host"; }
    const juce::String getApplicationVersion() override { return "1.0.0"; }
    bool moreThanOneInstanceAllowed() override { return true; }

    void initialise (const juce::String&) override
    {
        HostOptions options;
        juce::String error;

        const auto parsed = options.parse (getCommandLineParameterArray(), error);
        reportFile = options.report;

        if (! parsed)
        {
            std::cerr << "quillmar_host: " << error << "\n\n"
                      << HostOptions::getUsage();

            // A caller that reads JSON gets the reason there too.
            if (options.command != "play")
            {
                auto* object = new juce::DynamicObject();
                object->setProperty ("command", options.command);
                object->setProperty ("ok", false);
                object->setProperty ("error", error);
                printJson (juce::var (object));
            }

            return finish (2);
        }

        if (options.command == "help")
        {
            std::cout << HostOptions::getUsage();
            return finish (0);
        }

        if (options.command == "editor" || options.command == "manager" || options.command == "manager-close")
        {
            const auto start = options.command == "manager"         ? startManagerRun
                               : options.command == "manager-close" ? startManagerCloseRun
                                                                    : HostCommands::startEditor;
            editorRun = start (options, [this] (const juce::var& result, int code)
                               {
                                                       // The window and the instance stay until
                                                       // shutdown(). JUCE 7.0.5's Linux event
                                                       // loop collects the callbacks of all ready
                                                       // file descriptors before calling them, so
                                                       // an instance destroyed from one of them
                                                       // may still have its run loop's callback
                                                       // called in the same pass, after deletion.
                                                       printJson (result);
                                                       finish (code); });
            return;
        }

        if (options.command == "cycle-programs")
        {
            // The instance is gone before the result comes; the host then
            // quits at once.
            editorRun = startProgramCycle (options, [this] (const juce::var& result, int code)
                                           {
                                               printJson (result);
                                               finish (code); });
            return;
        }

        juce::var result;
        const auto code = HostCommands::run (options, result);

        if (! result.isVoid())
            printJson (result);

        finish (code);
    }

    void shutdown() override { editorRun.reset(); }

    // The editor's window and instance go in shutdown(), once the message loop
    // has stopped (see above).
    void systemRequestedQuit() override { quit(); }

    void anotherInstanceStarted (const juce::String&) override {}

private:
    void finish (int code)
    {
        setApplicationReturnValue (code);
        quit();
    }

    std::shared_ptr<void> editorRun;
};

START_JUCE_APPLICATION (HostApplication)
