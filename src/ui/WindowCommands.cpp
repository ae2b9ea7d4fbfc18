/*
 * Fills a WindowCommands with one function per window command, each getting its CommandContext
 * when it is called. Scan and Execute are set per table mode; most commands build an
 * OperationContext from the context's table, operations and frontend and pass options made from
 * the current settings and start folder. Row editing, find and replace and set value are handed to
 * the CellEditorDialogs, which the lambdas hold by reference, so it must outlive the returned
 * commands. Undo and redo share UndoOrRedo, which reports the outcome and rescans the folder
 * worked in.
 */
#include "ui/WindowCommands.h"

#include "core/Frontend.h"
#include "core/SettingsModel.h"
#include "core/Operation.h"
#include "fileops/UndoRun.h"
#include "scan/OptionsFromSettings.h"
#include "ui/TfmFreeDBSearch.h"
#include "ui/TfmValueEditorCommands.h"

#include <memory>

namespace cq {

namespace {

OperationContext OperationOf(CommandContext &c)
{
    return OperationContext {c.table, c.operations, c.frontend};
}

// An Execute that found an empty table offers the Scan command instead.
void OfferScan(CommandContext &c, const QString &caption, const QString &question)
{
    // The scan runs only when the user confirms and the context has a scan function; without one
    // the question changes nothing.
    if (c.frontend.Ask(caption, question, QuestionButtons::OkCancel, MessageIcon::Information)
        && c.scan)
        c.scan();
}

// The settings the arrangement refused to run with, shown for correcting.
void ShowArrangeFault(CommandContext &c, const ArrangeOptions &options)
{
    // int(fault.kind) indexes this array, so its entries must follow the order of those kind
    // values.
    static const char *const kFolderBoxes[] = {"edCoversFold", "edLyricsFold", "edDataFold"};
    const ArrangeFault fault = ArrangeOptionsFault(options);
    // Nothing opens without a showSettings function or when the options have no fault; a NoKinds
    // fault opens the tab with no box named, any other fault names the folder box of the kind at
    // fault.
    if (!c.showSettings || fault.fault == ArrangeFault::None)
        return;
    c.showSettings(ArrangeSettingsTab(),
                   fault.fault == ArrangeFault::NoKinds
                       ? QString()
                       : QString::fromLatin1(kFolderBoxes[int(fault.kind)]));
}

// Takes back the next run (or undo, for a redo), says what came of it, and
// shows the folder the run worked in as the undo left it.
void UndoOrRedo(CommandContext &c, bool redo)
{
    UndoRequest request;
    request.redo = redo;
    UndoReport report;
    const Outcome outcome = UndoRun(c.operations, c.frontend, request, &report);
    // An outcome other than Done or Stopped ends here with no message from this function; a
    // stopped run is still reported, with its done and failed counts.
    if (outcome.result != Outcome::Done && outcome.result != Outcome::Stopped)
        return;
    c.frontend.Message(CaptionAttention(), UndoResultText(report, outcome),
                       outcome.failed > 0 ? MessageIcon::Warning : MessageIcon::Information);
    // The folder is rescanned only when at least one step was taken back and the context has a
    // rescan function.
    if (outcome.done > 0 && c.scanFolder)
        c.scanFolder(report.folder);
}

} // namespace

WindowCommands BindWindowCommands(CellEditorDialogs &editors, QWidget *window)
{
    WindowCommands commands;
    commands.ScanFor(TableMode::Renamer) = [](CommandContext &c) {
        OperationContext operation = OperationOf(c);
        RunRenamerScan(operation, RenamerScanOptionsFrom(c.settings, c.startFolder));
    };
    commands.ScanFor(TableMode::Tagger) = [](CommandContext &c) {
        OperationContext operation = OperationOf(c);
        RunTaggerScan(operation, TaggerScanOptionsFrom(c.settings, c.startFolder));
    };
    commands.ScanFor(TableMode::Cleaner) = [](CommandContext &c) {
        OperationContext operation = OperationOf(c);
        RunCleanerScan(operation, CleanerOptionsFrom(c.settings, c.startFolder));
    };
    commands.ExecuteFor(TableMode::Cleaner) = [](CommandContext &c) {
        OperationContext operation = OperationOf(c);
        const CleanerOptions options = CleanerOptionsFrom(c.settings, c.startFolder);
        // Any result but NothingToDo ends the command; only an empty list of files to delete leads
        // to the offer of a search.
        if (RunCleanerExecute(operation, options).result != Outcome::NothingToDo)
            return;
        // Nothing found yet: the search is offered, and deleting follows
        // when it finds something.
        if (c.frontend.Ask(CaptionAttention(), CleanerSearchFirstText(), QuestionButtons::OkCancel)
            && SearchGarbageFiles(operation, options).result == Outcome::Done)
            RunCleanerExecute(operation, options);
    };
    commands.ExecuteFor(TableMode::Renamer) = [](CommandContext &c) {
        OperationContext operation = OperationOf(c);
        if (RunRenamerExecute(operation, RenamerExecuteOptionsFrom(c.settings, c.startFolder))
                .result
            == Outcome::NothingToDo)
            OfferScan(c, CaptionAttention(), RenamerScanFirstText());
    };
    commands.ExecuteFor(TableMode::Tagger) = [](CommandContext &c) {
        OperationContext operation = OperationOf(c);
        if (RunTaggerExecute(operation, TaggerExecuteOptionsFrom(c.settings, c.startFolder)).result
            == Outcome::NothingToDo)
            OfferScan(c, CaptionRequest(), TaggerScanFirstText());
    };
    commands.correctCueCase = [](CommandContext &c) {
        OperationContext operation = OperationOf(c);
        CorrectCueCaseInTree(operation, CueToolOptionsFrom(c.settings, c.startFolder));
    };
    commands.correctCueImages = [](CommandContext &c) {
        OperationContext operation = OperationOf(c);
        CorrectCueImageNames(operation, CueToolOptionsFrom(c.settings, c.startFolder));
    };
    commands.arrangeContent = [](CommandContext &c) {
        OperationContext operation = OperationOf(c);
        const ArrangeOptions options = ArrangeOptionsFrom(c.settings, c.startFolder);
        if (ArrangeAllAlbums(operation, options).result == Outcome::Refused)
            ShowArrangeFault(c, options);
    };
    // The window slot sits behind a shared_ptr so every copy of the freeDb function shares one
    // unique_ptr, which Open receives by reference.
    auto freeDbWindow = std::make_shared<std::unique_ptr<TfmFreeDBSearch>>();
    commands.freeDb = [freeDbWindow, window](CommandContext &c) {
        TfmFreeDBSearch::Open(*freeDbWindow, c.table, c.settings, c.frontend, window);
    };
    commands.editRow = [&editors](CommandContext &c) { editors.EditRow(c); };
    commands.findReplace = [&editors](CommandContext &c) { editors.FindReplace(c); };
    commands.setValueForSelection = [&editors](CommandContext &c) { editors.SetValue(c); };
    // false takes back the last run; true redoes the last undo.
    commands.undoLast = [](CommandContext &c) { UndoOrRedo(c, false); };
    commands.redoLast = [](CommandContext &c) { UndoOrRedo(c, true); };
    return commands;
}

} // namespace cq
