#pragma once

// The logger every fuzz target installs: JUCE only logs its assertions, and
// here each one aborts, so that libFuzzer keeps the input as a finding.
//
// Except the few below, which the framework's own parsers raise on malformed
// text and then carry on past with a defined result: hostile input reaches
// them by design, and none leaves anything wrong behind. Each is listed by the
// file and line the framework logs, with why it is benign; any other
// assertion, and any sanitizer report, stays a finding.
#include <juce_core/juce_core.h>

#include <cstdio>
#include <cstdlib>

class AbortOnAssertionLogger final : public juce::Logger
{
public:
    void logMessage (const juce::String& message) override
    {
        if (! message.startsWith ("JUCE Assertion failure"))
            return;

        for (const auto* benign : benignAssertions)
            if (message.endsWith (benign))
                return;

        std::fprintf (stderr, "%s\n", message.toRawUTF8());
        std::abort();
    }

private:
    static constexpr const char* benignAssertions[] {
        // A JSON object with an empty key ({"": 1}): the parser makes an
        // Identifier of the key, which asserts on an empty name, and stores
        // the property under it; nothing of ours looks a property up by an
        // empty name, so it is never read.
        "juce_Identifier.cpp:49",
        // A JSON number that is a lone minus sign followed by no digit: the
        // parser asserts on the first digit it expected, then reads the
        // number it finds (or reports a syntax error); either is a defined
        // result that the readers check.
        "juce_JSON.cpp:194",
        // An XML attribute whose name is not a valid XML name: the parser
        // asserts and keeps the attribute; the state reader then turns the
        // whole chunk away (readStateChunk checks every parsed name), so
        // nothing keeps the name and no writer meets it.
        "juce_XmlElement.cpp:72",
        // An XML element whose tag is not a valid XML name: the parser asserts
        // and keeps the element; the state reader then turns the whole chunk
        // away (readStateChunk), so nothing keeps the name.
        "juce_XmlElement.cpp:103",
        // An XML declaration naming an encoding other than UTF-8: the parser
        // asserts and reads the text as UTF-8 all the same, which the state
        // reader has already checked it is.
        "juce_XmlDocument.cpp:254",
    };
};
