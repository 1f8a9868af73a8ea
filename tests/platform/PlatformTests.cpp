/*
 * Checks the platform layer's module lookup, folder lookups and file replacement against the real
 * file system. The module lookup is called once from the test binary itself and once through a
 * probe library loaded at run time, because the answer depends on which binary holds the calling
 * code. Outside Windows, the folder tests point HOME and XDG_DATA_HOME at scratch paths through a
 * scoped guard. The environment is shared by the whole process, so these tests rely on running one
 * after another within it. The replacement tests compare the files on disk before and after the
 * call.
 */
#include <gtest/gtest.h>

#include "platform/Platform.h"
#include "support/ScratchFolder.h"

#include <cstdlib>
#include <optional>

namespace
{
juce::File runningExecutable()
{
    return juce::File::getSpecialLocation (juce::File::currentExecutableFile);
}

// Returns the file it was given, so a test can create and name it in one expression. A failed
// write is reported with EXPECT because ASSERT can only be used in functions that return void; the
// test goes on after it.
juce::File writtenFile (const juce::File& file, const juce::String& content)
{
    EXPECT_TRUE (file.replaceWithText (content)) << file.getFullPathName();
    return file;
}

// A default-constructed File has an empty path and stands for "not found", so it is ruled out
// before the path is looked at.
bool isAbsoluteFile (const juce::File& file)
{
    return file != juce::File() && juce::File::isAbsolutePath (file.getFullPathName());
}
} // namespace

//==============================================================================
TEST (PlatformModuleFile, NamesTheRunningExecutableWhenLinkedIntoIt)
{
    // The test binary links the product library, so the code lives in the
    // executable itself.
    const auto module = qel::platform::getModuleFile();
    ASSERT_TRUE (isAbsoluteFile (module)) << module.getFullPathName();
    EXPECT_TRUE (module.existsAsFile()) << module.getFullPathName();
    EXPECT_EQ (module, runningExecutable()) << module.getFullPathName();
}

TEST (PlatformModuleFile, NamesTheLoadedModuleFromInsideABundleNotTheHostExecutable)
{
    // The probe's path is relative to the folder of the test executable, so the test does not
    // depend on the working directory.
    const auto probe = runningExecutable().getParentDirectory().getChildFile (QUILLMAR_PROBE_RELATIVE_PATH);
    ASSERT_TRUE (probe.existsAsFile()) << probe.getFullPathName();

    // Has to outlive the call below: its destructor unloads the module, and the function pointer
    // would then dangle.
    juce::DynamicLibrary library;
    ASSERT_TRUE (library.open (probe.getFullPathName())) << probe.getFullPathName();
    using ProbeFunction = int (*) (char*, int);
    // The plain name is found because the probe exports it as extern "C". The cast is unchecked,
    // so ProbeFunction must be kept in step with the probe's signature by hand.
    const auto probeModuleFile = reinterpret_cast<ProbeFunction> (library.getFunction ("quillmarProbeModuleFile"));
    ASSERT_NE (probeModuleFile, nullptr);

    char buffer[4096] = {};
    const auto length = probeModuleFile (buffer, static_cast<int> (sizeof (buffer)));
    // The probe answers -1 for an unknown path or one that does not fit, and then leaves the
    // buffer untouched.
    ASSERT_GT (length, 0);
    // The bytes are wrapped as UTF-8 explicitly, since juce::String's plain char constructor is
    // meant for ASCII and would garble other characters in the path.
    const juce::File seenFromInside { juce::String (juce::CharPointer_UTF8 (buffer)) };

    EXPECT_TRUE (isAbsoluteFile (seenFromInside)) << buffer;
    EXPECT_EQ (seenFromInside, probe) << buffer;
    EXPECT_NE (seenFromInside, runningExecutable()) << buffer;
    // The layout the resource and preset lookups rely on: <bundle>/Contents/<arch>/<module>.
    EXPECT_EQ (seenFromInside.getParentDirectory().getParentDirectory().getFileName(), juce::String ("Contents"));
    // isAChildOf accepts any depth, so this holds although the module lies several folders below
    // the bundle.
    EXPECT_TRUE (seenFromInside.isAChildOf (runningExecutable().getParentDirectory().getChildFile ("QuillmarProbe.vst3")));
}

