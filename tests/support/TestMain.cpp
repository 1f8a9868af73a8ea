// The one main of every test binary: a GUI initialiser for the whole run and a
// logger that turns any JUCE assertion into a test failure (JUCE only logs
// them, and only in the Debug build, which logs them through this logger).
#include <gtest/gtest.h>

#include <juce_events/juce_events.h>

#include <cstdlib>

namespace
{
class FailOnAssertionLogger final : public juce::Logger
{
public:
    void logMessage (const juce::String& message) override
    {
        if (message.startsWith ("JUCE Assertion failure"))
            ADD_FAILURE() << message;
        else
            std::cerr << message << std::endl;
    }
};
} // namespace

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
#if defined(QUILLMAR_TEST_FONT_DIR)
    // Only the fonts a freshly set-up machine has, for this process and every
    // host it starts, before the framework first scans for fonts: the default
    // typeface is then the same on every machine.
    setenv ("JUCE_FONT_PATH", QUILLMAR_TEST_FONT_DIR, 1);
    setenv ("FONTCONFIG_FILE", QUILLMAR_TEST_FONTCONFIG_FILE, 1);
#endif
#if ! JUCE_WINDOWS
    // The preset library keeps user banks in the local application-data
    // folder: every test binary, and every host it starts, gets one of its
    // own, so that no test reads or writes the user's presets. (Under Wine the
    // folder lies in the test prefix inside the build tree.)
    const auto dataHome = juce::File::getSpecialLocation (juce::File::tempDirectory)
                              .getChildFile ("quillmar-test-data-" + juce::Uuid().toString());
    setenv ("XDG_DATA_HOME", dataHome.getFullPathName().toRawUTF8(), 1);
#endif
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    FailOnAssertionLogger logger;
    juce::Logger::setCurrentLogger (&logger);
    const auto result = RUN_ALL_TESTS();
    juce::Logger::setCurrentLogger (nullptr);
#if ! JUCE_WINDOWS
    dataHome.deleteRecursively();
#endif
    return result;
}
