#pragma once
// Loading and saving the settings: "Settings.ini" and the replacement list
// "ReplaceStr.txt", side by side in one folder. Windows-1251 text (UTF-8 read
// and written where SettingsText.h says), lines ended by "\r\n". What is
// missing takes its defaults. A file that is there but cannot be read takes
// them too, but is named to the caller: it is never taken for a missing one,
// since the user's masks and lists may differ from the defaults in every way
// that matters. Saving replaces each file in one step (a temporary file
// renamed over the old one), so a crash or a full disk never leaves a
// half-written or missing settings file.

#include "core/IniFile.h"
#include "core/SettingsModel.h"
#include "platform/UnreadablePaths.h"

#include <QString>

namespace cq {

inline constexpr QLatin1String kSettingsFileName {"Settings.ini"};
inline constexpr QLatin1String kReplaceListFileName {"ReplaceStr.txt"};

// Installed beside a program that was installed for the whole system (the
// install step writes it): such a folder never holds settings, even when the
// user may write to it (root running the installed program), so the system's
// files stay as the package left them.
inline constexpr QLatin1String kInstalledMarkerName {"installed-copy.txt"};

// The folder the settings live in: the program's own folder when it is
// writable and no installed copy, otherwise the user's configuration folder
// "CQ_Quillon" (created when missing). Native path.
QString SettingsFolder();
// The same choice between the two folders given; the fallback is created when
// missing.
QString ChooseSettingsFolder(const QString &programFolder, const QString &fallbackFolder);

// A list file the program reads and writes back (Genres.txt,
// ReplUmlauts.txt): in the settings folder, like the settings. When the
// settings live elsewhere than the program (its folder is not writable, as
// when installed) and the user has no such file yet, the copy installed
// beside the program is taken over first. Native path.
QString UserListFile(const QString &name);
QString UserListFile(const QString &name, const QString &programFolder,
                     const QString &settingsFolder);

// Fills model from Settings.ini and ReplaceStr.txt in folder (native path).
// Every setting the files do not give takes its default. Returns whether
// Settings.ini was there and read. Each of the two files that is there but
// cannot be read is added to *unreadable (when given), with the reason.
bool LoadSettings(const QString &folder, SettingsModel &model,
                  QList<UnreadablePath> *unreadable = nullptr);
// The same from an explicit settings file path, ReplaceStr.txt beside it.
bool LoadSettingsFile(const QString &iniPath, SettingsModel &model,
                      QList<UnreadablePath> *unreadable = nullptr);

// Writes model to Settings.ini and ReplaceStr.txt in folder. When
// Settings.ini cannot be replaced (a read-only file, a folder in its place, a
// folder that refuses new files) nothing at all is written and false is
// returned; the caller stays silent about it. A read-only ReplaceStr.txt is
// kept as it is, and false is returned as well.
bool SaveSettings(const QString &folder, const SettingsModel &model);
bool SaveSettingsFile(const QString &iniPath, const SettingsModel &model);

// The two files' contents, as load and save see them.
void ReadSettings(const IniFile &ini, SettingsModel &model);
IniFile WriteSettings(const SettingsModel &model);
QStringList ParseReplaceList(const QByteArray &bytes);
QByteArray FormatReplaceList(const QStringList &rules);

} // namespace cq
