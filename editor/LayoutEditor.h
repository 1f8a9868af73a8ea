#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "editor/BrowserLookAndFeel.h"
#include "editor/BtnWidget.h"
#include "editor/ControlTypes.h"
#include "editor/DropdownWidget.h"
#include "editor/SkinResources.h"
#include "editor/Widget.h"
#include "editor/Widget7SegLookAndFeel.h"
#include "editor/WidgetLookAndFeel.h"

#include <functional>
#include <memory>
#include <vector>

namespace qel
{
// What an editor loads and how many controls of each kind it holds; filled at
// the start of initialiseLayout.
struct LayoutConfig
{
    std::function<void (const ResourceFile&)> loadImages; // fills skinImages from the open container
    int numImages = 0;
    int backgroundImage = 0;
    juce::String fontEntry;
    int numToggles = 0;
    int numKnobs = 0;
    int numFurtherKindA = 0;
    int numFurtherKindB = 0;
    int numDropdowns = 0;
    int numVisibilityPairs = 0;
    int numSlots = 0;
};

// The skinned plug-in editor. The first editor of the process to initialise
// loads "GUI.qel" and every later one shares what it loaded; the last one to
// close releases it. A subclass builds its controls in createControls through
// the factories below and fills its named slots in createSlotComponent.
// Everything here runs on the message thread.
class LayoutEditor : public juce::AudioProcessorEditor
{
public:
    explicit LayoutEditor (juce::AudioProcessor& processor);
    ~LayoutEditor() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    // The subclass builds its controls here; called once by initialiseLayout
    // after the skin is held and the lists are sized, never when loading failed.
    virtual void createControls() = 0;

    // The processor's first parameter whose ID is exactly ref.paramId, as a
    // ranged parameter; null for no ID, no match or a non-ranged match.
    virtual juce::RangedAudioParameter* findParameter (ParamRef ref);

    // The component for a named slot; the base knows no names and returns none.
    virtual std::unique_ptr<juce::Component> createSlotComponent (const juce::String& name, int index);

    // Called once by the most-derived editor's constructor, after its own
    // members exist. Loads the skin when no editor holds it, sizes the editor
    // to the background, builds the controls. False, with the editor at
    // 600 x 120 showing the error panel, when the skin could not be loaded.
    bool initialiseLayout();

    // The error panel: the processor's name and ": Failed to load GUI
    // resources" over the reader's message.
    void paintErrorScreen (juce::Graphics&);

    // The factories, for createControls. A place outside the sized list is ignored.
    void addKnob (int place, ParamRef ref, int centreX, int centreY, int imageNumber);
    void addToggle (ParamRef ref);
    void addDropdown (int place, ParamRef ref, int leftX, const char* const* itemNames); // itemNames: 4 static texts
    void addSlot (int place, const char* name, int x, int y, int width, int height);

    // Shows or hides the components of every visibility pair from its toggle.
    void updateToggleVisibility();

    // Draws the overlay labels over the background.
    void paintOverlayLabels (juce::Graphics&);

    [[nodiscard]] bool isLoaded() const noexcept { return loaded; }
    [[nodiscard]] const juce::String& getLoadError() const noexcept { return loadError; }

protected:
    // Declared before every widget list, so destroyed after all widgets.
    WidgetLookAndFeel widgetLookAndFeel;
    Widget7SegLookAndFeel widget7SegLookAndFeel;
    BrowserLookAndFeel browserLookAndFeel;

    std::vector<std::unique_ptr<Widget>> knobs;
    std::vector<std::unique_ptr<juce::SliderParameterAttachment>> knobAttachments;
    std::vector<std::unique_ptr<BtnWidget>> toggles;
    std::vector<std::unique_ptr<juce::ButtonParameterAttachment>> toggleAttachments;
    // Two further widget kinds the layout can hold; the product uses neither.
    std::vector<std::unique_ptr<juce::Component>> furtherWidgetsA;
    std::vector<std::unique_ptr<juce::ParameterAttachment>> furtherAttachmentsA;
    std::vector<std::unique_ptr<juce::Component>> furtherWidgetsB;
    std::vector<std::unique_ptr<juce::ParameterAttachment>> furtherAttachmentsB;
    std::vector<std::unique_ptr<DropdownWidget>> dropdowns;
    std::vector<std::unique_ptr<juce::ComboBoxParameterAttachment>> dropdownAttachments;
    std::vector<VisibilityPair> visibilityPairs;
    std::vector<std::unique_ptr<juce::Component>> slots;
    std::vector<juce::String> slotNames;
    std::vector<OverlayLabel> overlayLabels;

    LayoutConfig config;
    bool loaded = false;
    juce::String loadError;
    juce::AudioProcessor* processor = nullptr;

private:
    bool loadSharedSkin();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LayoutEditor)
};
} // namespace qel
