// Values that reach the processor from outside, through a bank's preset and
// through a saved state: texts and numbers that are no usable number (NaN,
// infinities, huge exponents, stray characters) end as the conversion rule
// says, the host is shown a finite text, and the audio stays finite.
#include <gtest/gtest.h>

#include "plugin/QuillmarProcessor.h"
#include "support/BankFixtures.h"
#include "support/ProductAccess.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace
{
// The parameters each case sets, all to the same stored value, and what the
// host then shows for each.
struct Expected
{
    float inputGain; // -24 to 24, 0.1 steps
    float threshold; // -60 to 0
    float ratio;     // 1 to 20
    float mode;      // choice index 0 to 3
    const char* inputGainText;
    const char* thresholdText;
    const char* ratioText;
    const char* modeText;
};

const char* const ids[] { "inputGain", "threshold", "ratio", "detectorMode" };

struct Case
{
    std::string stored; // the stored text (for a bank: a JSON string, or a bare JSON number)
    Expected expected;
};

// Everything that is not a decimal number at the text's start is 0, then
// limited to each range; numbers beyond the floats are the range's end.
const Expected zero { 0.0f, 0.0f, 1.0f, 0.0f, "+0.0 dB", "0.0 dB", "1.0:1", "Precise" };
const Expected huge { 24.0f, 0.0f, 20.0f, 3.0f, "+24.0 dB", "0.0 dB", "Inf:1", "Vari-Mu" };
const Expected hugeNegative { -24.0f, -60.0f, 1.0f, 0.0f, "-24.0 dB", "-60.0 dB", "1.0:1", "Precise" };
const Expected five { 5.0f, 0.0f, 5.0f, 3.0f, "+5.0 dB", "0.0 dB", "5.0:1", "Vari-Mu" };

const std::vector<Case> textCases {
    { "nan", zero },
    { "NaN", zero },
    { "inf", zero },
    { "-inf", zero },
    { "Infinity", zero },
    { "1e999", huge },
    { "-9.5999e9942779541", hugeNegative },
    { "0x10", zero },
    { "", zero },
    { " 5", five },
    { "5abc", five },
    { "1e-50", zero },
    { "-2.04", { -2.0f, -2.0f, 1.0f, 0.0f, "-2.0 dB", "-2.0 dB", "1.0:1", "Precise" } },
};

// The same values where a bank holds them as bare JSON numbers.
const std::vector<Case> numberCases {
    { "1e999", huge },
    { "-9.5999e9942779541", hugeNegative },
    { "123456789012345678901234567890", huge },
    { std::string (3000, '9'), huge },
    { "1e-50", zero },
    { "-0", zero },
    { "5", five },
};

juce::String caseName (const std::string& stored)
{
    return "\"" + juce::String (stored.substr (0, 30)) + (stored.size() > 30 ? "...\"" : "\"");
}

juce::RangedAudioParameter& parameter (QuillmarProcessor& processor, const char* id)
{
    auto* p = processor.apvts.getParameter (id);
    EXPECT_NE (p, nullptr) << id;
    return *p;
}

// The four parameters hold the expected values and show the expected texts,
// and a second of a loud sine through the processor comes out finite.
void expectApplied (QuillmarProcessor& processor, const Expected& e)
{
    const float values[] { e.inputGain, e.threshold, e.ratio, e.mode };
    const char* texts[] { e.inputGainText, e.thresholdText, e.ratioText, e.modeText };
    for (int i = 0; i < 4; ++i)
    {
        auto& p = parameter (processor, ids[i]);
        const auto value = processor.apvts.getRawParameterValue (ids[i])->load();
        EXPECT_TRUE (std::isfinite (value)) << ids[i];
        EXPECT_NEAR (value, values[i], 1.0e-4f) << ids[i];
        EXPECT_EQ (p.getCurrentValueAsText(), texts[i]) << ids[i];
    }

    constexpr double rate = 48000.0;
    constexpr int block = 512;
    processor.prepareToPlay (rate, block);
    juce::AudioBuffer<float> buffer (2, block);
    juce::MidiBuffer midi;
    int nonFinite = 0;
    for (int start = 0; start < (int) rate; start += block)
    {
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < block; ++i)
                buffer.setSample (ch, i, 0.9f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 440.0 * (start + i) / rate));
        processor.processBlock (buffer, midi);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < block; ++i)
                nonFinite += std::isfinite (buffer.getSample (ch, i)) ? 0 : 1;
    }
    processor.releaseResources();
    EXPECT_EQ (nonFinite, 0);
}

