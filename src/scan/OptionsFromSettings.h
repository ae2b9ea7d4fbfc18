#pragma once
// Every conversion from the settings page to the options of a command, in
// one place: the window and the --batch front build a command's options here
// and nowhere else. The names of modes given on the command line are read
// here too.

#include "core/TableLayout.h"
#include "fileops/Cleaner.h"
#include "fileops/ContentArrangement.h"
#include "fileops/CueBatchTools.h"
#include "fileops/RenameExecutor.h"
#include "fileops/TaggerExecute.h"
#include "scan/RenamerScan.h"
#include "scan/TaggerScan.h"

#include <QString>

#include <optional>

namespace cq {

struct SettingsModel;

// The normaliser settings: LettCase, Spaces, CorrRoma, Translit, DeTranslit.
NormaliserOptions NormaliserOptionsFrom(const SettingsModel &settings);
// The preparation of names and values: the normaliser, AllowUpCase with the
// upper-case list, ReplaceValues with the replacement list.
NameOptions NameOptionsFrom(const SettingsModel &settings);

// The scans over startFolder (native).
RenamerScanOptions RenamerScanOptionsFrom(const SettingsModel &settings,
                                          const QString &startFolder);
TaggerScanOptions TaggerScanOptionsFrom(const SettingsModel &settings, const QString &startFolder);

// The Cleaner tab.
CleanerOptions CleanerOptionsFrom(const SettingsModel &settings, const QString &startFolder = {});

// The Execute command in Renamer mode (AddPrefix, Create2Cue for the
// image-name correction that follows).
RenamerExecuteOptions RenamerExecuteOptionsFrom(const SettingsModel &settings,
                                                const QString &startFolder);

// The Tagger tab's choices as the writers take them, and its writing mode.
TaggerWriteOptions TaggerWriteOptionsFrom(const SettingsModel &settings);
TaggerWriteMode TaggerWriteModeFrom(const SettingsModel &settings);
TaggerExecuteOptions TaggerExecuteOptionsFrom(const SettingsModel &settings,
                                              const QString &startFolder);

// The "Обложки / Лирика" tab.
ArrangeOptions ArrangeOptionsFrom(const SettingsModel &settings, const QString &startFolder = {});

// The CUE tools of the toolbar (interactive: the questions are asked).
CueToolOptions CueToolOptionsFrom(const SettingsModel &settings, const QString &startFolder);

// Mode names of the command line, in any letter case.
std::optional<TableMode> TableModeFromName(const QString &name); // renamer|tagger|cleaner
std::optional<TaggerWriteMode> TaggerWriteModeFromName(const QString &name); // full|fill|comment

} // namespace cq
