/*
 * Keeps the genre list behind the tag editor together with its selection, and reads and writes it
 * as Windows-1251 text with one genre per line. Load records a file it found but could not read,
 * and Save then refuses to write to that path. A failed read followed by a save therefore never
 * replaces the user's list with an empty one.
 */
#include "core/GenreList.h"

#include "core/Frontend.h"
#include "core/IniFile.h"
#include "naming/StringUtils.h"
#include "platform/AtomicFile.h"
#include "platform/Codec1251.h"

#include <QFileInfo>

namespace cq {

const QString kGenreFileName = QStringLiteral("Genres.txt");

QString GenreExistsMessage()
{
    return QStringLiteral("Такой жанр уже имеется!");
}

QString RestoreGenresQuestion()
{
    return QStringLiteral(
        "Список жанров будет очищен и заполнен стандартными значениями.\r\nПродолжить?");
}

QString GenreList::SelectedGenre() const
{
    return m_selected >= 0 ? m_items.at(m_selected) : QString();
}

void GenreList::SetItems(const QStringList &items)
{
    m_items = items;
    m_selected = -1;
}

void GenreList::Select(int index)
{
    m_selected = index >= 0 && index < m_items.size() ? index : -1;
}

bool GenreList::Add(const QString &genre, Frontend &frontend)
{
    const QString text = TrimBlanks(genre);
    if (text.isEmpty())
        return false;
    for (int i = 0; i < m_items.size(); ++i) {
        // Letter case is ignored, so typing "rock" finds "Rock" and selects it instead of adding a
        // second entry.
        if (EqualCI(m_items.at(i), text)) {
            m_selected = i;
            frontend.Message(CaptionMessage(), GenreExistsMessage(), MessageIcon::Information);
            return false;
        }
    }
    m_items.append(text);
    m_selected = int(m_items.size()) - 1;
    return true;
}

void GenreList::RemoveSelected()
{
    // A list of one genre is emptied whether or not it is selected. Select(0) then leaves no
    // selection on an empty list and picks the first genre otherwise.
    if (m_items.size() == 1)
        m_items.clear();
    else if (m_selected >= 0)
        m_items.removeAt(m_selected);
    Select(0);
}

bool GenreList::RestoreStandard(const QStringList &standard, Frontend &frontend)
{
    if (!frontend.Ask(CaptionAttention(), RestoreGenresQuestion(), QuestionButtons::YesNo,
                      MessageIcon::Warning))
        return false;
    SetItems(standard);
    return true;
}

bool GenreList::Load(const QString &nativePath)
{
    SetItems({});
    m_unreadable = UnreadablePath();
    QString reason;
    const std::optional<QByteArray> bytes = ReadFileIfPresent(nativePath, &reason);
    if (!bytes) {
        // An empty reason means the file is simply missing, which leaves Unreadable() empty.
        if (!reason.isEmpty())
            m_unreadable = UnreadablePath {nativePath, reason};
        return false;
    }
    QStringList genres;
    for (const QString &line : SplitTextLines(DecodeCp1251(*bytes))) {
        // Blank lines are dropped, but the lines that are kept are stored untrimmed.
        if (!TrimBlanks(line).isEmpty())
            genres << line;
    }
    SetItems(genres);
    return true;
}

bool GenreList::Save(const QString &nativePath, QString *error) const
{
    const QFileInfo info(nativePath);
    // An existing path must be a regular file its owner can write. A missing path is accepted
    // unless it is a symlink, which covers a link whose target is gone.
    const bool replaceable = info.exists()
        ? info.isFile() && info.permissions().testFlag(QFileDevice::WriteOwner)
        : !info.isSymLink();
    if (!replaceable || nativePath == m_unreadable.path) {
        if (error)
            *error = QStringLiteral("the genre list file is kept as it is");
        return false;
    }
    QString text;
    for (const QString &genre : m_items)
        text += WithoutLineBreaks(genre) + QStringLiteral("\r\n");
    return WriteFileAtomically(nativePath, EncodeCp1251(text), error);
}

} // namespace cq
