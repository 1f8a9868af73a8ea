// The preset host: loading presets, the current preset, its modified mark,
// the host's programs and the preset part of the state. The state chunk that
// carries that part is read and written in StateChunk.cpp; the encoding of a
// preset's values is the preset codec's (PresetCodec.cpp).
#include "presets/ApvtsPresetHost.h"

#include "presets/BankFile.h"
#include "presets/BankSignatureKey.h"
#include "presets/PresetCodec.h"

namespace qel
{
// Built once at load time, in this order, and destroyed in reverse.
const juce::String bankSignatureKey { QUILLMAR_BANK_SIGNATURE_KEY };
const juce::Identifier presetBank { "presetBank" };
const juce::Identifier presetName { "presetName" };
const juce::Identifier presetDirty { "presetDirty" };

namespace
{
// How often a host looks for a program change asked for on another thread.
constexpr int programRequestPollMs = 10;

const juce::String defaultBankName { "My Presets" };

// Whether the caller is the message thread, asked without a lock: the
// framework's own check takes a mutex, and the program functions run on the
// plug-in host's audio thread too. The message thread's id is set once, when
// the framework starts, before any processor exists.
bool onMessageThread() noexcept
{
    const auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();
    return messageManager != nullptr && messageManager->getCurrentMessageThread() == juce::Thread::getCurrentThreadId();
}

// A character above U+FFFF that was read as two surrogates, a high one and a
// low one, is joined back into that one character; everything else stays.
// Until bank files were read with their surrogate-pair escapes joined, names
// with such characters reached the library as surrogates, and states saved
// then name them so (as two character references): joined, those names match
// the bank's names again.
juce::String joinSurrogatePairs (const juce::String& text)
{
    const auto isHigh = [] (juce::juce_wchar c)
    { return c >= 0xd800 && c <= 0xdbff; };
    const auto isLow = [] (juce::juce_wchar c)
    { return c >= 0xdc00 && c <= 0xdfff; };

    juce::Array<juce::juce_wchar> chars;
    bool joined = false;
    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        auto c = p.getAndAdvance();
        if (isHigh (c) && isLow (*p))
        {
            c = 0x10000 + ((c - 0xd800) << 10) + (p.getAndAdvance() - 0xdc00);
            joined = true;
        }
        chars.add (c);
    }

    if (! joined)
        return text;

    chars.add (0);
    return juce::String (juce::CharPointer_UTF32 (chars.getRawDataPointer()));
}
} // namespace

//==============================================================================
ApvtsPresetHost::ApvtsPresetHost (juce::AudioProcessor& p, const juce::String& name)
    : processor (p)
    , pluginName (name)
    , bankPublicKey (bankSignatureKey)
    , banks (getSharedBanks())
{
}

ApvtsPresetHost::~ApvtsPresetHost()
{
    poller.stopTimer();
    processor.removeListener (this);
}

void ApvtsPresetHost::initialise()
{
    selection.store = banks.get();

    if (! banks->initialised)
    {
        banks->initialised = true;
        banks->initPresetLibrary (factoryPresetsBase().getChildFile ("Presets"), userPresetsFolder(), bankPublicKey,
                                  defaultBankName);
    }

    programs.buildProgramList (*banks);
    processor.addListener (this);
    poller.startTimer (programRequestPollMs);
}

juce::File ApvtsPresetHost::userPresetsFolder() const
{
    return pluginDataFolder (pluginName).getChildFile ("Presets");
}

//==============================================================================
void ApvtsPresetHost::writeState (juce::ValueTree& state) const
{
    if (selection.bankName.isNotEmpty() && selection.presetName.isNotEmpty())
    {
        state.setProperty (qel::presetBank, selection.bankName, nullptr);
        state.setProperty (qel::presetName, selection.presetName, nullptr);
        state.setProperty (qel::presetDirty, presetDirty.load(), nullptr);
        return;
    }

    // A tree restored earlier may still carry the names of a preset that is
    // no longer current; a saved state must not bring it back.
    state.removeProperty (qel::presetBank, nullptr);
    state.removeProperty (qel::presetName, nullptr);
    state.removeProperty (qel::presetDirty, nullptr);
}

void ApvtsPresetHost::readState (const juce::ValueTree& state)
{
    const auto preset = joinSurrogatePairs (state.getProperty (presetName).toString());
    const auto bank = joinSurrogatePairs (state.getProperty (presetBank).toString());
    // A state that names only half a preset names none.
    if (bank.isEmpty() || preset.isEmpty())
        selection.setCurrentByIndex (-1, -1);
    else
        selection.setCurrentByNames (bank, preset);
    presetDirty.exchange ((bool) state.getProperty (qel::presetDirty, false));
    noteCurrentProgram();
}

void ApvtsPresetHost::noteCurrentProgram()
{
    // What a host asking off the message thread is told from now on.
    juce::ignoreUnused (programs.findCurrentProgramIndex (*banks, selection));
}

