// The one entry point of the seed programs: "<program> <folder>" creates the
// folder (relative to the working folder) and fills it through writeSeeds.
// Exits 0 when every seed was written, 1 when one was not, 2 on bad usage.
#include "SeedMain.h"

#include <cstdio>

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf (stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }

    const juce::File folder (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    if (! folder.createDirectory())
        return 1;

    return writeSeeds (folder) ? 0 : 1;
}
