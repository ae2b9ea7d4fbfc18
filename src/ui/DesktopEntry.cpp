#include "ui/DesktopEntry.h"

#include "platform/AtomicFile.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringList>

#include <algorithm>
#include <utility>

namespace cq {

namespace {

const QString kEntryId = QStringLiteral("cq_quillon-open-folder.desktop");
const QString kFolderType = QStringLiteral("inode/directory");
const QString kDefaults = QStringLiteral("Default Applications");
const QString kAdded = QStringLiteral("Added Associations");
// Marks the folder handler that Add put into the user's defaults, on the line
// before that list.
const QString kPinMark = QStringLiteral(
    "# Added by CQ_Quillon's \"Open with\" folder entry, removed with it: ");

// A program path inside the Exec key: double-quoted, with the characters the
// key reserves inside quotes escaped by a backslash, and "%" doubled.
QString QuotedExecArgument(const QString &path)
{
    QString out;
    out.reserve(path.size() + 2);
    out += QLatin1Char('"');
    for (const QChar c : path) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$')
            || c == QLatin1Char('\\'))
            out += QLatin1Char('\\');
        if (c == QLatin1Char('%'))
            out += QLatin1Char('%');
        out += c;
    }
    out += QLatin1Char('"');
    return out;
}

// A key file (mimeapps.list, mimeinfo.cache, a desktop entry) as its lines,
// edited in place so that every line it does not touch stays as it was.
class KeyFileLines
{
public:
    explicit KeyFileLines(const QString &path)
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return;
        m_lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
        if (!m_lines.isEmpty() && m_lines.last().isEmpty())
            m_lines.removeLast();
    }

    QString Value(const QString &group, const QString &key) const
    {
        const int line = KeyLine(group, key);
        return line < 0 ? QString() : m_lines[line].section(QLatin1Char('='), 1).trimmed();
    }
    QStringList List(const QString &group, const QString &key) const
    {
        return Value(group, key).split(QLatin1Char(';'), Qt::SkipEmptyParts);
    }
    // What the mark on the line before the key names ("" for no mark).
    QString Marked(const QString &group, const QString &key) const
    {
        const int line = KeyLine(group, key);
        return line > 0 && m_lines[line - 1].startsWith(kPinMark)
            ? m_lines[line - 1].mid(kPinMark.size()).trimmed()
            : QString();
    }
    QStringList Keys(const QString &group) const
    {
        QStringList keys;
        const auto [first, end] = GroupLines(group);
        for (int i = first; i < end; ++i) {
            if (IsKeyLine(m_lines[i]))
                keys.append(m_lines[i].section(QLatin1Char('='), 0, 0).trimmed());
        }
        return keys;
    }

    // Sets a key, after the group's last key (the group is added at the end
    // when missing); a mark goes on the line before it.
    void Set(const QString &group, const QString &key, const QString &value,
             const QString &mark = QString())
    {
        const QString text = key + QLatin1Char('=') + value;
        const int line = KeyLine(group, key);
        if (line >= 0) {
            m_lines[line] = text;
            if (!mark.isEmpty())
                m_lines.insert(line, mark);
            return;
        }
        auto [first, end] = GroupLines(group);
        if (first < 0) {
            if (!m_lines.isEmpty() && !m_lines.last().trimmed().isEmpty())
                m_lines.append(QString());
            m_lines.append(QLatin1Char('[') + group + QLatin1Char(']'));
            first = end = int(m_lines.size());
        }
        int at = end;
        while (at > first && m_lines[at - 1].trimmed().isEmpty())
            --at;
        QStringList added;
        if (!mark.isEmpty())
            added.append(mark);
        added.append(text);
        for (const QString &l : added)
            m_lines.insert(at++, l);
    }
    // Removes a key, and the mark before it when there is one.
    void Remove(const QString &group, const QString &key)
    {
        Unmark(group, key);
        const int line = KeyLine(group, key);
        if (line >= 0)
            m_lines.removeAt(line);
    }
    void Unmark(const QString &group, const QString &key)
    {
        const int line = KeyLine(group, key);
        if (line > 0 && m_lines[line - 1].startsWith(kPinMark))
            m_lines.removeAt(line - 1);
    }
    // Nothing but group headers and blank lines.
    bool Empty() const
    {
        return std::all_of(m_lines.cbegin(), m_lines.cend(), [](const QString &line) {
            const QString t = line.trimmed();
            return t.isEmpty() || t.startsWith(QLatin1Char('['));
        });
    }
    QByteArray Bytes() const
    {
        return (m_lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8();
    }
    bool operator==(const KeyFileLines &other) const { return m_lines == other.m_lines; }

private:
    static bool IsKeyLine(const QString &line)
    {
        const QString t = line.trimmed();
        return !t.isEmpty() && !t.startsWith(QLatin1Char('#')) && !t.startsWith(QLatin1Char('['))
            && t.contains(QLatin1Char('='));
    }
    // The lines after the group's header up to the next header; first is -1
    // when the group is missing.
    std::pair<int, int> GroupLines(const QString &group) const
    {
        const QString header = QLatin1Char('[') + group + QLatin1Char(']');
        int first = -1;
        for (int i = 0; i < m_lines.size(); ++i) {
            const QString t = m_lines[i].trimmed();
            if (first >= 0 && t.startsWith(QLatin1Char('[')))
                return {first, i};
            if (first < 0 && t == header)
                first = i + 1;
        }
        return {first, first < 0 ? -1 : int(m_lines.size())};
    }
    int KeyLine(const QString &group, const QString &key) const
    {
        const auto [first, end] = GroupLines(group);
        for (int i = first; i >= 0 && i < end; ++i) {
            if (IsKeyLine(m_lines[i])
                && m_lines[i].section(QLatin1Char('='), 0, 0).trimmed() == key)
                return i;
        }
        return -1;
    }

    QStringList m_lines;
};

