#include "core/SettingsStore.h"

#include "platform/AtomicFile.h"
#include "core/SettingsText.h"
#include "platform/ProgramFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace cq {

namespace {

const QString kIdxSection = QStringLiteral("IDXs");
const QString kControlsSection = QStringLiteral("Controls");

QString InFolder(const QString &folder, const QString &name)
{
    return QDir::toNativeSeparators(QDir(folder).filePath(name));
}

QString ReplaceListBeside(const QString &iniPath)
{
    return InFolder(QFileInfo(iniPath).absolutePath(), kReplaceListFileName);
}

// nullopt when the file is missing or cannot be read; one that is there but
// cannot be read is added to *unreadable.
std::optional<QByteArray> ReadSettingsPart(const QString &path, QList<UnreadablePath> *unreadable)
{
    QString reason;
    std::optional<QByteArray> bytes = ReadFileIfPresent(path, &reason);
    if (!reason.isEmpty() && unreadable)
        unreadable->append(UnreadablePath {path, reason});
    return bytes;
}

bool IsTaken(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

// A settings file the user made read-only (or a folder in its place) is not
// replaced: read-only keeps the settings as they are.
bool CanReplace(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return !info.isSymLink(); // a link that leads nowhere is left alone
    return info.isFile() && info.permissions().testFlag(QFileDevice::WriteOwner);
}

// Replaces the file through a temporary beside it. A temporary left behind by
// an earlier crash is not ours to remove, so another free name is taken then.
bool ReplaceFile(const QString &path, const QByteArray &data)
{
    AtomicFileWriter writer(path);
    if (writer.Open())
        return writer.Write(data) && writer.Commit();
    const QString taken = writer.TempPath();
    if (taken.isEmpty() || !IsTaken(taken))
        return false;
    for (int n = 2; n < 100; ++n) {
        const QString temp = taken + QString::number(n);
        if (IsTaken(temp))
            continue;
        AtomicFileWriter other(path, temp);
        return other.Write(data) && other.Commit();
    }
    return false;
}

} // namespace

QString ChooseSettingsFolder(const QString &programFolder, const QString &fallbackFolder)
{
    const QFileInfo program(programFolder);
    if (!programFolder.isEmpty() && program.isDir() && program.isWritable()
        && !QFileInfo::exists(QDir(programFolder).filePath(kInstalledMarkerName)))
        return QDir::toNativeSeparators(programFolder);
    QDir().mkpath(fallbackFolder);
    return QDir::toNativeSeparators(fallbackFolder);
}

QString SettingsFolder()
{
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return ChooseSettingsFolder(ProgramFolder(), config + QStringLiteral("/CQ_Quillon"));
}

QString UserListFile(const QString &name)
{
    return UserListFile(name, ProgramFolder(), SettingsFolder());
}

QString UserListFile(const QString &name, const QString &programFolder,
                     const QString &settingsFolder)
{
    const QString user = QDir(settingsFolder).filePath(name);
    const QString shipped = QDir(programFolder).filePath(name);
    if (!programFolder.isEmpty() && !QFileInfo::exists(user) && QFileInfo(shipped).isFile()
        && QFileInfo(programFolder).canonicalFilePath()
            != QFileInfo(settingsFolder).canonicalFilePath())
        QFile::copy(shipped, user); // a failed copy leaves the list as a missing file would
    return QDir::toNativeSeparators(user);
}

void ReadSettings(const IniFile &ini, SettingsModel &model)
{
    const SettingsModel defaults;
    for (const ListSection &s : ListSections()) {
        QStringList items;
        if (const IniFile::Section *section = ini.FindSection(QString::fromLatin1(s.name))) {
            // Every key counts, whatever its name, in file order.
            for (const IniFile::Entry &e : section->entries)
                items.append(e.value);
        }
        if (items.isEmpty())
            items = s.defaults;
        const int index = s.sorted ? -1
                                   : ini.ReadInt(kIdxSection, QString::fromLatin1(s.idxKeyRead), 0);
        SetListItems(model.*s.member, items, s.sorted, index);
    }
    for (const ControlKey &k : ControlKeys()) {
        const QString key = QString::fromLatin1(k.name);
        std::visit(
            [&](auto member) {
                model.*member = ini.ReadValue(kControlsSection, key, defaults.*member);
            },
            k.member);
    }
    // The link earlier versions wrote into every file by default names a
    // domain that is not the project's: a settings file that still holds
    // exactly that default links nothing now. A link of the user's own stays.
    if (model.URLText.trimmed() == QLatin1String("http://www.cq-quillon.net"))
        model.URLText.clear();
}

IniFile WriteSettings(const SettingsModel &model)
{
    IniFile ini;
    for (const ListSection &s : ListSections()) {
        const ChoiceList &list = model.*s.member;
        const QString section = QString::fromLatin1(s.name);
        const QString prefix = QString::fromLatin1(s.keyPrefix);
        // Sections appear on their first write, so an empty list writes none.
        for (int i = 0; i < list.items.size(); ++i)
            ini.WriteString(section, prefix + QString::number(i), list.items.at(i));
        if (!s.sorted)
            ini.WriteInt(kIdxSection, QString::fromLatin1(s.idxKeyWritten), list.selected);
    }
    for (const ControlKey &k : ControlKeys()) {
        const QString key = QString::fromLatin1(k.name);
        std::visit([&](auto member) { ini.WriteValue(kControlsSection, key, model.*member); },
                   k.member);
    }
    return ini;
}

QStringList ParseReplaceList(const QByteArray &bytes)
{
    return SplitTextLines(DecodeSettingsText(bytes));
}

QByteArray FormatReplaceList(const QStringList &rules)
{
    QString text;
    // A line break inside a rule would split it into two rules.
    for (const QString &rule : rules)
        text += WithoutLineBreaks(rule) + QStringLiteral("\r\n");
    return EncodeSettingsText(text);
}

bool LoadSettingsFile(const QString &iniPath, SettingsModel &model,
                      QList<UnreadablePath> *unreadable)
{
    model = SettingsModel();
    const QString nativeIni = QDir::toNativeSeparators(iniPath);
    const std::optional<QByteArray> ini = ReadSettingsPart(nativeIni, unreadable);
    ReadSettings(ini ? IniFile::FromBytes(*ini) : IniFile(), model);
    const std::optional<QByteArray> rules = ReadSettingsPart(ReplaceListBeside(iniPath),
                                                             unreadable);
    SetListItems(model.ReplaceStr, rules ? ParseReplaceList(*rules) : QStringList(), true, -1);
    return ini.has_value();
}

bool LoadSettings(const QString &folder, SettingsModel &model, QList<UnreadablePath> *unreadable)
{
    return LoadSettingsFile(InFolder(folder, kSettingsFileName), model, unreadable);
}

bool SaveSettingsFile(const QString &iniPath, const SettingsModel &model)
{
    if (!CanReplace(iniPath) || !ReplaceFile(iniPath, WriteSettings(model).ToBytes()))
        return false;
    const QString rulesPath = ReplaceListBeside(iniPath);
    return CanReplace(rulesPath)
        && ReplaceFile(rulesPath, FormatReplaceList(model.ReplaceStr.items));
}

bool SaveSettings(const QString &folder, const SettingsModel &model)
{
    return SaveSettingsFile(InFolder(folder, kSettingsFileName), model);
}

} // namespace cq
