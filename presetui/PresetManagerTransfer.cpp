// The panel's import, export and delete commands.
#include "presetui/PresetManagerComponent.h"

#include "presetui/PresetManagerDialogs.h"

#include "presets/BankFileName.h"
#include "presets/SharedBanks.h"

namespace
{
using Icon = PresetManagerDialogs::Icon;

// The item's parent folder path with its trailing "/", empty at bank level.
juce::String parentPrefixOf (const juce::String& path)
{
    // The slash is kept because the result is used as a prefix: "Bass/Sub/Deep" gives "Bass/Sub/".
    // A path without a slash, such as "Deep", makes lastIndexOfChar return -1 and gives an empty
    // prefix.
    const auto slash = path.lastIndexOfChar ('/');
    return slash < 0 ? juce::String() : path.substring (0, slash + 1);
}

// A bank or folder name as a file name: the characters that Windows file
// names cannot hold (and the path separators) become "_", trailing dots and
// blanks go, a name left empty becomes "Presets", and what the framework or a
// system would not take as one plain file name ("~...", "CON", an overlong
// name) is mended as for bank files, so that the proposal stays in the start
// folder. The bank inside the file keeps the name as it is.
juce::String exportFileNameFor (const juce::String& bankName)
{
    juce::String name;
    // Each character is replaced one for one, so "A/B: 1" becomes "A_B_ 1". The test for codes
    // below 32 catches control characters such as tabs and line breaks.
    for (const auto c : bankName)
        name += (c < 32 || juce::String ("<>:\"/\\|?*").containsChar (c)) ? juce::juce_wchar ('_') : c;
    // One loop takes off dots and blanks in any mixture, so "Lead. ." ends as "Lead". It has to
    // run before the empty test below, since a name made only of dots is empty only after the
    // trimming.
    while (name.endsWithChar ('.') || name.endsWithChar (' '))
        name = name.dropLastCharacters (1);
    return name.isEmpty() ? juce::String ("Presets") : qel::portableFileStem (name);
}
} // namespace

//==============================================================================
// Export.

void PresetManagerComponent::exportSelected()
{
    auto* item = selectedItem();

    if (item == nullptr)
    {
        getDialogs().showMessage (Icon::info, "Export", "Select a bank, folder or preset to export.");
        return;
    }

    // Only a preset row has a meaningful index; the other kinds pass -1, which exportItem never
    // reads for them.
    exportItem (item->getKind(), item->getBankIndex(), item->getKind() == PmItem::presetKind ? item->presetIndex : -1,
                item->path);
}

// Turns the row into an ExportRecord of plain values before anything asynchronous starts. The
// chooser's answer then needs no tree item, which a rebuild in the meantime could have deleted.
void PresetManagerComponent::exportItem (int kind, int bankIndex, int presetIndex, const juce::String& path)
{
    const auto* store = host.getBanks();
    if (store == nullptr)
        return;

    ExportRecord record;
    record.bankIndex = bankIndex;

    switch (kind)
    {
        case PmItem::presetKind:
            // For the preset "Bass/Sub/Deep" the prefix is "Bass/Sub/" and the exported bank is
            // named after the last part, "Deep".
            record.presetIndices.add (presetIndex);
            record.stripPrefix = parentPrefixOf (path);
            record.bankName = lastPathComponent (path);
            break;

        case PmItem::folderKind:
            // The prefix is that of the folder's parent, not of the folder itself: for "Bass/Sub"
            // it is "Bass/", so "Sub/" is not part of what is stripped.
            record.presetIndices = store->presetIndicesInFolder (bankIndex, path);
            record.stripPrefix = parentPrefixOf (path);
            record.bankName = lastPathComponent (path);
            break;

        default:
            // A bank is exported whole: the empty path selects from its top level, and stripPrefix
            // stays empty because there is no parent folder to take off.
            record.presetIndices = store->presetIndicesInFolder (bankIndex, {});
            record.bankName = store->getBankName (bankIndex);
            break;
    }

    auto& dialogs = getDialogs();

    // Checked before the chooser opens, so the user is not asked for a file when there is nothing
    // to write.
    if (record.presetIndices.isEmpty())
    {
        dialogs.showMessage (Icon::info, "Export", "\"" + record.bankName + "\" has no presets to export.");
        return;
    }

    PresetManagerDialogs::ChooserRequest request;
    request.title = "Export presets";
    // Without a documents folder the chooser gets no start location at all.
    const auto start = chooserStartFolder();
    request.start = start == juce::File() ? juce::File() : start.getChildFile (exportFileNameFor (record.bankName) + ".qel");
    request.pattern = "*.qel";
    request.flags = juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles | juce::FileBrowserComponent::warnAboutOverwriting;

    juce::Component::SafePointer<PresetManagerComponent> safe (this);
    // The answer comes after this method has returned, so the record is captured by value and the
    // panel through a pointer that turns null when it is destroyed. The framework's chooser lives
    // in fileChooser, which import uses too: opening another one replaces the one held there.
    dialogs.chooseFiles (request, fileChooser, [safe, record] (const juce::Array<juce::File>& results)
                         {
        if (safe == nullptr)
            return;
        safe->returnFocusToTree();
        // A cancelled chooser gives an empty list, passed on as a default File, which finishExport
        // takes as "do nothing".
        safe->finishExport (record, results.isEmpty() ? juce::File() : results.getFirst()); });
}