//==============================================================================
int ApvtsPresetHost::programCount() const noexcept
{
    return juce::jmax (1, programs.entries.size());
}

int ApvtsPresetHost::currentProgramIndex()
{
    // Off the message thread the store may be changing: the host sees the
    // program last found there.
    if (! onMessageThread())
        return programs.lastIndex.load();

    return programs.findCurrentProgramIndex (*banks, selection);
}

void ApvtsPresetHost::selectProgram (int index)
{
    if (! juce::isPositiveAndBelow (index, programs.entries.size()))
        return;

    if (! onMessageThread())
    {
        pendingProgram.store (index);
        return;
    }

    // A change asked for on the message thread supersedes one still waiting.
    pendingProgram.store (-1);

    int b = -1, p = -1;
    if (! programs.lookupProgram (*banks, index, b, p))
        return;

    selection.resolveCurrent();
    if (b == selection.bankIndex && p == selection.presetIndex)
        return;

    juce::ignoreUnused (loadPreset (b, p));
}

void ApvtsPresetHost::applyPendingProgram()
{
    const auto index = pendingProgram.exchange (-1);
    if (index >= 0)
        selectProgram (index);
}

juce::String ApvtsPresetHost::programName (int index) const
{
    return programs.programEntryName (index);
}

//==============================================================================
ApvtsPresetHost::SharedBanks* ApvtsPresetHost::getBanks()
{
    return banks.get();
}

const ApvtsPresetHost::SharedBanks* ApvtsPresetHost::getBanks() const
{
    return banks.get();
}

const juce::Array<juce::AudioProcessorParameter*>& ApvtsPresetHost::getPresetParameters() const
{
    return processor.getParameters();
}

bool ApvtsPresetHost::loadPreset (int bankIndex, int presetIndex)
{
    if (applyingPreset.load())
        return false;

    if (bankIndex < 0 || presetIndex < 0)
    {
        selection.setCurrentByIndex (-1, -1);
        presetDirty.exchange (false);
        return true;
    }

    if (bankIndex >= banks->banks.size() || presetIndex >= banks->getPresetCount (bankIndex))
        return false;

    const auto params = banks->getPresetParams (bankIndex, presetIndex);
    const auto* object = params.getDynamicObject();
    if (object == nullptr)
        return false;

    // The object stays alive through the var while its values are applied.
    applyingPreset.exchange (true);
    applyPresetParams (*object, processor.getParameters(), [this] (const juce::String& id)
                       { return isParameterExcluded (id); });
    selection.setCurrentByIndex (bankIndex, presetIndex);
    presetDirty.exchange (false);
    applyingPreset.exchange (false);
    noteCurrentProgram();

    processor.updateHostDisplay (juce::AudioProcessorListener::ChangeDetails().withProgramChanged (true));
    return true;
}

int ApvtsPresetHost::createDefaultUserBank (juce::String& error)
{
    return createUserBank (defaultBankName, error);
}

int ApvtsPresetHost::createUserBank (const juce::String& name, juce::String& error)
{
    return banks->createUserBank (name, userPresetsFolder(), error);
}

int ApvtsPresetHost::getPresetFormatVersion() const
{
    return presetFormatVersion;
}

void ApvtsPresetHost::setCurrentPreset (int bankIndex, int presetIndex)
{
    if (bankIndex < 0 || presetIndex < 0)
        return;

    selection.setCurrentByIndex (bankIndex, presetIndex);
    presetDirty.exchange (false);
}

void ApvtsPresetHost::setCurrentPresetByName (const juce::String& bankName, const juce::String& name)
{
    selection.setCurrentByNames (bankName, name);
}

int ApvtsPresetHost::getCurrentBankIndex()
{
    selection.resolveCurrent();
    return selection.bankIndex;
}

int ApvtsPresetHost::getCurrentPresetIndex()
{
    selection.resolveCurrent();
    return selection.presetIndex;
}

juce::String ApvtsPresetHost::getCurrentBankName() const
{
    return selection.bankName;
}

juce::String ApvtsPresetHost::getCurrentPresetName() const
{
    return selection.presetName;
}

void ApvtsPresetHost::addExtraPresetValues (juce::StringPairArray&) {}

juce::String ApvtsPresetHost::getFxChainState()
{
    return {};
}

juce::String ApvtsPresetHost::getExtraStateA()
{
    return {};
}

juce::String ApvtsPresetHost::getExtraStateB()
{
    return {};
}

bool ApvtsPresetHost::isParameterExcluded (const juce::String&) const
{
    return false;
}

//==============================================================================
void ApvtsPresetHost::audioProcessorParameterChanged (juce::AudioProcessor*, int, float)
{
    if (! applyingPreset.load())
        presetDirty.exchange (true);
}

void ApvtsPresetHost::audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) {}
} // namespace qel
