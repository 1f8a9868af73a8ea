// The factory bank: the file the bundle ships holds exactly what its readable
// definition says, and the bank tool signs it with a key pair given from
// outside and refuses definitions that would ship wrong presets.
#include "support/BankFixtures.h"
#include "support/ScratchFolder.h"

#include "presets/ApvtsPresetHost.h"
#include "presets/SharedBanks.h"

#include <juce_cryptography/juce_cryptography.h>

#include <map>
#include <set>

namespace
{
// The stored index of each choice item, as the parameters list them.
const std::map<juce::String, int> modeIndex { { "Precise", 0 }, { "Opto", 1 }, { "FET", 2 }, { "Vari-Mu", 3 } };
// The tests look names up with at(), so a definition that names an item outside these maps throws
// instead of being compared with some default index.
const std::map<juce::String, int> typeIndex { { "Peak", 0 }, { "Analytic", 1 }, { "RMS", 2 }, { "Loudness", 3 } };

juce::var readDefinition()
{
    // Text that does not parse gives a void var, whose "presets" is then no array; the caller
    // checks for that.
    return juce::JSON::parse (juce::File (QUILLMAR_FACTORY_DEFINITION).loadFileAsString());
}

// A store that scanned factory as its factory folder with key.
struct ScannedFactory
{
    // Declared before store, so it is destroyed after it and outlives the store that scanned it.
    ScratchFolder scratch;
    qel::SharedBanks store;

    ScannedFactory (const juce::File& bankFile, const juce::String& key)
    {
        // ASSERT_ macros cannot be used in a constructor, so a failure here is recorded and the
        // scan still runs; factoryBank() then finds nothing. The folder comes first because
        // copying a file does not create its parent.
        EXPECT_TRUE (scratch.file ("factory").createDirectory().wasOk());
        EXPECT_TRUE (bankFile.copyFileTo (scratch.file ("factory/Factory.qel")));
        store.initPresetLibrary (scratch.file ("factory"), scratch.file ("user"), key, "My Presets");
    }

    // Null when the scan did not list the bank. The store owns the result, so it is valid no
    // longer than this object.
    [[nodiscard]] const qel::Bank* factoryBank() const
    {
        // Found by name because the factory bank need not be the only one: a scan of an empty user
        // folder adds a new "My Presets" bank.
        for (const auto* bank : store.banks)
            if (bank->displayName == "Factory")
                return bank;
        return nullptr;
    }
};

// Runs the bank tool; its exit code, -1 when it did not finish.
int runTool (const juce::StringArray& arguments)
{
    juce::ChildProcess tool;
    juce::StringArray command { QUILLMAR_FACTORY_BANK_TOOL };
    command.addArray (arguments);
    if (! tool.start (command))
        return -1;
    // Reading the output to its end keeps the tool from stalling on a full pipe. It also waits for
    // the tool to close its output, so the 60000 ms below count from then.
    juce::ignoreUnused (tool.readAllProcessOutput());
    return tool.waitForProcessToFinish (60000) ? (int) tool.getExitCode() : -1;
}
} // namespace

// Bank and definition are compared position by position, so a change of preset order fails as well
// as a changed value.
TEST (FactoryBank, ShippedBankHoldsTheDefinition)
{
    // The bank ships unsigned, so the product's own key lists it.
    ScannedFactory scanned (juce::File (QUILLMAR_FACTORY_BANK), qel::bankSignatureKey);
    const auto* bank = scanned.factoryBank();
    ASSERT_NE (bank, nullptr);
    EXPECT_FALSE (bank->writable);
    EXPECT_EQ (bank->folders, juce::StringArray ("Vocals", "Drums", "Bus", "Mastering"));

    const auto definition = readDefinition();
    const auto* presets = definition["presets"].getArray();
    ASSERT_NE (presets, nullptr);
    // Fatal, because the loop below uses one index for both lists.
    ASSERT_EQ (bank->presets.size(), presets->size());

    std::set<int> modes, types;
    const auto bankIndex = scanned.store.banks.indexOf (bank);
    for (int i = 0; i < presets->size(); ++i)
    {
        const auto& preset = presets->getReference (i);
        SCOPED_TRACE (preset["name"].toString());
        EXPECT_EQ (bank->presets[i].name, preset["name"].toString());

        const auto params = scanned.store.getPresetParams (bankIndex, i);
        ASSERT_TRUE (params.getDynamicObject() != nullptr);
        const auto& values = preset["values"];
        // The two sides may hold a number in different forms, so both become doubles: a stored
        // "-20" equals -20 in the definition.
        for (const auto* id : { "inputGain", "threshold", "ratio", "kneeWidth", "attack", "release", "makeupGain" })
            EXPECT_DOUBLE_EQ (params[id].toString().getDoubleValue(), (double) values[id]) << id;

        // The definition names a choice while the bank holds its index as text: "Opto" must be
        // stored as "1", and "RMS" below as "2".
        EXPECT_EQ (params["detectorMode"].toString(), juce::String (modeIndex.at (values["detectorMode"].toString())));
        EXPECT_EQ (params["detectionType"].toString(), juce::String (typeIndex.at (values["detectionType"].toString())));
        EXPECT_EQ (params["autoMakeup"].toString(), (bool) values["autoMakeup"] ? "1" : "0");
        EXPECT_EQ (params["__FORMAT_VERSION__"].toString(), "1");
        modes.insert (params["detectorMode"].toString().getIntValue());
        types.insert (params["detectionType"].toString().getIntValue());
    }

    // Between them the presets use every detector mode and detection type.
    EXPECT_EQ (modes, (std::set<int> { 0, 1, 2, 3 }));
    EXPECT_EQ (types, (std::set<int> { 0, 1, 2, 3 }));
}

