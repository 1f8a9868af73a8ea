#pragma once

// The processor's state chunk: what a host stores in its project for each
// instance and hands back to restore it. It holds the parameter tree (one
// PARAM element per parameter, with its id and value) and, while a preset is
// current, the preset's bank and name and its modified mark as properties of
// the tree's root, as XML in the framework's binary wrapper ("VC2!", the
// text's length as 32-bit little-endian, the text, a terminating zero).
//
// Chunks come from project files of any origin, so a chunk is checked before
// the framework's decoder and XML parser see it, and the parsed tree again
// before anything of it is kept; ApvtsPresetHost::saveStateChunk and
// restoreStateChunk, which write and read the chunk, are defined beside these
// checks (StateChunk.cpp).
#include <juce_core/juce_core.h>

#include <memory>

namespace qel
{
// The XML element of a state chunk: what juce::AudioProcessor::getXmlFromBinary
// reads, except that text the framework's decoder or parser would trip over
// gives nothing before they see it: text that is not UTF-8, more than
// maxStateXmlElements elements (the parser recurses once per level of
// nesting), names other than ASCII XML names, comments, CDATA sections and
// declarations other than the leading XML declaration. The framework writes
// none of these; the product's chunk holds eleven elements. Null for every
// bad chunk, for a root element whose tag is not exactly rootTag (the
// framework's hasTagName would take it in any case), for XML that holds text
// anywhere, which a value tree cannot take, and for a parsed element or
// attribute whose name is not an XML name, which the framework could not
// write back when the state is saved.
inline constexpr int maxStateXmlElements = 512;
[[nodiscard]] std::unique_ptr<juce::XmlElement> readStateChunk (const void* data, int sizeInBytes, const juce::String& rootTag);

} // namespace qel