bool WriteLines(const QString &path, const KeyFileLines &lines)
{
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    AtomicFileWriter writer(path);
    return writer.Write(lines.Bytes()) && writer.Commit();
}

// The folders GIO and xdg-mime read, most preferred first.
QStringList ConfigFolders()
{
    return QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation);
}
QStringList ApplicationFolders()
{
    QStringList folders;
    for (const QString &data :
         QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation))
        folders.append(data + QStringLiteral("/applications"));
    return folders;
}

// A folder's association lists: the desktops' own ones before the common one.
QStringList AssociationLists(const QString &folder)
{
    QStringList lists;
    const QString desktops = qEnvironmentVariable("XDG_CURRENT_DESKTOP").toLower();
    for (const QString &desktop : desktops.split(QLatin1Char(':'), Qt::SkipEmptyParts))
        lists.append(folder + QLatin1Char('/') + desktop + QStringLiteral("-mimeapps.list"));
    lists.append(folder + QStringLiteral("/mimeapps.list"));
    return lists;
}

bool Installed(const QString &id)
{
    for (const QString &folder : ApplicationFolders()) {
        if (QFileInfo(folder + QLatin1Char('/') + id).isFile())
            return true;
    }
    return false;
}

bool HandlesFolders(const QString &desktopFile)
{
    const KeyFileLines entry(desktopFile);
    const QString group = QStringLiteral("Desktop Entry");
    return entry.Value(group, QStringLiteral("Hidden")) != QLatin1String("true")
        && entry.List(group, QStringLiteral("MimeType")).contains(kFolderType);
}

// The first installed application, other than the entry, that a group of
// the association lists names for folders.
QString FirstNamed(const QString &folder, const QString &group)
{
    for (const QString &list : AssociationLists(folder)) {
        for (const QString &id : KeyFileLines(list).List(group, kFolderType)) {
            if (id != kEntryId && Installed(id))
                return id;
        }
    }
    return QString();
}

// What opens a folder when no list names a default: as GIO takes it, the
// first added association, else the first application that lists the type,
// folder by folder.
QString ImplicitFolderHandler()
{
    for (const QString &folder : ConfigFolders()) {
        if (const QString id = FirstNamed(folder, kAdded); !id.isEmpty())
            return id;
    }
    for (const QString &folder : ApplicationFolders()) {
        if (const QString id = FirstNamed(folder, kAdded); !id.isEmpty())
            return id;
        QStringList files;
        QDirIterator it(folder, {QStringLiteral("*.desktop")}, QDir::Files);
        while (it.hasNext())
            files.append(it.next());
        files.sort();
        for (const QString &file : files) {
            const QString id = QFileInfo(file).fileName();
            if (id != kEntryId && HandlesFolders(file))
                return id;
        }
    }
    return QString();
}