void PresetManagerComponent::finishExport (const ExportRecord& record, const juce::File& chosen)
{
    if (chosen == juce::File())
        return;

    // The extension is settled before the comparison with the library's files, so that the path
    // tested is the path written: "Lead" and "Lead.txt" both become "Lead.qel".
    const auto file = chosen.withFileExtension (".qel");
    // Fetched again instead of being carried over from exportItem, because time has passed while
    // the chooser was open.
    auto* store = host.getBanks();
    if (store == nullptr)
        return;

    // Writing over one of the library's own bank files would leave the store
    // describing a file that no longer holds what it lists, and the next save
    // to that bank would write the stale list back over the export: refused.
    for (const auto* bank : store->banks)
    {
        // This compares paths, not file contents.
        if (bank->file == file)
        {
            getDialogs().showMessage (Icon::warning, "Export failed",
                                      "\"" + file.getFileName() + "\" is a bank of the preset library.");
            return;
        }
    }

    juce::String error;
    if (! store->exportPresets (record.bankIndex, record.presetIndices, record.stripPrefix, record.bankName, file, error))
        getDialogs().showMessage (Icon::warning, "Export failed", error);
}

//==============================================================================
// Import.

void PresetManagerComponent::chooseImportFiles()
{
    PresetManagerDialogs::ChooserRequest request;
    request.title = "Import presets";
    request.start = chooserStartFolder();
    request.pattern = "*.qel";
    request.flags = juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles | juce::FileBrowserComponent::canSelectMultipleItems;

    juce::Component::SafePointer<PresetManagerComponent> safe (this);
    getDialogs().chooseFiles (request, fileChooser, [safe] (const juce::Array<juce::File>& results)
                              {
        if (safe == nullptr)
            return;
        safe->returnFocusToTree();
        safe->importBankFiles (results); });
}

void PresetManagerComponent::importBankFiles (const juce::Array<juce::File>& files)
{
    // A cancelled chooser ends here, without a rebuild or an empty summary box.
    if (files.isEmpty())
        return;

    auto* store = host.getBanks();
    if (store == nullptr)
        return;

    // Collected once for all files. A parameter that carries no ID cannot be matched and is left
    // out.
    juce::StringArray ids;
    for (auto* parameter : host.getPresetParameters())
        if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter))
            ids.add (withId->getParameterID());

    // A bank belongs to this plug-in when one of its presets names one of its
    // parameters; the two bookkeeping keys name none.
    const auto belongsHere = [&] (int b)
    {
        // One matching key in one preset is enough, and the search stops there. A bank without
        // presets gives false, so the caller has to treat that case separately.
        for (int p = 0; p < store->getPresetCount (b); ++p)
        {
            // The local keeps the parameter object alive while the raw pointer taken from it is in
            // use.
            const auto params = store->getPresetParams (b, p);
            if (auto* object = params.getDynamicObject(); object != nullptr && ! params.isArray())
                for (const auto& property : object->getProperties())
                    if (ids.contains (property.name.toString()))
                        return true;
        }
        return false;
    };

    juce::StringArray imported, errors;

    // Every file is handled on its own and adds one entry to either imported or errors, so a file
    // that fails does not stop those after it.
    for (const auto& file : files)
    {
        juce::String error;
        // The bank is imported first and judged afterwards, because belongsHere reads presets
        // through the store. A negative index means the import failed and error says why.
        const auto b = store->importBank (file, error);

        if (b < 0)
        {
            errors.add (error);
            continue;
        }

        // An empty bank has no keys to judge by, so it is accepted and listed as "(0 presets)".
        if (store->getPresetCount (b) > 0 && ! belongsHere (b))
        {
            juce::String ignored;
            (void) store->deleteBank (b, ignored);
            // The message uses the file's name because the index b no longer stands for this bank
            // once it is deleted.
            errors.add ("\"" + file.getFileName() + "\" holds presets for a different plugin.");
            continue;
        }

        imported.add (store->getBankName (b) + " (" + juce::String (store->getPresetCount (b)) + " presets)");
    }

    // Done once after the loop and before the summary is shown, so the tree behind the box already
    // has the new banks.
    rebuildTree();

    juce::String summary;
    if (! imported.isEmpty())
        summary = "Imported:\n" + imported.joinIntoString ("\n");
    // With both lists filled, a blank line separates the imported banks from the errors.
    if (! errors.isEmpty())
    {
        if (summary.isNotEmpty())
            summary += "\n\n";
        summary += errors.joinIntoString ("\n");
    }

    // A single failed file makes the whole summary a warning, even when others were imported.
    getDialogs().showMessage (errors.isEmpty() ? Icon::info : Icon::warning, "Import", summary);
}

