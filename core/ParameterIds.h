#pragma once

// The IDs of Quillmar's ten host parameters, in the order the layout lists
// them: the one table that the parameter layout, the processor's listener and
// engine update, the editor's controls and the tools name a parameter by.
//
// Saved states, preset banks and host automation store these strings, so
// each value is fixed for good: change an ID and every saved project and bank
// loses that parameter. Plain constants, any layer, any thread.

namespace ParameterIds
{
inline constexpr const char* inputGain = "inputGain";
inline constexpr const char* threshold = "threshold";
inline constexpr const char* ratio = "ratio";
inline constexpr const char* kneeWidth = "kneeWidth";
inline constexpr const char* attack = "attack";
inline constexpr const char* release = "release";
inline constexpr const char* makeupGain = "makeupGain";
inline constexpr const char* detectorMode = "detectorMode";
inline constexpr const char* detectionType = "detectionType";
inline constexpr const char* autoMakeup = "autoMakeup";

inline constexpr int count = 10;

// Every ID, in layout order.
inline constexpr const char* all[count] { inputGain, threshold, ratio, kneeWidth, attack,
                                          release, makeupGain, detectorMode, detectionType, autoMakeup };
} // namespace ParameterIds