bool DefaultNamedAnywhere()
{
    for (const QString &folder : ConfigFolders() + ApplicationFolders()) {
        if (!FirstNamed(folder, kDefaults).isEmpty())
            return true;
    }
    return false;
}

// A MIME cache that an earlier version's entry got into (it declared the
// type then) keeps naming it to xdg-mime after the entry is gone.
bool DropFromCache()
{
    const QString path = QFileInfo(FolderEntryPath()).absolutePath()
        + QStringLiteral("/mimeinfo.cache");
    KeyFileLines cache(path);
    const KeyFileLines before = cache;
    const QString group = QStringLiteral("MIME Cache");
    for (const QString &type : cache.Keys(group)) {
        QStringList ids = cache.List(group, type);
        if (ids.removeAll(kEntryId) == 0)
            continue;
        if (ids.isEmpty())
            cache.Remove(group, type);
        else
            cache.Set(group, type, ids.join(QLatin1Char(';')) + QLatin1Char(';'));
    }
    return cache == before || WriteLines(path, cache);
}

} // namespace

QString FolderEntryPath()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation);
    return QDir::toNativeSeparators(folder + QLatin1Char('/') + kEntryId);
}

QString FolderAssociationListPath()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return QDir::toNativeSeparators(folder + QStringLiteral("/mimeapps.list"));
}

QString FolderEntryText(const QString &programPath)
{
    // The key file format escapes a backslash once more on top of the Exec
    // quoting.
    QString exec = QuotedExecArgument(programPath);
    exec.replace(QLatin1String("\\"), QLatin1String("\\\\"));
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Application\n"
                          "Name=Open with CQ_Quillon\n"
                          "Exec=%1 %f\n"
                          "NoDisplay=true\n"
                          "Terminal=false\n")
        .arg(exec);
}

bool AddFolderEntry(const QString &programPath)
{
    const QString path = FolderEntryPath();
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    AtomicFileWriter writer(path);
    if (!writer.Write(FolderEntryText(programPath).toUtf8()) || !writer.Commit())
        return false;
    if (!DropFromCache())
        return false;

    const QString listPath = FolderAssociationListPath();
    KeyFileLines list(listPath);
    const KeyFileLines before = list;
    if (!DefaultNamedAnywhere()) {
        const QString handler = ImplicitFolderHandler();
        if (handler.isEmpty())
            return true; // an association would make the entry what opens folders
        // After whatever the user named that is not installed (now).
        QStringList defaults = list.List(kDefaults, kFolderType);
        defaults.append(handler);
        list.Set(kDefaults, kFolderType, defaults.join(QLatin1Char(';')) + QLatin1Char(';'),
                 kPinMark + handler);
    }
    QStringList added = list.List(kAdded, kFolderType);
    if (!added.contains(kEntryId)) {
        added.append(kEntryId);
        list.Set(kAdded, kFolderType, added.join(QLatin1Char(';')) + QLatin1Char(';'));
    }
    return list == before || WriteLines(listPath, list);
}

bool RemoveFolderEntry()
{
    const QString path = FolderEntryPath();
    bool removed = !QFileInfo::exists(path) || QFile::remove(path);
    removed = DropFromCache() && removed;

    const QString listPath = FolderAssociationListPath();
    KeyFileLines list(listPath);
    const KeyFileLines before = list;
    QStringList added = list.List(kAdded, kFolderType);
    if (added.removeAll(kEntryId) > 0) {
        if (added.isEmpty())
            list.Remove(kAdded, kFolderType);
        else
            list.Set(kAdded, kFolderType, added.join(QLatin1Char(';')) + QLatin1Char(';'));
    }
    if (const QString pinned = list.Marked(kDefaults, kFolderType); !pinned.isEmpty()) {
        QStringList defaults = list.List(kDefaults, kFolderType);
        defaults.removeOne(pinned);
        if (defaults.isEmpty()) {
            list.Remove(kDefaults, kFolderType);
        } else {
            list.Unmark(kDefaults, kFolderType);
            list.Set(kDefaults, kFolderType, defaults.join(QLatin1Char(';')) + QLatin1Char(';'));
        }
    }
    if (list == before)
        return removed;
    if (list.Empty()) // only what Add wrote was there
        return QFile::remove(listPath) && removed;
    return WriteLines(listPath, list) && removed;
}

} // namespace cq