TEST (FactoryBank, SignedWithAPairFromOutsideIsListedOnlyUnderItsKey)
{
    ScratchFolder scratch;
    const containertest::KeyPair pair (1024, 41);
    const auto pairFile = scratch.file ("pair.txt");
    // The tool gets the pair as two lines of text, the public key first and the private key
    // second.
    ASSERT_TRUE (pairFile.replaceWithText (pair.publicText() + "\n" + pair.privateKey.toString() + "\n"));

    const auto bankFile = scratch.file ("out/Factory.qel");
    ASSERT_EQ (runTool ({ "--definition", QUILLMAR_FACTORY_DEFINITION, "--output", bankFile.getFullPathName(),
                          "--key-pair", pairFile.getFullPathName() }),
               0);

    ScannedFactory underItsKey (bankFile, pair.publicText());
    // This must hold before the product key is tried: it proves the file is a bank that can be
    // listed, so the null further down can only come from the key.
    ASSERT_NE (underItsKey.factoryBank(), nullptr);
    EXPECT_EQ (underItsKey.factoryBank()->presets.size(), readDefinition()["presets"].getArray()->size());

    // Any other key drops it: the product's key must be the signing pair's.
    ScannedFactory underTheProductKey (bankFile, qel::bankSignatureKey);
    EXPECT_EQ (underTheProductKey.factoryBank(), nullptr);
}

TEST (FactoryBank, ToolRefusesDefinitionsThatWouldShipWrongPresets)
{
    // The cases below edit this text by exact match. If the spacing or a value changes here, a
    // replace() may find nothing, and its case would then hand the tool a good definition.
    const juce::String tenValues = R"("inputGain": 0, "threshold": -20, "ratio": 4, "kneeWidth": 6, "attack": 10,
                                      "release": 150, "makeupGain": 0, "detectorMode": "Opto", "detectionType": "RMS",
                                      "autoMakeup": false)";
    auto definitionWith = [] (const juce::String& presets)
    { return R"({ "display_name": "Factory", "presets": [ )" + presets + " ] }"; };
    // The name goes into the JSON unescaped, so it must hold no quote or backslash.
    auto preset = [] (const juce::String& name, const juce::String& values)
    { return R"({ "name": ")" + name + R"(", "values": { )" + values + " } }"; };

    struct Case
    {
        const char* what;
        juce::String definition;
        int exitCode;
    };
    // The edited presets differ from the good one in a single point, so a refusal has a single
    // cause; -61, for example, is just below the threshold's lowest value of -60. A tool that
    // never ran gives -1, which matches neither expected code.
    const Case cases[] {
        { "a good one", definitionWith (preset ("A/B", tenValues)), 0 },
        { "a value out of range", definitionWith (preset ("A/B", tenValues.replace ("-20", "-61"))), 1 },
        { "a parameter missing", definitionWith (preset ("A/B", tenValues.replace (R"("ratio": 4,)", ""))), 1 },
        { "an unknown choice", definitionWith (preset ("A/B", tenValues.replace ("Opto", "Tube"))), 1 },
        { "a switch as a number", definitionWith (preset ("A/B", tenValues.replace ("false", "0"))), 1 },
        { "a key that is no parameter", definitionWith (preset ("A/B", tenValues + R"(, "drive": 3)")), 1 },
        { "two presets of one name", definitionWith (preset ("A/B", tenValues) + "," + preset ("A/B", tenValues)), 1 },
        { "no presets", definitionWith (""), 1 },
        { "no JSON", "{ \"display_name\": ", 1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // A new folder for each case, so the file written by the good case cannot be taken for the
        // output of a later one.
        ScratchFolder scratch;
        const auto definition = scratch.file ("def.json");
        ASSERT_TRUE (definition.replaceWithText (c.definition));
        const auto output = scratch.file ("Factory.qel");
        EXPECT_EQ (runTool ({ "--definition", definition.getFullPathName(), "--output", output.getFullPathName() }), c.exitCode);
        // Exit code and file must agree: a refused definition leaves no bank behind that a build
        // could pick up.
        EXPECT_EQ (output.existsAsFile(), c.exitCode == 0);
    }
}
