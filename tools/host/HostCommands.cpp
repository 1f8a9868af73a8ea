// The test host's synchronous commands by name; each lives in the source file
// of its group (see CommandSupport.h).
#include "tools/host/HostCommands.h"

#include "tools/host/CommandSupport.h"

namespace HostCommands
{
int run (const HostOptions& options, juce::var& result)
{
    using Command = int (*) (const HostOptions&, juce::var&);
    static const std::pair<const char*, Command> commands[] {
        { "identity", runIdentity },
        { "parameters", runParameters },
        { "layouts", runLayouts },
        { "render", runRender },
        { "state", runState },
        { "programs", runPrograms },
        { "play", runPlay },
    };

    for (const auto& [name, command] : commands)
        if (options.command == name)
            return command (options, result);

    return fail (result, options.command, "The command \"" + options.command + "\" does not run here");
}
} // namespace HostCommands
