// libFuzzer target for the container reader: every input is written to a file
// and read the way the editor and the preset store read containers. A crash,
// a sanitizer report, a leak or a JUCE assertion is a finding.
#include "AbortOnAssertion.h"
#include "container/ResourceFile.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <cstdlib>

namespace
{
// The public half of the throwaway key that fuzz/make_corpus.py signs with.
const char* const fuzzKey = "10001,83355c03348abea447c0e72e281674f5";

struct FuzzFile
{
    FuzzFile()
        : file (juce::File::getSpecialLocation (juce::File::tempDirectory)
                    .getChildFile ("quillmar-fuzz-" + juce::String (juce::Time::currentTimeMillis()) + "-" + juce::String (juce::Random::getSystemRandom().nextInt()) + ".qel"))
    {
        juce::Logger::setCurrentLogger (&logger);
    }

    ~FuzzFile()
    {
        file.deleteFile();
        juce::Logger::setCurrentLogger (nullptr);
    }

    AbortOnAssertionLogger logger;
    juce::File file;
};

FuzzFile& fuzzFile()
{
    static FuzzFile f;
    return f;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    const auto& file = fuzzFile().file;
    {
        file.deleteFile();
        juce::FileOutputStream out (file);
        if (! out.openedOk() || (size > 0 && ! out.write (data, size)))
            std::abort(); // the scratch folder is broken, not the input
    }

    ResourceFile container;
    juce::String error;
    if (! container.open (file, error))
        return 0;

    for (const auto& entry : container.entries)
    {
        // Callers look entries up by text; a name that is not UTF-8 cannot be asked for.
        const auto length = (int) entry.getNameLength();
        if (! juce::CharPointer_UTF8::isValidString (entry.name, length))
            continue;

        const auto name = juce::String::fromUTF8 (entry.name, length);
        juce::ignoreUnused (container.readEntry (name, {}));
        juce::ignoreUnused (container.readEntry (name, fuzzKey));
        juce::ignoreUnused (container.loadImage (name));
    }

    juce::ignoreUnused (container.verifySignature (fuzzKey, error, true));
    juce::ignoreUnused (container.verifySignature ({}, error, false));
    juce::ignoreUnused (container.verifySignature ("not a key", error, true));
    return 0;
}
