#pragma once

#include "editor/LayoutEditor.h"
#include "core/StubProcessor.h"

#include <functional>

namespace skintest
{
// A filmstrip of numFrames frames of w x h, frame i filled with frameColour (i).
juce::Image makeFilmstrip (int w, int h, int numFrames);
juce::Colour frameColour (int frame);

// The frame whose colour a pixel carries, or -1.
int frameOfColour (juce::Colour colour);

// DejaVu Sans from fonts-dejavu-core, as this test binary names it (the
// build passes the path; under Wine it lies on drive Z:).
juce::File dejaVuFont();

// Writes a complete skin container (eight images with the product's entry
// names, background w x h, and the DejaVu font when installed) to file.
bool writeSkinFile (const juce::File& file, int backgroundWidth = 700, int backgroundHeight = 370);

// Replaces the shared skin table with numSkinImages entries set by hand, as
// if an editor had loaded it; cleared again by clearSharedSkin.
void installSkinImage (int index, const juce::Image& image, int numFrames);
void clearSharedSkin();

// A processor with three parameters of the product's kinds: "threshold"
// (float, -60..0 dB, default -18), "autoMakeup" (bool, default false) and
// "detectorMode" (choice of four), plus a second parameter with the ID
// "threshold" when duplicateThreshold is set.
class TestProcessor final : public StubProcessor
{
public:
    explicit TestProcessor (bool duplicateThreshold = false);

    juce::AudioParameterFloat* threshold = nullptr;
    juce::AudioParameterFloat* secondThreshold = nullptr;
    juce::AudioParameterBool* autoMakeup = nullptr;
    juce::AudioParameterChoice* detectorMode = nullptr;
};

// An editor whose createControls runs the given function and whose slots know
// the name "known" (a plain component). The lists are open to the tests.
class TestEditor final : public qel::LayoutEditor
{
public:
    using Build = std::function<void (TestEditor&)>;

    TestEditor (juce::AudioProcessor& processor, Build build = {});

    void createControls() override;
    std::unique_ptr<juce::Component> createSlotComponent (const juce::String& name, int index) override;

    bool initialised = false;
    int createControlsCalls = 0;
    Build buildControls;

    using qel::LayoutEditor::dropdownAttachments;
    using qel::LayoutEditor::dropdowns;
    using qel::LayoutEditor::knobAttachments;
    using qel::LayoutEditor::knobs;
    using qel::LayoutEditor::overlayLabels;
    using qel::LayoutEditor::slotNames;
    using qel::LayoutEditor::slots;
    using qel::LayoutEditor::toggleAttachments;
    using qel::LayoutEditor::toggles;
    using qel::LayoutEditor::visibilityPairs;
};
} // namespace skintest
