/*
 * Builds the processor on its own and checks the name it reports.
 */
#include <gtest/gtest.h>

#include "core/QuillmarProcessor.h"

TEST (Processor, ReportsItsName)
{
    QuillmarProcessor processor;
    EXPECT_EQ (processor.getName(), juce::String ("Quillmar"));
}
