#pragma once

#include <gtest/gtest.h>

#include <juce_audio_processors/juce_audio_processors.h>

namespace testsupport
{
// Sets a parameter of a processor's value tree to a plain value (in its own
// units, a choice by its index) as a host does: normalised, with the
// listeners told. Fails the test when the processor has no such parameter.
template <typename Processor>
void setParameter (Processor& processor, const char* id, float value)
{
    auto* parameter = processor.apvts.getParameter (id);
    ASSERT_NE (parameter, nullptr) << id;
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}
} // namespace testsupport
