#pragma once

#include "plugin/QuillmarEditor.h"
#include "plugin/QuillmarProcessor.h"

// What the product keeps private, reached by tests and benchmarks only.

struct QuillmarProcessorTestAccess
{
    // The engine, for inspection while no block runs: it is not thread-safe,
    // so never while the audio thread processes.
    static const CompressorEngine& engine (const QuillmarProcessor& processor) noexcept { return processor.engine; }
};

struct QuillmarEditorTestAccess
{
    // One meter tick with whatever readings the processor holds, as the
    // editor's timer gives it. Message thread.
    static void tick (QuillmarEditor& editor) { editor.timerCallback(); }
};
