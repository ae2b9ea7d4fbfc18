#include "ui/WindowCommands.h"

#include "core/Frontend.h"
#include "core/SettingsModel.h"
#include "fileops/Cleaner.h"
#include "fileops/ContentArrangement.h"
#include "fileops/CueBatchTools.h"
#include "fileops/RenameExecutor.h"
#include "fileops/TaggerExecute.h"
#include "scan/RenamerScan.h"
#include "scan/TaggerScan.h"
#include "ui/TfmFreeDBSearch.h"
#include "ui/TfmValueEditorCommands.h"

#include <memory>

namespace cq {

WindowCommands BindWindowCommands(CellEditorDialogs &editors, QWidget *window)
{
    WindowCommands commands;
    commands.scanFor(TableMode::Renamer) = [](CommandContext &c) {
        const ScanResult result =
            RunRenamerScan(c.settings, c.startFolder, c.table, c.frontend, c.operations);
        if (result.ran)
            c.cueCount = result.cueCount;
    };
    commands.scanFor(TableMode::Tagger) = [](CommandContext &c) {
        RunTaggerScan(c.settings, c.startFolder, c.table, c.frontend, c.operations);
    };
    commands.scanFor(TableMode::Cleaner) = [](CommandContext &c) {
        CleanerScanCommand(c.startFolder, CleanerOptionsFrom(c.settings), c.table, c.operations,
                           c.frontend);
    };
    commands.executeFor(TableMode::Cleaner) = [](CommandContext &c) {
        CleanerExecuteCommand(c.startFolder, CleanerOptionsFrom(c.settings), c.table,
                              c.operations, c.frontend);
    };
    commands.executeFor(TableMode::Renamer) = [](CommandContext &c) {
        RenamerExecuteOptions options;
        options.startFolder = c.startFolder;
        options.addPrefix = c.settings.AddPrefix;
        options.create2Cue = c.settings.Create2Cue;
        options.runScan = c.scan;
        RenamerExecuteCommand(c.table, c.cueCount, options, c.operations, c.frontend);
    };
    commands.executeFor(TableMode::Tagger) = [](CommandContext &c) {
        TaggerExecuteCommand(c.startFolder, c.table, TaggerWriteModeFrom(c.settings),
                             TaggerWriteOptionsFrom(c.settings), c.operations, c.frontend, c.scan);
    };
    commands.correctCueCase = [](CommandContext &c) {
        CorrectCueCaseInTree(c.startFolder, c.operations, c.frontend);
    };
    commands.correctCueImages = [](CommandContext &c) {
        CorrectCueImageNames(c.startFolder, true, c.settings.AddPrefix, c.settings.Create2Cue,
                             c.operations, c.frontend);
    };
    commands.arrangeContent = [](CommandContext &c) {
        const ArrangeOutcome outcome = ArrangeAllAlbums(c.startFolder, ArrangeOptionsFrom(c.settings),
                                                        c.operations, c.frontend);
        if (!c.showSettings)
            return;
        static const char *const kFolderBoxes[] = {"edCoversFold", "edLyricsFold", "edDataFold"};
        if (outcome.result == ArrangeOutcome::NoKinds)
            c.showSettings(ArrangeSettingsTab(), QString());
        else if (outcome.result == ArrangeOutcome::BadFolderName)
            c.showSettings(ArrangeSettingsTab(),
                           QString::fromLatin1(kFolderBoxes[int(outcome.badKind)]));
    };
    auto freeDbWindow = std::make_shared<std::unique_ptr<TfmFreeDBSearch>>();
    commands.freeDb = [freeDbWindow, window](CommandContext &c) {
        TfmFreeDBSearch::Open(*freeDbWindow, c.table, c.settings, c.frontend, window);
    };
    commands.editRow = [&editors](CommandContext &c) { editors.editRow(c); };
    commands.findReplace = [&editors](CommandContext &c) { editors.findReplace(c); };
    commands.setValueForSelection = [&editors](CommandContext &c) { editors.setValue(c); };
    return commands;
}

} // namespace cq