//==============================================================================
TEST (PlatformFolders, AreAbsoluteAndDistinct)
{
    const auto appData = qel::platform::getLocalAppDataFolder();
    const auto documents = qel::platform::getDocumentsFolder();
    EXPECT_TRUE (isAbsoluteFile (appData)) << appData.getFullPathName();
    EXPECT_TRUE (isAbsoluteFile (documents)) << documents.getFullPathName();
    EXPECT_NE (appData, documents);
}

TEST (PlatformFolders, LookingThemUpCreatesNothing)
{
    for (const auto& [name, lookup] : { std::pair { "local application data", &qel::platform::getLocalAppDataFolder },
                                        std::pair { "documents", &qel::platform::getDocumentsFolder } })
    {
        SCOPED_TRACE (name);
        const auto folder = lookup();
        const auto existedBefore = folder.exists();
        EXPECT_EQ (lookup(), folder);
        EXPECT_EQ (folder.exists(), existedBefore) << folder.getFullPathName();
    }
}

#if JUCE_WINDOWS
TEST (PlatformFolders, LocalAppDataIsTheShellsLocalFolderNotTheRoamingOne)
{
    // Windows (and Wine) also publish the two folders in the environment; the
    // roaming one is the usual mix-up.
    const auto local = juce::SystemStats::getEnvironmentVariable ("LOCALAPPDATA", {});
    const auto roaming = juce::SystemStats::getEnvironmentVariable ("APPDATA", {});
    if (local.isEmpty() || roaming.isEmpty())
        GTEST_SKIP() << "LOCALAPPDATA or APPDATA is not set in this environment";

    // JUCE compares paths without regard to case on Windows, so a different spelling in the
    // variable still matches.
    EXPECT_EQ (qel::platform::getLocalAppDataFolder(), juce::File (local));
    EXPECT_NE (qel::platform::getLocalAppDataFolder(), juce::File (roaming));
}
#else
// Sets an environment variable (or removes it when value is empty) for one
// scope and puts the previous value back afterwards.
class ScopedEnvironmentVariable
{
public:
    ScopedEnvironmentVariable (const char* nameToSet, std::optional<std::string> value)
        : name (nameToSet)
    {
        // Copied into a string before set() runs, because setenv and unsetenv may invalidate the
        // pointer getenv returned.
        if (const auto* old = std::getenv (name))
            previous = old;
        set (value);
    }

    ~ScopedEnvironmentVariable() { set (previous); }

    // A copy would restore the variable a second time when it is destroyed, so copying is ruled
    // out.
    ScopedEnvironmentVariable (const ScopedEnvironmentVariable&) = delete;
    ScopedEnvironmentVariable& operator= (const ScopedEnvironmentVariable&) = delete;

private:
    // An empty optional removes the variable, while an empty string sets it to nothing. The cases
    // "no XDG_DATA_HOME" and "empty XDG_DATA_HOME" need that difference.
    void set (const std::optional<std::string>& value)
    {
        if (value.has_value())
            ::setenv (name, value->c_str(), 1);
        else
            ::unsetenv (name);
    }

    // Only the pointer is kept and the destructor uses it again, so the name must outlive the
    // guard, as a string literal does.
    const char* name;
    // Stays empty when the variable was not set before, which makes the destructor remove it
    // again.
    std::optional<std::string> previous;
};

TEST (PlatformFolders, LocalAppDataFollowsXdgDataHomeOnlyWhenAbsolute)
{
    ScratchFolder temp;
    const auto home = temp.file ("home");
    const auto xdg = temp.file ("xdg-data");
    // The expected folder without a usable XDG_DATA_HOME: .local/share below the redirected HOME.
    const auto fallback = home.getChildFile (".local").getChildFile ("share");

    struct Case
    {
        const char* what;
        std::optional<std::string> xdgDataHome;
        juce::File expected;
    };
    const Case cases[] = {
        { "absolute XDG_DATA_HOME", xdg.getFullPathName().toStdString(), xdg },
        { "relative XDG_DATA_HOME", std::string ("relative/data"), fallback },
        { "empty XDG_DATA_HOME", std::string(), fallback },
        { "no XDG_DATA_HOME", std::nullopt, fallback },
    };

    const ScopedEnvironmentVariable homeVariable ("HOME", home.getFullPathName().toStdString());
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Ends with each pass, so every case starts from the process's own XDG_DATA_HOME, while
        // HOME stays redirected for the whole loop.
        const ScopedEnvironmentVariable xdgVariable ("XDG_DATA_HOME", c.xdgDataHome);
        EXPECT_EQ (qel::platform::getLocalAppDataFolder(), c.expected);
    }

    // Neither the chosen folder nor its parents were made.
    EXPECT_FALSE (home.exists());
    EXPECT_FALSE (xdg.exists());
}

