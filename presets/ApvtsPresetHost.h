#pragma once

#include "presets/PresetHost.h"
#include "presets/PresetSelection.h"
#include "presets/SharedBanks.h"

#include <atomic>
#include <functional>
#include <memory>

namespace qel
{
// The built-in bank-signature key: an RSA public key as text ("<exponent>,
// <modulus>" in hexadecimal, 2048-bit modulus). Factory banks that carry a
// signature must verify with it; enciphered bank entries are deciphered with
// it. A public key, no secret.
extern const juce::String bankSignatureKey;

// The state properties that name the current preset in a saved state.
extern const juce::Identifier presetBank;
extern const juce::Identifier presetName;
extern const juce::Identifier presetDirty;

// The preset host of one processor: the current preset, its modified mark,
// the host's program list and the preset part of the saved state, on top of
// the processor's parameters and the process-wide bank store.
//
// Threads: everything runs on the message thread, with two exceptions. The
// parameter callback may come from any thread (audio thread included) and only
// sets an atomic flag. The program functions may come from the plug-in host's
// own thread: there they touch neither the store nor a file, take no lock and
// allocate nothing (programName builds its text, so it allocates; nothing
// calls it on the audio thread). A program change asked for on another thread
// is handed to the message thread and applied there within a few milliseconds;
// until then the host sees the former current program.
class ApvtsPresetHost : public PresetHost,
                        private juce::AudioProcessorListener
{
public:
    using SharedBanks = qel::SharedBanks;

    // Joins the process-wide store; neither scans nor listens yet.
    ApvtsPresetHost (juce::AudioProcessor& processor, const juce::String& pluginName);
    ~ApvtsPresetHost() override;

    // Message thread, once, as the last step of the processor's constructor
    // (its parameters exist): the first host of a store scans the library;
    // every host builds its program list and starts listening.
    void initialise();

    // The preset part of the processor's state: writeState sets presetBank,
    // presetName and presetDirty while a preset is current, and removes them
    // while none is; readState makes the named preset current (without
    // loading it) and restores the modified flag.
    void writeState (juce::ValueTree& state) const;
    void readState (const juce::ValueTree& state);

    // The processor's whole state chunk, on its parameter tree apvts: the
    // tree with the preset part above, as XML in the framework's binary
    // wrapper (presets/StateChunk.h; both are defined in StateChunk.cpp,
    // beside the chunk's checks). restoreStateChunk changes nothing for a
    // chunk that readStateChunk turns away, and the values it restores do not
    // mark the preset modified.
    void saveStateChunk (juce::AudioProcessorValueTreeState& apvts, juce::MemoryBlock& destData) const;
    void restoreStateChunk (juce::AudioProcessorValueTreeState& apvts, const void* data, int sizeInBytes);

    [[nodiscard]] bool isPresetDirty() const noexcept { return presetDirty.load(); }

    // The host's programs: one per preset of every bank as the library stood
    // when this host joined it, at least one.
    [[nodiscard]] int programCount() const noexcept;
    [[nodiscard]] int currentProgramIndex();
    void selectProgram (int index);
    [[nodiscard]] juce::String programName (int index) const;

    //==============================================================================
    SharedBanks* getBanks() override;
    const SharedBanks* getBanks() const override;
    const juce::Array<juce::AudioProcessorParameter*>& getPresetParameters() const override;
    bool loadPreset (int bankIndex, int presetIndex) override;
    int createDefaultUserBank (juce::String& error) override;
    int createUserBank (const juce::String& name, juce::String& error) override;
    int getPresetFormatVersion() const override;
    void setCurrentPreset (int bankIndex, int presetIndex) override;
    void setCurrentPresetByName (const juce::String& bankName, const juce::String& presetName) override;
    int getCurrentBankIndex() override;
    int getCurrentPresetIndex() override;
    juce::String getCurrentBankName() const override;
    juce::String getCurrentPresetName() const override;
    void addExtraPresetValues (juce::StringPairArray& values) override;
    juce::String getFxChainState() override;
    juce::String getExtraStateA() override;
    juce::String getExtraStateB() override;
    bool isParameterExcluded (const juce::String& parameterID) const override;

    // The user presets folder of this host: pluginDataFolder / "Presets".
    [[nodiscard]] juce::File userPresetsFolder() const;

protected:
    // Raised by the processor while it replaces its parameter state, so that
    // the restored values do not mark the preset modified.
    std::atomic<bool> applyingPreset { false };

private:
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override;
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override;

    // Message thread: keeps the program index a host reads off the message
    // thread in step with the current preset.
    void noteCurrentProgram();

    // Message thread: applies a program change that was asked for elsewhere.
    void applyPendingProgram();

    // Polls for program changes asked for on another thread. A timer, not an
    // asynchronous message: posting a message takes a lock and may allocate,
    // which the plug-in host's audio thread must not.
    struct ProgramRequestPoller final : juce::Timer
    {
        explicit ProgramRequestPoller (ApvtsPresetHost& h)
            : host (h) {}
        void timerCallback() override { host.applyPendingProgram(); }
        ApvtsPresetHost& host;
    };

    juce::AudioProcessor& processor;
    juce::String pluginName;
    juce::String bankPublicKey;
    int presetFormatVersion = 1;
    std::shared_ptr<SharedBanks> banks;
    PresetSelection selection;
    ProgramList programs;
    std::atomic<bool> presetDirty { false };

    // The program index a host asked for on another thread, -1 for none.
    std::atomic<int> pendingProgram { -1 };
    ProgramRequestPoller poller { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ApvtsPresetHost)
};
} // namespace qel