//==============================================================================
// Delete.

void PresetManagerComponent::confirmDeleteSelected()
{
    auto* item = selectedItem();
    // Rows that are not writable are ignored silently, with no question and no message.
    if (item == nullptr || ! item->isWritable())
        return;

    switch (item->getKind())
    {
        // A preset's full path is passed as its name, since it is later compared with the store's
        // preset name.
        case PmItem::presetKind: confirmDeletePreset (item->getBankIndex(), item->presetIndex, item->path); break;
        case PmItem::folderKind: confirmDeleteFolder (item->getBankIndex(), item->path); break;
        default: confirmDeleteBank (item->getBankIndex(), item->path); break;
    }
}

void PresetManagerComponent::confirmDeletePreset (int bankIndex, int presetIndex, const juce::String& name)
{
    // An index may stand for another preset by the time the user answers, so the name is captured
    // with it. If the question was about index 4, "Lead", and index 4 now holds "Pad", the
    // function returns false and nothing is deleted.
    confirmDeletion ("Delete Preset", "Delete \"" + name + "\"?  This cannot be undone.",
                     [bankIndex, presetIndex, name] (qel::SharedBanks& store, juce::String& error)
                     {
                         if (store.getPresetName (bankIndex, presetIndex) != name || ! juce::isPositiveAndBelow (presetIndex, store.getPresetCount (bankIndex)))
                             return false;

                         (void) store.deletePreset (bankIndex, presetIndex, error);
                         // True means that the deletion was attempted, not that it succeeded; a
                         // failure is reported through error, which confirmDeletion shows.
                         return true;
                     });
}

void PresetManagerComponent::confirmDeleteFolder (int bankIndex, const juce::String& path)
{
    const auto* store = host.getBanks();
    // The count serves only the wording of the question. It is 0 without a store or when the bank
    // index is out of range.
    const auto count = store != nullptr && juce::isPositiveAndBelow (bankIndex, store->banks.size())
                           ? store->presetIndicesInFolder (bankIndex, path).size()
                           : 0;

    confirmDeletion ("Delete Folder",
                     "Delete folder \"" + path + "\" and the " + juce::String (count) + " preset(s) inside it?  This cannot be undone.",
                     [bankIndex, path] (qel::SharedBanks& s, juce::String& error)
                     {
                         (void) s.deleteFolder (bankIndex, path, error);
                         return true;
                     });
}

void PresetManagerComponent::confirmDeleteBank (int bankIndex, const juce::String& name)
{
    confirmDeletion ("Delete Bank", "Delete bank \"" + name + "\" and all its presets?\nThe bank file is moved to the recycle bin when possible.",
                     [bankIndex, name] (qel::SharedBanks& store, juce::String& error)
                     {
                         // The range is tested first, so the name is read only for a bank that
                         // exists. The name then shows whether the index still means the bank that
                         // was asked about.
                         if (! juce::isPositiveAndBelow (bankIndex, store.banks.size()) || store.getBankName (bankIndex) != name)
                             return false;

                         (void) store.deleteBank (bankIndex, error);
                         return true;
                     });
}

// Holds the steps shared by the three delete commands; they differ only in their texts and in
// deleteFromStore, which is moved into the callback and so lives until the answer.
void PresetManagerComponent::confirmDeletion (const juce::String& title, const juce::String& message,
                                              std::function<bool (qel::SharedBanks&, juce::String&)> deleteFromStore)
{
    juce::Component::SafePointer<PresetManagerComponent> safe (this);
    getDialogs().askOkCancel (
        title, message, "Delete", "Cancel",
        [safe, deleteFromStore = std::move (deleteFromStore)] (int result)
        {
            if (safe == nullptr)
                return;
            // Runs before the result is looked at, so the tree gets the focus back after "Cancel"
            // as well.
            safe->returnFocusToTree();
            if (result != 1)
                return;

            auto* store = safe->host.getBanks();
            if (store == nullptr)
                return;

            // The store may have changed while the question was open: then
            // the tree is only brought up to date.
            juce::String error;
            if (! deleteFromStore (*store, error))
            {
                safe->rebuildTree();
                return;
            }

            // Comes before the rebuild and the report, so that both already find the host without
            // a current preset that was just deleted.
            safe->forgetCurrentPresetIfGone();
            safe->rebuildTree();
            if (safe->onPresetsChanged)
                safe->onPresetsChanged();
            // Tested again because onPresetsChanged runs the owner's code, which may destroy the
            // panel. The error comes last, once the tree and the listener are up to date; an empty
            // one shows no box.
            if (safe != nullptr)
                safe->showManagerError (error);
        });
}
