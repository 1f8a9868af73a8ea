// libFuzzer target for bank files: every input is a bank file in a factory
// folder and in a user folder, scanned the way the first plug-in instance
// scans the library; then every preset of every bank is read, and the user
// bank is written again. A crash, a sanitizer report, a leak, a timeout or a
// JUCE assertion is a finding.
#include "AbortOnAssertion.h"
#include "presets/BankSignatureKey.h"
#include "presets/SharedBanks.h"

#include <cstdint>
#include <cstdlib>

namespace
{
// The public half of the throwaway key that fuzz/make_corpus.py signs with.
const char* const fuzzKey = "10001,83355c03348abea447c0e72e281674f5";

struct FuzzFolders
{
    FuzzFolders() { juce::Logger::setCurrentLogger (&logger); }
    ~FuzzFolders()
    {
        root.deleteRecursively();
        juce::Logger::setCurrentLogger (nullptr);
    }

    AbortOnAssertionLogger logger;
    juce::File root = juce::File::getSpecialLocation (juce::File::tempDirectory)
                          .getChildFile ("quillmar-bank-fuzz-" + juce::Uuid().toString());
    juce::File factory = root.getChildFile ("factory");
    juce::File user = root.getChildFile ("user");
};

FuzzFolders& folders()
{
    static FuzzFolders f;
    return f;
}

void writeInput (const juce::File& file, const std::uint8_t* data, std::size_t size)
{
    file.getParentDirectory().createDirectory();
    file.deleteFile();
    juce::FileOutputStream out (file);
    if (! out.openedOk() || (size > 0 && ! out.write (data, size)))
        std::abort(); // the scratch folder is broken, not the input
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    auto& f = folders();
    f.user.deleteRecursively();
    writeInput (f.factory.getChildFile ("Fuzz.qel"), data, size);
    writeInput (f.user.getChildFile ("Fuzz.qel"), data, size);

    // The product's key and the corpus's: a signed seed verifies with one.
    for (const auto* key : { fuzzKey, QUILLMAR_BANK_SIGNATURE_KEY })
    {
        qel::SharedBanks store;
        store.initPresetLibrary (f.factory, f.user, key, "My Presets");

        for (int b = 0; b < store.banks.size(); ++b)
            for (int p = 0; p < juce::jmin (store.getPresetCount (b), 64); ++p)
                juce::ignoreUnused (store.getPresetParams (b, p));

        // Rewriting reads every preset again through the old entry names.
        juce::String error;
        for (auto* bank : store.banks)
            if (bank->writable && bank->presets.size() <= 64)
                juce::ignoreUnused (store.writeBank (*bank, error));
    }
    return 0;
}