TEST (PlatformFolders, DocumentsLieInAHomeThatIsNotCreated)
{
    ScratchFolder temp;
    const auto home = temp.file ("home");
    const ScopedEnvironmentVariable homeVariable ("HOME", home.getFullPathName().toStdString());

    const auto documents = qel::platform::getDocumentsFolder();
    EXPECT_TRUE (isAbsoluteFile (documents)) << documents.getFullPathName();
    EXPECT_TRUE (documents.isAChildOf (home)) << documents.getFullPathName();
    EXPECT_FALSE (home.exists());
}
#endif

//==============================================================================
TEST (PlatformReplaceFile, ReplacesAnExistingTargetAndConsumesTheSource)
{
    ScratchFolder temp;
    const auto source = writtenFile (temp.file ("bank.qel.tmp"), "new content");
    // Longer than the new text on purpose: 36 characters against 11, so overwriting in place
    // without truncating would leave a tail that the content check notices.
    const auto target = writtenFile (temp.file ("bank.qel"), "old content, longer than the new one");

    ASSERT_TRUE (qel::platform::replaceFileAtomically (source, target));
    EXPECT_EQ (target.loadFileAsString(), juce::String ("new content"));
    EXPECT_FALSE (source.exists());
    // Only the target may remain: a leftover temporary or backup file would raise the count.
    EXPECT_EQ (temp.get().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);
}

TEST (PlatformReplaceFile, CreatesAMissingTarget)
{
    ScratchFolder temp;
    const auto source = writtenFile (temp.file ("bank.qel.tmp"), "content");
    const auto target = temp.file ("bank.qel");

    ASSERT_TRUE (qel::platform::replaceFileAtomically (source, target));
    EXPECT_EQ (target.loadFileAsString(), juce::String ("content"));
    EXPECT_FALSE (source.exists());
}

TEST (PlatformReplaceFile, LeavesBothFilesAloneWhenTheSystemRefuses)
{
    struct Case
    {
        const char* what;
        bool sourceExists;
        // Makes the target in the given folder and returns it.
        juce::File (*makeTarget) (const juce::File& folder);
    };
    const Case cases[] = {
        { "source missing", false, [] (const juce::File& folder)
          { return writtenFile (folder.getChildFile ("target.qel"), "kept"); } },
        { "target is a folder with content",
          true,
          [] (const juce::File& folder)
          {
              const auto target = folder.getChildFile ("target.qel");
              EXPECT_TRUE (target.createDirectory().wasOk());
              writtenFile (target.getChildFile ("inside.txt"), "kept");
              return target;
          } },
        { "target folder missing", true, [] (const juce::File& folder)
          { return folder.getChildFile ("missing").getChildFile ("target.qel"); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // A new folder for each case keeps one case's target.qel out of the next.
        ScratchFolder temp;
        const auto source = temp.file ("source.qel.tmp");
        if (c.sourceExists)
            writtenFile (source, "source content");
        const auto target = c.makeTarget (temp.get());
        // Recorded before the call because the cases differ: a file in the first, a folder in the
        // second, neither in the third, where both checks below then demand that no target has
        // appeared.
        const auto targetWasFile = target.existsAsFile();
        const auto targetWasFolder = target.isDirectory();

        EXPECT_FALSE (qel::platform::replaceFileAtomically (source, target));

        // For the missing source this also demands that the failed call did not create one.
        EXPECT_EQ (source.existsAsFile(), c.sourceExists);
        if (c.sourceExists)
        {
            EXPECT_EQ (source.loadFileAsString(), juce::String ("source content"));
        }
        EXPECT_EQ (target.existsAsFile(), targetWasFile);
        EXPECT_EQ (target.isDirectory(), targetWasFolder);
        if (targetWasFile)
        {
            EXPECT_EQ (target.loadFileAsString(), juce::String ("kept"));
        }
        if (targetWasFolder)
        {
            EXPECT_EQ (target.getChildFile ("inside.txt").loadFileAsString(), juce::String ("kept"));
        }
        // Matters for the third case: the target's absent parent folder must not be made on the
        // way to failing.
        EXPECT_FALSE (temp.file ("missing").exists());
    }
}