// A user bank "Outside" with one preset per case, each setting the four
// parameters to its stored value (quoted as a JSON string unless bare).
juce::File writeBank (const juce::File& folder, const std::vector<Case>& cases, bool bare)
{
    banktest::BankSpec spec;
    std::vector<std::string> names;
    for (size_t i = 0; i < cases.size(); ++i)
    {
        names.push_back ("Case " + std::to_string (i));
        const auto value = bare ? cases[i].stored : "\"" + cases[i].stored + "\"";
        std::string params;
        for (const auto* id : ids)
            params += (params.empty() ? "" : ",") + ("\"" + std::string (id) + "\":" + value);
        char entry[32];
        std::snprintf (entry, sizeof (entry), "preset_%03d", (int) i);
        spec.entries.emplace_back (entry, "{\"name\":\"" + names.back() + "\",\"params\":{" + params + "}}");
    }
    spec.meta = banktest::metaText ("Outside", names);
    return spec.writeTo (folder.getChildFile ("Outside.qel"));
}

int bankIndex (QuillmarProcessor& processor, const juce::String& name)
{
    const auto& banks = processor.getBanks()->banks;
    for (int i = 0; i < banks.size(); ++i)
        if (banks[i]->displayName == name)
            return i;
    return -1;
}

void loadEveryCase (const std::vector<Case>& cases, bool bare)
{
    const auto folder = QuillmarProcessor().userPresetsFolder();
    const auto file = writeBank (folder, cases, bare);

    {
        // The first processor alive scans the library, the bank included.
        QuillmarProcessor processor;
        const auto bank = bankIndex (processor, "Outside");
        ASSERT_GE (bank, 0);
        for (size_t i = 0; i < cases.size(); ++i)
        {
            SCOPED_TRACE (caseName (cases[i].stored));
            // Every parameter away from what the case gives.
            for (const auto* id : ids)
                parameter (processor, id).setValueNotifyingHost (0.37f);
            ASSERT_TRUE (processor.loadPreset (bank, (int) i));
            expectApplied (processor, cases[i].expected);
        }
    }
    EXPECT_TRUE (file.deleteFile());
}
} // namespace

TEST (StoredValues, FromABankPresetTextEndAsTheRuleSaysAndKeepTheAudioFinite)
{
    loadEveryCase (textCases, false);
}

TEST (StoredValues, FromABankPresetNumberEndAsTheRuleSaysAndKeepTheAudioFinite)
{
    loadEveryCase (numberCases, true);
}

TEST (StoredValues, FromASavedStateEndAsTheRuleSaysAndKeepTheAudioFinite)
{
    QuillmarProcessor processor;
    juce::MemoryBlock saved;
    processor.getStateInformation (saved);
    const auto xml = juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int) saved.getSize());
    ASSERT_NE (xml, nullptr);
    // A record that names no parameter is kept as it was saved.
    auto* unknown = xml->createNewChildElement ("PARAM");
    unknown->setAttribute ("id", "notAParameter");
    unknown->setAttribute ("value", "5abc");

    for (const auto& c : textCases)
    {
        SCOPED_TRACE (caseName (c.stored));
        for (const auto* id : ids)
        {
            auto* param = xml->getChildByAttribute ("id", id);
            ASSERT_NE (param, nullptr) << id;
            param->setAttribute ("value", juce::String (c.stored));
        }
        juce::MemoryBlock chunk;
        juce::AudioProcessor::copyXmlToBinary (*xml, chunk);

        for (const auto* id : ids)
            parameter (processor, id).setValueNotifyingHost (0.37f);
        processor.setStateInformation (chunk.getData(), (int) chunk.getSize());
        expectApplied (processor, c.expected);

        const auto state = processor.apvts.copyState();
        EXPECT_EQ (state.getChildWithProperty ("id", "notAParameter").getProperty ("value").toString(), "5abc");
    }
}
